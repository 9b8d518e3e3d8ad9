#pragma once
// What the device sweeps share: the devices PIC.DAT offers, port pins that
// exist on the loaded device, and how one plan's build came out.

#include <string>
#include <vector>

// Every device name of the generated PIC.DAT.
std::vector<std::string> OfferedDevices();

// "R" + the letter of the loaded device's first port ("GP" on GPIO devices).
std::string FirstPort();
// The n-th pin (from 0) the loaded device's first port has: "RA.3", "GP.3".
std::string PinOfFirstPort(int n);
// The n-th pin (from 0) of the loaded device, port after port: a plan of
// several pins fits on a device whose first port is short.
std::string PinOfDevice(int n);

enum TBuildResult {
    brClean,   // source written and assembled, no message at all
    brRefused, // Check stopped the build with an error before any source was written
    brHinted,  // assembled clean after hints only
    // The program does not fit the device's memory (39): the build stopped
    // on it before the assembler ran. A 12-bit call or table out of reach
    // (103) is a fault: the sweeps' plans all have room for every one.
    brTooLarge,
    brFault,   // anything else: assembler errors, errors during generation, no source
};

struct TBuildOutcome {
    TBuildResult Result = brFault;
    std::vector<int> Messages; // catalogue numbers of the messages shown, in order
    std::string Faults;        // messages and assembler errors, for a failure report
};

// Builds the plan in the current list: tidy, RAM allocation, the compile
// driver, then gpasm on the source.
TBuildOutcome BuildOutcome();
