#pragma once
// Reading gpsim's answers in plan tests that talk to gpsim modules.

#include <cstdint>
#include <string>
#include <vector>

// The values gpsim printed after "RESULTS": "reg(..)" answers "... = $a5 =
// 0b..", an EEPROM cell "ee.eeData[$5d] = $a5".
std::vector<uint32_t> ResultValues(const std::string& log);

// "0x2f": a register address as gpsim's reg() takes it.
std::string Hex(uint32_t value);
