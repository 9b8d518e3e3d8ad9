#pragma once
// Follows an assembled program from its reset address with the page bits it
// sets (PCLATH on the 14-bit cores, STATUS,PA0/PA1 on the baseline core)
// and checks that every GOTO, CALL and branch reached lands on the label its
// source line names: the chip's own view of the jumps, read from the opcode
// words of the gpasm listing, not from the emitter's bookkeeping.

#include <string>
#include <vector>

struct TAssembly;

enum class TJumpCore { Baseline, MidRange, Enhanced, Pic18 };

struct TJumpReport {
    int Checked = 0;                  // jumps and calls followed
    std::vector<std::string> Faults;  // "0x0803 GOTO X: lands on 0x0123, X is 0x0923"
};

// programWords: the device's program memory in words; jumps wrap within it.
TJumpReport CheckListingJumps(const TAssembly& assembly, TJumpCore core, uint32_t programWords);
