/*
 * Converts between table entries and text. A single cell may be decimal, $hex, %binary or a
 * 'character. A file holds one value per line, and a zero-terminated string takes one character
 * per entry. Characters cross between the editor's UTF-8 and the table's CP1252 bytes. Loading a
 * file parses into a copy and commits entries and length only when every cell is valid.
 */
#include "blocks/logic/OTabelleFile.h"

#include "model/Cp1252.h"
#include "model/DFehler.h"
#include "model/FileErrors.h"
#include "model/RecordStream.h"

#include <vector>

namespace {

constexpr int MsgNoNumber = 43;
constexpr int MsgTableLength = 44;
// No value form needs more characters: "%" and 32 binary digits.
constexpr size_t LongestCell = 40;

std::optional<uint32_t> ParseDigits(const std::string& digits, unsigned base)
{
    if (digits.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        // digit starts at base, so any character that is not a digit fails the test below. Letters
        // above the base fail too, such as 'F' in decimal.
        unsigned digit = base;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        if (digit >= base)
            return std::nullopt;
        value = value * base + digit;
        // The check runs after each digit in 64 bits, so 4294967296 is rejected instead of
        // wrapping.
        if (value > UINT32_MAX)
            return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The character behind the apostrophe is the value even when it is a blank,
// which the trimming of the other forms would lose.
uint8_t CharacterCode(const std::string& afterApostrophe)
{
    const std::string bytes = Utf8ToCp1252(afterApostrophe);
    // An empty remainder gives 0.
    return bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]);
}

std::string Digits(uint32_t value, unsigned base, int count)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    std::string text(static_cast<size_t>(count), '0');
    // Leading zeros pad the result to count digits, and higher digits are dropped: 0x1234 with
    // count 2 gives "34".
    for (int k = count - 1; k >= 0; --k, value /= base)
        text[static_cast<size_t>(k)] = hexDigits[value % base];
    return text;
}

} // namespace

std::optional<uint16_t> ParseTableValue(const std::string& text, bool is16Bit)
{
    const std::string cell = Trimmed(text);
    std::optional<uint32_t> value;
    // A blank cell reads as 0. The apostrophe form takes its character from the untrimmed text, so
    // "' " yields a space. Numbers take no sign, so "-5" fails.
    if (cell.empty())
        value = 0;
    else if (cell[0] == '$')
        value = ParseDigits(cell.substr(1), 16);
    else if (cell[0] == '%')
        value = ParseDigits(cell.substr(1), 2);
    else if (cell[0] == '\'')
        value = CharacterCode(text.substr(text.find('\'') + 1));
    else
        value = ParseDigits(cell, 10);
    if (!value)
        return std::nullopt;
    // Values too wide are cut, not rejected: 300 in an 8-bit table becomes 44.
    return static_cast<uint16_t>(*value & (is16Bit ? 0xFFFFu : 0xFFu));
}

std::string FormatTableValue(uint16_t value, int display, bool is16Bit)
{
    switch (display) {
    // For example, 10 in an 8-bit table shows as "$0A" in hex and "%00001010" in binary.
    case tdHex: return "$" + Digits(value, 16, is16Bit ? 4 : 2);
    case tdBinary: return "%" + Digits(value, 2, is16Bit ? 16 : 8);
    case tdAscii: return "'" + Cp1252ToUtf8(std::string(1, static_cast<char>(value & 0xFF)));
    default: return std::to_string(value);
    }
}

std::vector<std::string> TableFileCells(std::string_view text)
{
    std::vector<std::string> cells;
    // Cells past the 2048th are ignored.
    while (!text.empty() && cells.size() < TOTabelle::MaxLength) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // A line longer than any value is kept cut, so it still fails as a number.
        const bool tooLong = line.size() > LongestCell;
        std::string cell = Trimmed(std::string(line.substr(0, LongestCell)));
        if (tooLong)
            cell += "?";
        // Blank lines are dropped and do not count as values.
        if (!cell.empty())
            cells.push_back(Cp1252ToUtf8(cell));
    }
    return cells;
}

bool LoadTableFile(const std::string& path, bool is16Bit, TTableEntries& entries, uint32_t& length)
{
    std::vector<std::string> cells;
    try {
        const std::vector<uint8_t> bytes = ReadWholeFile(path, MaxTableFileSize);
        cells = TableFileCells(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const PrjIOError& error) {
        ReportReadFailure(path, error);
        return false;
    }
    if (cells.empty()) {
        ShowError(MsgTableLength, mkError, path);
        return false;
    }
    TTableEntries values = entries;
    for (size_t i = 0; i < cells.size(); ++i) {
        const std::optional<uint16_t> value = ParseTableValue(cells[i], is16Bit);
        if (!value) {
            // The position is 1-based among the non-blank cells, not the file's line number.
            ShowError(MsgNoNumber, mkError, path, "value " + std::to_string(i + 1) + ": " + cells[i]);
            return false;
        }
        values[i] = *value;
    }
    // Entries past the loaded length keep their old values.
    entries = values;
    length = static_cast<uint32_t>(cells.size());
    return true;
}

bool SaveTableFile(const std::string& path, const TTableEntries& entries, uint32_t length)
{
    std::string text;
    // Raw entries are written unmasked in decimal, one per line with CRLF.
    for (uint32_t i = 0; i < length && i < TOTabelle::MaxLength; ++i)
        text += std::to_string(entries[i]) + "\r\n";
    try {
        WriteFileAtomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    } catch (const PrjIOError& error) {
        ReportSaveFailure(path, error);
        return false;
    }
    return true;
}

void TableFromText(const std::string& text, TTableEntries& entries, uint32_t& length)
{
    // The text is cut to MaxLength - 1 before conversion, leaving room for the closing 0.
    const std::string bytes = Utf8ToCp1252(Utf8Left(text, TOTabelle::MaxLength - 1));
    for (size_t i = 0; i < bytes.size(); ++i)
        entries[i] = static_cast<uint8_t>(bytes[i]);
    entries[bytes.size()] = 0;
    // "AB" gives entries 65, 66, 0 and length 3.
    length = static_cast<uint32_t>(bytes.size() + 1);
}

std::string TableAsText(const TTableEntries& entries, uint32_t length)
{
    std::string bytes;
    // Stops at length or at the first entry whose low byte is 0, which is the terminator
    // TableFromText writes.
    for (uint32_t i = 0; i < length && i < TOTabelle::MaxLength && (entries[i] & 0xFF) != 0; ++i)
        bytes += static_cast<char>(entries[i] & 0xFF);
    return Cp1252ToUtf8(bytes);
}
