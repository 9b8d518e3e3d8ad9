/*
 * Provides code helpers for the bus blocks: selecting and tracking bank 0 on each core, calling a
 * routine that returns its byte in W, and decoding pin names and script words. GenSelectBank0 and
 * AssumeBank0 both record the same Bank0 value, so the tracked bank matches what the emitted code
 * selects.
 */
#include "blocks/periph/BusCode.h"

#include "codegen/GEN.h"
#include "model/PicDevice.h"

#include <algorithm>
#include <cctype>

namespace {

// The tracked value of bank 0: a bank bit on the 12- and 14-bit cores, the
// MOVLB number on the others.
int32_t Bank0() { return Core14BitEnh || Core16Bit ? 0 : 1; }

} // namespace

void GenSelectBank0()
{
    if (Core14BitEnh || Core16Bit)
        GenMovlb(0);
    else
        GenClrf(Core12Bit ? "FSR" : "STATUS", 0);
    AssumeBank0();
}

void AssumeBank0() { GenSetBank(Bank0()); }

void GenCallBusForW(const std::string& label, const std::string& resultCopy)
{
    GenCallForW(label, resultCopy, Bank0());
}

std::string DirectionOperand(const std::string& pin)
{
    // The name is read by position, with character 1 as the port letter and character 3 as the
    // bit, so "RB.5" gives "TRISB,5".
    if (pin.size() < 4)
        return "";
    if (PicDevice.GpioPorts)
        return std::string("TRISIO,") + pin[3];
    return std::string("TRIS") + pin[1] + "," + pin[3];
}

int PinWordIndex(const std::string& word, const std::string& prefix)
{
    // A bare prefix, or a word with another prefix, gives 0 rather than an error.
    if (!word.starts_with(prefix) || word.size() == prefix.size())
        return 0;
    const std::string digits = word.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
        return 0;
    // More than two digits cannot fall in 1..16, and checking the length first keeps stoi within
    // range. For example, "DIN007" gives -1.
    if (digits.size() > 2)
        return -1;
    const int index = std::stoi(digits);
    // "DIN0" and "DIN17" both give -1.
    return index >= 1 && index <= BusPinCount ? index : -1;
}
