#pragma once
// A character display controller as the PIC's LCD driver sees it: nibbles
// latched on the falling edge of E, first in 8-bit mode until a function set
// chooses 4 bits, instructions and characters into the display RAM. Reads
// back the characters at each position of 1-, 2- and 4-line displays.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TRamWrite;

class THD44780Model {
public:
    THD44780Model(int lines, int characters, bool ks0073);

    // One E pulse: the register select and the data lines D7..D4.
    void Strobe(bool rs, uint8_t nibble);
    // One logged write of the port (data on bits 0..3, RS on bit 4, E on
    // bit 5): a nibble is taken on each falling edge of E, with the levels
    // the port had while E was high.
    void Feed(const TRamWrite& write);
    // The characters shown on line y (Windows-1252 codes).
    std::string VisibleLine(int y) const;
    bool FourBitMode() const { return fourBit_; }

private:
    void Instruction(uint8_t code);
    void Data(uint8_t code);
    int Address(int x, int y) const;

    int lines_, characters_;
    bool ks0073_;
    bool fourBit_ = false;
    bool extended_ = false; // KS0073 RE bit
    bool haveHigh_ = false;
    uint8_t high_ = 0;
    uint8_t counter_ = 0;
    std::array<uint8_t, 128> ram_;
};

// The display fed from the logged writes of its port.
THD44780Model DecodePortWrites(const std::vector<TRamWrite>& writes, int lines, int characters, bool ks0073);
