#pragma once
// The lines of an Intel HEX file as the boot loader receives them: one record
// per line, line ends stripped, each checked before anything is sent.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A record the loader can take: ":" and hex digit pairs, at most 2048
// characters, a length field that matches the data and a right checksum.
bool IsHexRecord(std::string_view line);

struct THexRecords {
    std::vector<std::string> Lines;
    // 1-based number of the first line that is no record; 0 when all are.
    int BadLine = 0;
};

// Reads and checks the file; nothing when it cannot be read.
std::optional<THexRecords> ReadHexRecords(const std::string& path);
