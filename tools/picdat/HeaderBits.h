#pragma once
// Questions about a device header's bits that several fact finders ask.

#include <cstdint>
#include <string>

#include "HeaderFile.h"

// 8 characters "0"/"1", most significant bit first.
std::string BitText(uint32_t value);
// The bit's value in its register, 0 when the register has no such bit.
uint32_t BitValue(const THeaderFile& h, const std::string& reg, const std::string& bit);
// How many bits of the register are named prefix + digits ("CHS0", "CHS1").
int CountBits(const THeaderFile& h, const std::string& reg, const std::string& prefix);
// Whether the header names the port bit of a pin such as "RC.7".
bool HasPin(const THeaderFile& h, const std::string& pin);
// A 20-pin package: port B holds RB4..RB7 alone.
bool HasUpperPortBOnly(const THeaderFile& h);
