#pragma once
// The bit names the loaded device's gputils header gives in the section of a
// register ("ANSELA Bits"), read once per header.

#include <cstdint>
#include <map>
#include <string>

// Name -> bit number; empty when the header has no such section.
const std::map<std::string, int>& HeaderBitNames(const std::string& registerName);

// The bits the section names at all: a pin without an analog-select bit is
// always digital.
uint8_t HeaderBits(const std::string& registerName);
