#include "blocks/logic/OTabelleFile.h"

#include "model/Cp1252.h"
#include "model/DFehler.h"
#include "model/RecordStream.h"

#include <fstream>
#include <vector>

namespace {

constexpr int MsgFileUnreadable = 7;
constexpr int MsgFileNotWritten = 5;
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

std::string Digits(uint32_t value, unsigned base, int count)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    std::string text(static_cast<size_t>(count), '0');
    for (int k = count - 1; k >= 0; --k, value /= base)
        text[static_cast<size_t>(k)] = hexDigits[value % base];
    return text;
}

// The non-empty lines of a file as cell texts, at most MaxLength of them.
// A line longer than any value is kept cut, so it still fails as a number.
std::optional<std::vector<std::string>> ReadCells(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<std::string> cells;
    std::string line;
    bool tooLong = false;
    const auto takeLine = [&] {
        std::string cell = Trimmed(line);
        if (tooLong)
            cell += "?";
        if (!cell.empty())
            cells.push_back(Cp1252ToUtf8(cell));
        line.clear();
        tooLong = false;
    };
    char c;
    while (cells.size() < TOTabelle::MaxLength && in.get(c)) {
        if (c == '\n')
            takeLine();
        else if (line.size() < LongestCell)
            line += c;
        else
            tooLong = true;
    }
    if (in.bad())
        return std::nullopt;
    if (cells.size() < TOTabelle::MaxLength)
        takeLine();
    return cells;
}

} // namespace

std::optional<uint16_t> ParseTableValue(const std::string& text, bool is16Bit)
{
    const std::string cell = Trimmed(text);
    std::optional<uint32_t> value;
    if (cell.empty())
        value = 0;
    else if (cell[0] == '$')
        value = ParseDigits(cell.substr(1), 16);
    else if (cell[0] == '%')
        value = ParseDigits(cell.substr(1), 2);
    else if (cell[0] == '\'')
        value = cell.size() > 1 ? static_cast<uint8_t>(Utf8ToCp1252(cell.substr(1))[0]) : 0;
    else
        value = ParseDigits(cell, 10);
    if (!value)
        return std::nullopt;
    return static_cast<uint16_t>(*value & (is16Bit ? 0xFFFFu : 0xFFu));
}

std::string FormatTableValue(uint16_t value, int display, bool is16Bit)
{
    switch (display) {
    case tdHex: return "$" + Digits(value, 16, is16Bit ? 4 : 2);
    case tdBinary: return "%" + Digits(value, 2, is16Bit ? 16 : 8);
    case tdAscii: return "'" + Cp1252ToUtf8(std::string(1, static_cast<char>(value & 0xFF)));
    default: return std::to_string(value);
    }
}

bool LoadTableFile(const std::string& path, bool is16Bit, TTableEntries& entries, uint32_t& length)
{
    const std::optional<std::vector<std::string>> cells = ReadCells(path);
    if (!cells) {
        ShowError(MsgFileUnreadable, mkError, path);
        return false;
    }
    if (cells->empty()) {
        ShowError(MsgTableLength, mkError, path);
        return false;
    }
    TTableEntries values = entries;
    for (size_t i = 0; i < cells->size(); ++i) {
        const std::optional<uint16_t> value = ParseTableValue((*cells)[i], is16Bit);
        if (!value) {
            ShowError(MsgNoNumber, mkError, path, "value " + std::to_string(i + 1) + ": " + (*cells)[i]);
            return false;
        }
        values[i] = *value;
    }
    entries = values;
    length = static_cast<uint32_t>(cells->size());
    return true;
}

bool SaveTableFile(const std::string& path, const TTableEntries& entries, uint32_t length)
{
    std::string text;
    for (uint32_t i = 0; i < length && i < TOTabelle::MaxLength; ++i)
        text += std::to_string(entries[i]) + "\r\n";
    try {
        WriteFileAtomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    } catch (const PrjIOError&) {
        ShowError(MsgFileNotWritten, mkError, path);
        return false;
    }
    return true;
}

void TableFromText(const std::string& text, TTableEntries& entries, uint32_t& length)
{
    const std::string bytes = Utf8ToCp1252(Utf8Left(text, TOTabelle::MaxLength - 1));
    for (size_t i = 0; i < bytes.size(); ++i)
        entries[i] = static_cast<uint8_t>(bytes[i]);
    entries[bytes.size()] = 0;
    length = static_cast<uint32_t>(bytes.size() + 1);
}

std::string TableAsText(const TTableEntries& entries, uint32_t length)
{
    std::string bytes;
    for (uint32_t i = 0; i < length && i < TOTabelle::MaxLength && (entries[i] & 0xFF) != 0; ++i)
        bytes += static_cast<char>(entries[i] & 0xFF);
    return Cp1252ToUtf8(bytes);
}
