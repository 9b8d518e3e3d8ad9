#pragma once
// A piece of PIC18 code run on the core run from one address to another, at
// the start's call depth: for code that gpsim cannot run (program memory
// above 64 KB), such as a table read or an LCD text output. Calls of output
// routines record W and are not entered.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct TAssembly;

struct TPic18Run {
    bool Reached = false;           // the stop address was reached at the start's call depth
    std::string Fault;              // why the run ended before it
    std::map<uint32_t, uint8_t> Ram; // the data bytes whose every bit is known, as given and as written
    std::vector<uint8_t> Outputs;   // W at each call of an output routine
};

struct TPic18RunRequest {
    uint32_t Start = 0;
    uint32_t Stop = 0;
    std::set<uint32_t> OutputRoutines; // calls of these record W and are not entered
    std::map<uint32_t, uint8_t> Ram;   // data bytes known before the run
    uint64_t MaxCycles = 400000;
};

// Runs the loaded PIC18 device's code from Start to Stop.
TPic18Run RunPic18Listing(const TAssembly& assembly, const TPic18RunRequest& request);

// An LCD text output as the chip runs it, from the load of the text's table
// address to the return from <module>_WRITESTR: the characters it hands to
// <module>_WRITE_DDRAM are the run's Outputs.
TPic18Run RunLcdTextOutput(const TAssembly& assembly, const std::string& module, const std::string& textLabel);
