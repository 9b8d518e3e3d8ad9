#pragma once
// The deepest call chain of an assembled program, read from the assembler's
// listing: the chip's own instructions, including those of include blocks and
// external objects, not the emitter's bookkeeping. A chain deeper than the
// hardware stack makes the program return into the wrong place.

#include <cstdint>
#include <string>
#include <vector>

struct TCallChain {
    int Levels = 0;                  // stack levels the chain takes
    std::vector<std::string> Labels; // the routines called, outermost first
};

// The deepest chain from each entry address (in listing units: words, bytes
// on PIC18). A walk follows jumps, branches and skips, and ends at returns and
// at writes to PCL (computed jumps into tables).
TCallChain DeepestCallChain(const std::string& listing, uint32_t entry);

// Stack levels of the device's core: 2, 8, 16 or 31.
int HardwareStackLevels();

// The main code's deepest chain, plus one level and the routine's own
// deepest chain where an interrupt can come in.
TCallChain ProgramCallChain(const std::string& listing);

// After a clean assembly: message 595 with the blocks and the chain when
// the program's calls go deeper than the stack. False then.
bool CallChainFitsStack(const std::string& listingPath);
