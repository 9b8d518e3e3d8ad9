#pragma once
// Standard-mode I2C timing at the project's oscillator frequency: the
// software bus holds every phase at least this long, and the external
// EEPROM's acknowledge polling counts its tries from it.

#include <cstdint>

// A released line rises through its pull-up in up to 1 us: a phase that
// begins with a release waits that much longer than its minimum.
constexpr uint32_t IIRiseNs = 1000;
// SCL low (at least 4.7 us); with SCL high a clock of at most 100 kHz.
constexpr uint32_t IILowNs = 5000;
// SCL high, START hold and STOP set-up (at least 4 us).
constexpr uint32_t IIHighNs = 4000 + IIRiseNs;
// START set-up and the bus free after STOP (at least 4.7 us).
constexpr uint32_t IISetUpNs = 4700 + IIRiseNs;

// The fewest instruction cycles that last at least ns at the project's clock.
int64_t CyclesAtLeast(uint64_t ns);

// The fewest cycles one try of a byte on the bus takes: START, eight data
// bits and the acknowledge clock, STOP.
int64_t IIByteTryCycles();
