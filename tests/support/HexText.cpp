/*
 * Formats Intel HEX record lines for tests. Record writes length, big-endian address, type and
 * data, appends the checksum, and prints each byte as two uppercase hex digits after a colon.
 */
#include "support/HexText.h"

#include <cstdio>

namespace {

std::string Record(uint16_t address, uint8_t type, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8),
                                  static_cast<uint8_t>(address & 0xFF), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (uint8_t byte : bytes)
        sum += byte;
    // The checksum makes all bytes sum to 0 mod 256: a sum of 0x1F3 gives 0x0D.
    bytes.push_back(static_cast<uint8_t>(-sum & 0xFF));
    std::string record = ":";
    for (uint8_t byte : bytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        record += digits;
    }
    return record;
}

} // namespace

std::string HexRecord(uint16_t address, const std::vector<uint8_t>& data) { return Record(address, 0, data); }

std::string HexUpperAddressRecord(uint16_t upper)
{
    // A type 4 record at address 0 carrying the upper 16 address bits.
    return Record(0, 4, {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper & 0xFF)});
}

std::vector<std::string> HexProgram(int count)
{
    std::vector<std::string> records;
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> data(16);
        for (size_t k = 0; k < data.size(); ++k)
            data[k] = static_cast<uint8_t>(i * 16 + static_cast<int>(k));
        records.push_back(HexRecord(static_cast<uint16_t>(i * 16), data));
    }
    // End-of-file record, type 1 with no data.
    records.push_back(":00000001FF");
    return records;
}
