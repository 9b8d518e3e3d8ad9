#pragma once
// Intel HEX records for the download tests and benchmark.

#include <cstdint>
#include <string>
#include <vector>

// ":" count address 00 data checksum, in upper-case hex.
std::string HexRecord(uint16_t address, const std::vector<uint8_t>& data);
// count data records of 16 bytes, then the end-of-file record.
std::vector<std::string> HexProgram(int count);
