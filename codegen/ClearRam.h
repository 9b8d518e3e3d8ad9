#pragma once
// The start-up code that clears the general-purpose RAM before the variables
// get their initial values: one loop per contiguous RAM range of the device.

#include <cstdint>

// The "Clear RAM" part of the initialisation.
void WriteClearRam();
// One loop, labelled "SYSClearRAM" + n, that clears first .. last.
void WriteClearRange(uint32_t first, uint32_t last, int n);
