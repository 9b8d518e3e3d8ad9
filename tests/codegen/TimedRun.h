#pragma once
// A gpsim run of an assembled program with inputs that change at given
// cycles and readings taken at several cycles of the same run: for plans
// whose outputs depend on what came before (memories, clocks).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TInputWave {
    std::string Pin; // gpsim pin name such as "portb0"
    // (cycle, level): the level from that cycle on; low before the first.
    std::vector<std::pair<uint64_t, bool>> Changes;
};

struct TTimedRun {
    std::string Processor; // e.g. "p16f887"
    std::vector<TInputWave> Inputs;
    // Pins held high by a resistor: an output driving 0 reads 0 there, a
    // pin left floating (switched to input) reads 1.
    std::vector<std::string> PullUps;
    std::vector<uint64_t> ReadCycles;   // ascending
    std::vector<uint32_t> ReadRam;      // addresses read at every reading
    std::vector<std::string> ReadPorts; // e.g. "portd", read after the RAM
    bool BreakOnInvalidAccess = true;
};

struct TTimedResult {
    bool Ran = false;         // every reading was taken
    bool InvalidAccess = false;
    // Per reading: the RAM bytes, then the ports, in request order.
    std::vector<std::vector<uint32_t>> Readings;
    std::string Log;
};

TTimedResult RunTimed(const std::string& codFile, const TTimedRun& run);

// The gpsim commands that set up the processor, the inputs and the pull-ups
// of a run, before its first break. A reset does not end a run early (a
// baseline device resets when it wakes up from sleep).
std::string TimedRunSetup(const TTimedRun& run);
