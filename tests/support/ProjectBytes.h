#pragma once
// Builders of project files of every generation, laid out byte by byte from
// the file formats, for reader tests.

#include <cstdint>
#include <string>
#include <vector>

// The current plan's element records and node-link table.
std::vector<uint8_t> ElementBytes();
std::vector<uint8_t> LinkBytes();

// A current-generation file with another header-2 length stored and that many
// bytes of header 2 present.
std::vector<uint8_t> WithHeader2Length(const std::vector<uint8_t>& file, uint32_t length);

// The header-1 fields an older file carries.
struct TOldHeader {
    std::string Device;
    uint8_t Major = 0, Minor = 0, Build = 0;
    uint32_t Frequency = 0;
    uint16_t ConfigWord1 = 0;
    std::string Password;
    uint16_t Stamp = 0;
};

std::vector<uint8_t> V43File(const std::vector<uint8_t>& elements, const std::vector<uint8_t>& links,
                             const TOldHeader& header);
std::vector<uint8_t> V41File(const std::vector<uint8_t>& elements, const std::vector<uint8_t>& links,
                             const TOldHeader& header);
// A predecessor file with two linked nodes named "CNT_HI" on page byte 11.
std::vector<uint8_t> V20File(uint16_t stamp, const std::string& password = "");
