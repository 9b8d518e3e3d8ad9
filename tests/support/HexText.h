#pragma once
// Intel HEX records for the download tests and benchmark.

#include <cstdint>
#include <string>
#include <vector>

// ":" count address 00 data checksum, in upper-case hex.
std::string HexRecord(uint16_t address, const std::vector<uint8_t>& data);
// The extended linear address record (type 4): the upper 16 bits of the
// addresses of the records after it.
std::string HexUpperAddressRecord(uint16_t upper);
// count data records of 16 bytes, then the end-of-file record.
std::vector<std::string> HexProgram(int count);
