/*
 * Small questions over THeaderFile: bit masks from bit positions, counts of numbered bit names and
 * port-pin tests built on HasBit.
 */
#include "HeaderBits.h"

#include <bitset>
#include <cctype>

#include "TextUtil.h"

std::string BitText(uint32_t value)
{
    return std::bitset<8>(value).to_string();
}

uint32_t BitValue(const THeaderFile& h, const std::string& reg, const std::string& bit)
{
    const int position = h.BitOf(reg, bit);
    // Position 3 gives the mask 8; a missing bit gives 0.
    return position < 0 ? 0 : 1u << position;
}

int CountBits(const THeaderFile& h, const std::string& reg, const std::string& prefix)
{
    const auto it = h.Bits.find(reg);
    if (it == h.Bits.end())
        return 0;
    int count = 0;
    // Counts only names where a digit directly follows the prefix, so "CHS0" counts but "CHS" does
    // not.
    for (const auto& [name, bit] : it->second)
        if (StartsWith(name, prefix) && name.size() > prefix.size() && std::isdigit(static_cast<unsigned char>(name[prefix.size()])))
            ++count;
    return count;
}

bool HasPin(const THeaderFile& h, const std::string& pin)
{
    // "RC.7" becomes register "PORTC" and bit "RC7": character 1 picks the port, and the dot is
    // dropped.
    return h.HasBit(std::string("PORT") + pin[1], pin.substr(0, 2) + pin.substr(3));
}

bool HasUpperPortBOnly(const THeaderFile& h)
{
    // True only when RB0..RB3 are all absent and both RB4 and RB6 are present.
    for (const char* pin : {"RB.0", "RB.1", "RB.2", "RB.3"})
        if (HasPin(h, pin))
            return false;
    return HasPin(h, "RB.4") && HasPin(h, "RB.6");
}
