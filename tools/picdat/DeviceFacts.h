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
    std::vector<std::string> AbsentPins; // port pins the header names but no package has ("RE3")
    bool ComparatorsResetOn = false; // CMCON resets to 000: the comparators hold their pins
    // Program-memory self-write from the data sheet: both sizes -1 when the
    // table does not say; 0 and 0 when the device cannot write its own flash.
    int EraseBlock = -1;
    int WriteBlock = -1;
    std::vector<std::string> InternalOsc;
    int RamBytes = -1; // general-purpose RAM of the datasheet; -1: not given
};

// Keyed by the device name without "PIC" ("16F887"); a line may name several
// devices, separated by commas. False when unreadable.
bool ReadDeviceFacts(const std::string& path, std::map<std::string, TDeviceFacts>& facts, std::string& error);
