#pragma once
// Assembles a generated source with gpasm and runs it in gpsim: the shared
// fixture for tests that check generated code by executing it.

#include "support/TempDir.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct TAssembly {
    bool Ok = false;        // exit 0 and an empty error file
    std::string Errors;     // the .err file
    std::string Listing;    // the .lst file
    std::map<std::string, int64_t> Symbols; // symbol table of the listing (labels and EQUs)
    std::string CodFile;
};

struct TPinLevel {
    std::string Pin; // gpsim pin name such as "portb0"
    bool High = false;
};

struct TPinVoltage {
    std::string Pin; // gpsim pin name such as "porta0"
    double Volts = 0.0;
};

struct TRamByte {
    uint32_t Address = 0;
    uint8_t Value = 0;
};

struct TSimRequest {
    std::string Processor;             // gpsim processor, e.g. "p16f887" (see GpsimProcessor)
    std::vector<TPinLevel> Pins;       // inputs held through the whole run
    std::vector<TPinVoltage> Analog;   // analogue inputs held through the whole run
    std::vector<TRamByte> Ram;         // written before the run starts
    std::optional<uint32_t> StopAddress; // code address (bytes on PIC18) that ends the run
    int StopPasses = 1;                  // at its n-th arrival there (a main loop's n-th pass)
    uint64_t MaxCycles = 200000;       // the run ends here at the latest
    std::vector<uint32_t> ReadRam;     // bytes to read after the run
    std::vector<std::string> ReadPorts; // e.g. "portb"
    std::vector<uint32_t> LogWrites;   // RAM addresses whose every write is recorded
    // Stop at a read or write of an unimplemented register (a wrong bank).
    // gpsim's p16f1825 lacks the RAM banks above 5 that the chip has.
    bool BreakOnInvalidAccess = true;
};

struct TRamWrite {
    uint32_t Address = 0;
    uint8_t Value = 0;
    uint8_t Was = 0; // the byte before the write
};

struct TSimResult {
    bool Ran = false;           // gpsim ran and answered
    bool ReachedStop = false;   // stopped at StopAddress
    bool InvalidAccess = false; // a read or write of an unimplemented register
    uint32_t Pc = 0;
    uint64_t Cycles = 0;
    std::map<uint32_t, uint8_t> Ram;
    std::map<std::string, uint32_t> Ports;
    std::vector<TRamWrite> Writes; // to the LogWrites addresses, in order
    std::string Log; // gpsim's output
};

// The symbol table of a gpasm listing: labels and EQUs with their values.
std::map<std::string, int64_t> ListingSymbols(const std::string& listing);

// "PIC16F887" -> "p16f887".
std::string GpsimProcessor(const std::string& deviceName);

class TPicSim {
public:
    // Writes the source into a fresh temporary folder and assembles it with
    // "gpasm -k -i -w 1".
    TAssembly Assemble(const std::string& source);
    // Runs the last assembled program (bounded by MaxCycles and a timeout).
    // gpsim's 10F320 family knows its pins only as "ra0" or "gp0" and refuses
    // "porta0" or "gpio0" with a syntax error: the run is made again with
    // those names. A syntax error in the result means a pin was not attached.
    TSimResult Run(const TSimRequest& request) const;

private:
    TSimResult RunOnce(const TSimRequest& request) const;

    TTempDir dir_;
    std::string cod_;
};
