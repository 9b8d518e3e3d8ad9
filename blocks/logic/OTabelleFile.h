#pragma once
// The values of a lookup table as the user writes them: cell texts in
// decimal, "$" hexadecimal, "%" binary or "'" character form, the text
// files of one value per line, and the table as a zero-terminated string.

#include "blocks/logic/OTabelle.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using TTableEntries = std::array<uint16_t, TOTabelle::MaxLength>;

enum TTableDisplay : int { tdDecimal = 0, tdHex = 1, tdBinary = 2, tdAscii = 3, tdText = 4 };

// The value of a cell text cut to 16 bits (or its low byte in an 8-bit
// table); an empty cell is 0. Nothing when the text is no number in any form.
std::optional<uint16_t> ParseTableValue(const std::string& text, bool is16Bit);

// A value as a cell shows it in one of the displays tdDecimal..tdAscii.
std::string FormatTableValue(uint16_t value, int display, bool is16Bit);

// A table text file of this size holds far more lines than a table takes.
constexpr size_t MaxTableFileSize = 1024 * 1024;

// The cell texts of a table text file: its non-empty lines, trimmed, at most
// MaxLength of them; a line longer than any value is cut and marked so that
// it still fails as a number.
std::vector<std::string> TableFileCells(std::string_view text);

// Reads a table text file: every non-empty line is one value, at most
// MaxLength are taken. A file that cannot be read or is no regular file or
// larger than MaxTableFileSize (messages 7, 234, 235), a line that is no
// number (message 43) and a file without values (message 44) leave entries
// and length as they were. Result: the file was taken.
bool LoadTableFile(const std::string& path, bool is16Bit, TTableEntries& entries, uint32_t& length);

// Writes entries 0..length-1 one decimal number per line; message 5 when
// the file cannot be written.
bool SaveTableFile(const std::string& path, const TTableEntries& entries, uint32_t length);

// The table as a zero-terminated string: entry i := character i of the text
// (at most MaxLength - 1 characters are kept), then a 0; length := text
// length + 1.
void TableFromText(const std::string& text, TTableEntries& entries, uint32_t& length);
// The low bytes of entries 0..length-1 as text, up to the first 0.
std::string TableAsText(const TTableEntries& entries, uint32_t length);
