#pragma once
// The repository's table of datasheet facts (device_facts.txt).

#include <map>
#include <string>
#include <vector>

struct TUartFact {
    std::string Tx, Rx, InterruptReg;
};

struct TCcpFact {
    std::string Pin, Unit;
};

struct TDeviceFacts {
    bool HasAdc = false;
    int AdcChannels = 0;
    int AdcBits = 0;
    std::vector<std::string> AnalogPins; // per channel number, "-" for none
    bool HasUart = false;
    std::vector<TUartFact> Uarts;
    std::string Sda, Scl;
    bool HasCcp = false;
    std::vector<TCcpFact> Ccps;
    int Comparators = -1; // -1: not given
    int EraseBlock = -1;
    int WriteBlock = -1;
    std::vector<std::string> InternalOsc;
    int RamBytes = -1; // general-purpose RAM of the datasheet; -1: not given
};

// Keyed by the device name without "PIC" ("16F887"); false when unreadable.
bool ReadDeviceFacts(const std::string& path, std::map<std::string, TDeviceFacts>& facts, std::string& error);
