#pragma once
// What a gputils device header (p*.inc) says: the special function registers
// with their addresses, the bit names of each register, the configuration
// option symbols with their comments, and __MAXRAM / __BADRAM.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct THeaderSymbol {
    uint32_t Value = 0;
    std::string Comment;
};

struct THeaderFile {
    std::vector<std::pair<std::string, uint32_t>> Registers; // file order
    std::map<std::string, std::vector<std::pair<std::string, uint32_t>>> Bits; // "ADCON0" -> (name, bit)
    std::map<std::string, THeaderSymbol> Symbols; // every EQU
    uint32_t MaxRam = 0;
    std::vector<std::pair<uint32_t, uint32_t>> BadRam;

    bool HasRegister(const std::string& name) const;
    bool HasBit(const std::string& reg, const std::string& bit) const;
    int BitOf(const std::string& reg, const std::string& bit) const; // -1 when absent
};

bool ReadHeaderFile(const std::string& path, THeaderFile& header);
