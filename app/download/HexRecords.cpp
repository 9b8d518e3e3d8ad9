/*
 * Reads a HEX file line by line, strips trailing CR and LF and keeps every line, noting the first
 * one that IsHexRecord rejects. IsHexRecord decodes digit pairs after the colon, takes the first
 * pair as the data count and sums every byte.
 */
#include "app/download/HexRecords.h"

#include <fstream>

namespace {

// The loader's receive buffer, the same size as the link's send buffer.
constexpr size_t maxRecordChars = 2048;
// ":" then count, address, type and checksum: 1 + 2 + 4 + 2 + 2.
constexpr size_t recordFrameChars = 11;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

bool IsHexRecord(std::string_view line)
{
    // A valid record always has an odd length: a colon followed by whole digit pairs.
    if (line.size() < recordFrameChars || line.size() > maxRecordChars || line[0] != ':' || line.size() % 2 == 0)
        return false;
    unsigned sum = 0;
    unsigned dataCount = 0;
    for (size_t i = 1; i < line.size(); i += 2) {
        const int high = HexDigit(line[i]);
        const int low = HexDigit(line[i + 1]);
        if (high < 0 || low < 0)
            return false;
        const auto byte = static_cast<unsigned>(high * 16 + low);
        if (i == 1)
            dataCount = byte;
        sum += byte;
    }
    // A record with 2 data bytes has 15 characters, so (15 − 11) / 2 = 2 must match the count
    // byte; all bytes including the checksum must add up to 0 modulo 256.
    return dataCount == (line.size() - recordFrameChars) / 2 && sum % 256 == 0;
}

std::optional<THexRecords> ReadHexRecords(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    THexRecords records;
    std::string line;
    while (std::getline(file, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        records.Lines.push_back(line);
        // Lines after the first bad one are still read and kept, but only the first bad line is
        // noted.
        if (records.BadLine == 0 && !IsHexRecord(line))
            records.BadLine = static_cast<int>(records.Lines.size());
    }
    if (file.bad())
        return std::nullopt;
    return records;
}
