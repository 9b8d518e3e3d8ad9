#include "blocks/periph/BusTiming.h"

#include "model/ProjectHeaders.h"

#include <algorithm>

int64_t CyclesAtLeast(uint64_t ns)
{
    // ns x FOSC / 4e9, rounded up.
    return static_cast<int64_t>((ns * ProjectSettings.OscFrequency + 3999999999ull) / 4000000000ull);
}

int64_t IIByteTryCycles()
{
    // Each wait is a cycle shorter than its phase; the instructions around
    // the waits take at least 11 cycles a bit and 8 for START or STOP.
    auto wait = [](uint32_t ns) { return std::max<int64_t>(CyclesAtLeast(ns) - 1, 0); };
    const int64_t low = wait(IILowNs), high = wait(IIHighNs), setUp = wait(IISetUpNs);
    return 9 * (low + high + 11) + 2 * (low + setUp + high + 8);
}
