/*
 * Walks the RAM map from address 0 through LastRamMapIndex and writes one line per used byte. Each
 * line holds the address in hex, a bank column shaped by the core family, then the byte's names.
 */
#include "model/UsedVariables.h"

#include "model/PicDevice.h"
#include "model/Utils.h"
#include "model/RamAlloc.h"

#include <cstdio>

namespace {

// The 12- and 14-bit cores list their banks so that the names line up.
constexpr size_t BankColumnEnd = 13;

std::string BankColumn(const TRamMapEntry& entry, std::string text)
{
    const unsigned mask = static_cast<unsigned>(entry.BankMask);
    switch (PicDevice.CoreFamily) {
    case cfEnhanced:
        return text + HexText(mask, 1) + ":";
    case cfPic18:
        // A mask at or above Pic18AccessBank is shown as "A:" instead of a number.
        return text + (entry.BankMask < Pic18AccessBank ? HexText(mask, 1) + ":" : std::string("A:"));
    default:
        // Lists each set bit of banks 0..3 and turns the final comma into a colon. Worked: mask 5
        // after "$020:" gives "$020:0,2:" (9 characters), padded with blanks to 13.
        for (int bank = 0; bank < 4; ++bank)
            if (mask & (1u << bank))
                text += std::to_string(bank) + ",";
        text.back() = ':';
        if (text.size() < BankColumnEnd)
            text.resize(BankColumnEnd, ' ');
        return text;
    }
}

} // namespace

std::vector<std::string> UsedVariableLines()
{
    std::vector<std::string> lines;
    const size_t last = LastRamMapIndex();
    for (size_t address = 0; address <= last; ++address) {
        const TRamMapEntry& entry = RamMap[address];
        // Bytes with a Range below 1 are skipped along with special and free ones.
        if (entry.Special || entry.Free || entry.Range < 1)
            continue;
        const std::string head = "$" + HexText(static_cast<unsigned>(address), 3) + ":";
        lines.push_back(BankColumn(entry, head) + " " + entry.Names);
    }
    return lines;
}
