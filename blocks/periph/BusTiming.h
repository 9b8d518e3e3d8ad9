#pragma once
// Standard-mode I2C timing at the project's oscillator frequency: the
// software bus holds every phase at least this long, and the external
// EEPROM's acknowledge polling counts its tries from it.

#include <cstdint>

constexpr uint32_t IILowNs = 4700;  // SCL low, START set-up, bus free after STOP
constexpr uint32_t IIHighNs = 4000; // SCL high, START hold, STOP set-up

// The fewest instruction cycles that last at least ns at the project's clock.
int64_t CyclesAtLeast(uint64_t ns);

// The fewest cycles one try of a byte on the bus takes: START, eight data
// bits and the acknowledge clock, STOP.
int64_t IIByteTryCycles();
