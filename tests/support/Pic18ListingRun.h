#pragma once
// Runs the PIC18 code of a gpasm listing from one address, as the chip would,
// as far as table reads go: W, STATUS, BSR, the return stack and every data
// byte written, through the literal, move, add, rotate, bit, skip, jump, call
// and return instructions and the computed jump that a write of PCL makes
// through PCLATU:PCLATH. For code that gpsim cannot run: program memory above
// 64 KB. An instruction outside that set ends the run with a fault, so the run
// never guesses.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct TAssembly;

struct TPic18Run {
    bool Reached = false;           // the stop address was reached at the start's call depth
    std::string Fault;              // why the run ended before it
    std::map<uint32_t, uint8_t> Ram; // the data bytes, as given and as written
    std::vector<uint8_t> Outputs;   // W at each call of an output routine
};

struct TPic18RunRequest {
    uint32_t Start = 0;
    uint32_t Stop = 0;
    std::set<uint32_t> OutputRoutines; // calls of these record W and are not entered
    std::map<uint32_t, uint8_t> Ram;   // data bytes before the run
    uint32_t AccessSplit = 0x60;       // access-bank addresses from here on are SFRs
    int MaxSteps = 200000;
};

TPic18Run RunPic18Listing(const TAssembly& assembly, const TPic18RunRequest& request);

// The access-bank split of the loaded PIC18 device, from its RAM map.
uint32_t Pic18AccessSplit();

// An LCD text output as the chip runs it, from the load of the text's table
// address to the return from <module>_WRITESTR: the characters it hands to
// <module>_WRITE_DDRAM are the run's Outputs.
TPic18Run RunLcdTextOutput(const TAssembly& assembly, const std::string& module, const std::string& textLabel);
