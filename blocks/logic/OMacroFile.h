#pragma once
// Macro files (*.mac): exactly the record a macro's Save writes, so a macro
// and its inner plan can be taken from one project into another.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class TOMacro;

// The bytes of the macro's record.
std::vector<uint8_t> MacroFileBytes(TOMacro& macro);
// Writes the file (replacing it only when complete); false after message 5.
bool SaveMacroFile(const std::string& path, TOMacro& macro);

// Reads a macro record into a new macro appended to the current list, at
// (x, y) on CurrentPage and selected. Refused (nil, the list unchanged) with
// message 79 while a macro's inside is edited, and with message 8 when the
// record is truncated or holds elements that cannot be made.
TOMacro* ReadMacroBytes(std::span<const uint8_t> bytes, int x, int y);
// The same from a file; message 85 when it cannot be read.
TOMacro* LoadMacroFile(const std::string& path, int x, int y);
