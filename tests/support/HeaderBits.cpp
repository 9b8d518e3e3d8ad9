/*
 * Parses the loaded device's gputils include file into per-register maps of bit names to bit
 * numbers, and caches each header by file name. HeaderBitNames returns one section's map, and
 * HeaderBits ORs that map's bit numbers into a mask.
 */
#include "support/HeaderBits.h"

#include "model/PicDevice.h"

#include <fstream>
#include <regex>

namespace {

using TSections = std::map<std::string, std::map<std::string, int>>;

TSections ReadSections(const std::string& includeFile)
{
    // An unreadable file yields no sections, and that empty result is cached too.
    std::ifstream in("/usr/share/gputils/header/" + includeFile);
    const std::regex title(R"(^;-----\s+(\w+)\s+Bits\b)");
    // Only values H'0000'..H'0007' count, so bit numbers stay within 0..7.
    const std::regex bit(R"(^(\w+)\s+EQU\s+H'000([0-7])')");
    TSections sections;
    std::map<std::string, int>* section = nullptr;
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(";-----"))
            section = std::regex_search(line, m, title) ? &sections[m[1].str()] : nullptr;
        else if (section && std::regex_search(line, m, bit))
            section->emplace(m[1].str(), std::stoi(m[2].str()));
    }
    return sections;
}

} // namespace

const std::map<std::string, int>& HeaderBitNames(const std::string& registerName)
{
    static std::map<std::string, TSections> headers;
    // Keyed by include file, so a test that loads another device gets that device's header.
    auto it = headers.find(PicDevice.IncludeFile);
    if (it == headers.end())
        it = headers.emplace(PicDevice.IncludeFile, ReadSections(PicDevice.IncludeFile)).first;
    // A shared empty map, so the returned reference stays valid for a missing section.
    static const std::map<std::string, int> none;
    const auto section = it->second.find(registerName);
    return section == it->second.end() ? none : section->second;
}

uint8_t HeaderBits(const std::string& registerName)
{
    uint8_t bits = 0;
    for (const auto& [name, bit] : HeaderBitNames(registerName))
        bits |= static_cast<uint8_t>(1u << bit);
    return bits;
}
