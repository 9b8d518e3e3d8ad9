#pragma once
// A plan element that counts, on every pass of the main loop, the changes of
// one output bit: gpsim tests read the count to see how often an output
// toggled over a stretch of cycles.

#include <string>

// Counts the changes of the bit operand output in name (16 bits), keeping
// the last level seen in name_2.
void AddChangeProbe(const std::string& name, const std::string& output);
