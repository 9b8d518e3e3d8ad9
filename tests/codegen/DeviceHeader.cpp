/*
 * Reads the gputils include file of the loaded device into a TDeviceHeader, so tests can check
 * generated code against the header's own register addresses and bit numbers. LoadedDeviceHeader
 * fills the two maps once. BitOf and BitsNamed then only read the Bits map and never change it.
 */
#include "DeviceHeader.h"

#include "model/PicDevice.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>

int TDeviceHeader::BitOf(const std::string& reg, const std::string& bit) const
{
    const auto r = Bits.find(reg);
    if (r == Bits.end())
        return -1;
    const auto b = r->second.find(bit);
    return b == r->second.end() ? -1 : b->second;
}

unsigned TDeviceHeader::BitsNamed(const std::string& reg, const std::string& prefix) const
{
    unsigned bits = 0;
    const auto r = Bits.find(reg);
    if (r == Bits.end())
        return bits;
    // Example: with prefix "ANS", names ANS0 at bit 0 and ANS2 at bit 2 give 0x05. "ANSEL" is
    // skipped because 'E' is not a digit, and a bare "ANS" fails the length test. Bit numbers of 8
    // or more are dropped so that the shift stays within an 8-bit register mask.
    for (const auto& [name, bit] : r->second)
        if (name.size() > prefix.size() && name.starts_with(prefix) && std::isdigit(static_cast<unsigned char>(name[prefix.size()])) && bit < 8)
            bits |= 1u << bit;
    return bits;
}

TDeviceHeader LoadedDeviceHeader()
{
    // Without an include file named by the device, the name is derived by cutting the first three
    // characters, e.g. "PIC16F887" gives "p16F887.inc" and then "p16f887.inc" after lowercasing.
    std::string file = PicDevice.IncludeFile.empty() ? "p" + PicDevice.Name.substr(3) + ".inc" : PicDevice.IncludeFile;
    std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return std::tolower(c); });
    // If the file cannot be opened, getline fails at once and an empty header is returned.
    std::ifstream in("/usr/share/gputils/header/" + file);
    const std::regex section(R"(^;-----\s*(\w+) Bits)");
    const std::regex equ(R"(^(\w+)\s+EQU\s+H'([0-9A-Fa-f]+)')");
    TDeviceHeader h;
    std::string reg; // the bit section being read; empty among the registers
    bool registers = false;
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        // Comment lines only switch state: a "Bits" heading opens that register's bit section, a
        // "Register Files" line opens the register list, and a ";====" line closes whichever was
        // open.
        if (line.starts_with(";")) {
            if (std::regex_search(line, m, section)) {
                reg = m[1].str();
                registers = false;
            } else if (line.find("Register Files") != std::string::npos || line.starts_with(";====")) {
                registers = line.find("Register Files") != std::string::npos;
                reg.clear();
            }
            continue;
        }
        if (!std::regex_search(line, m, equ))
            continue;
        // The value is the hex digits inside H'…'.
        const long value = std::stol(m[2].str(), nullptr, 16);
        // EQU lines outside both kinds of section are ignored.
        if (registers)
            h.Registers[m[1].str()] = value;
        else if (!reg.empty())
            h.Bits[reg][m[1].str()] = static_cast<int>(value);
    }
    return h;
}
