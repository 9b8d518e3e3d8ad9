#pragma once
// A byte whose bits are known or not, for the core runs: a bit no code has
// set is unknown, and what is computed from an unknown bit is unknown too.

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

struct TBits {
    uint8_t Value = 0;
    uint8_t Known = 0;
    bool Whole() const { return Known == 0xFF; }
};

inline TBits KnownByte(unsigned value) { return {static_cast<uint8_t>(value), 0xFF}; }

inline TBits Unknown() { return {}; }

// Fully known when both are, otherwise nothing is.
inline TBits Both(const TBits& a, const TBits& b, unsigned value)
{
    return a.Whole() && b.Whole() ? KnownByte(value) : Unknown();
}

// a | b: a bit known 1 on either side is known.
inline TBits OrBits(const TBits& a, const TBits& b)
{
    return {static_cast<uint8_t>(a.Value | b.Value),
            static_cast<uint8_t>((a.Known & b.Known) | (a.Value & a.Known) | (b.Value & b.Known))};
}

// a & b: a bit known 0 on either side is known.
inline TBits AndBits(const TBits& a, const TBits& b)
{
    return {static_cast<uint8_t>(a.Value & b.Value),
            static_cast<uint8_t>((a.Known & b.Known) | (~a.Value & a.Known) | (~b.Value & b.Known))};
}

// The bytes whose every bit is known, by address: what a run hands back.
inline std::map<uint32_t, uint8_t> WholeBytes(const std::map<uint32_t, TBits>& cells)
{
    std::map<uint32_t, uint8_t> bytes;
    for (const auto& [address, bits] : cells)
        if (bits.Whole())
            bytes[address] = bits.Value;
    return bytes;
}

// "0x1f": addresses and bytes in a run's faults and a test's messages.
inline std::string HexLiteral(uint32_t value)
{
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}
