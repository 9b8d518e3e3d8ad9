/*
 * Rebuilds what a PIC LCD driver put on the display from its logged port writes. Feed finds
 * falling edges of E, and Strobe pairs nibbles into bytes once 4-bit mode is on. Instruction and
 * Data then move the address counter and fill the 128-byte display RAM. VisibleLine reads that RAM
 * back through Address.
 */
#include "support/HD44780Model.h"

#include "support/PicSim.h"

THD44780Model::THD44780Model(int lines, int characters, bool ks0073)
    : lines_(lines), characters_(characters), ks0073_(ks0073)
{
    // Unwritten positions read as spaces.
    ram_.fill(' ');
}

void THD44780Model::Strobe(bool rs, uint8_t nibble)
{
    nibble &= 0x0F;
    // In 8-bit mode each strobe is a whole byte with a zero low nibble. Data is ignored, and
    // nibble 0x2 becomes 0x20, a function set choosing 4 bits.
    if (!fourBit_) {
        // The low data lines are not wired: they read 0.
        if (!rs)
            Instruction(static_cast<uint8_t>(nibble << 4));
        return;
    }
    // The high nibble comes first; the next strobe completes the byte.
    if (!haveHigh_) {
        high_ = nibble;
        haveHigh_ = true;
        return;
    }
    haveHigh_ = false;
    const auto code = static_cast<uint8_t>(high_ << 4 | nibble);
    if (rs)
        Data(code);
    else
        Instruction(code);
}

void THD44780Model::Instruction(uint8_t code)
{
    if (code & 0x80) {
        // Set-address instruction: the low 7 bits become the counter.
        counter_ = code & 0x7F;
    } else if (code & 0x40) {
        // character generator RAM: not shown
    } else if (code & 0x20) {
        // The 0x10 bit clear selects 4-bit mode; bit 0x04 sets RE only on a KS0073.
        fourBit_ = !(code & 0x10);
        extended_ = ks0073_ && (code & 0x04);
    } else if (extended_) {
        // extended function set of the KS0073
    } else if (code == 0x01) {
        ram_.fill(' ');
        counter_ = 0;
    } else if (code == 0x02 || code == 0x03) {
        counter_ = 0;
    }
}

// Two-line addressing: 0x00..0x27 and 0x40..0x67, the counter running on
// from the end of one to the start of the other.
void THD44780Model::Data(uint8_t code)
{
    ram_[counter_] = code;
    if (ks0073_) {
        // The KS0073 counter simply wraps within 0x00..0x7F.
        counter_ = (counter_ + 1) & 0x7F;
        return;
    }
    ++counter_;
    if (counter_ == 0x28)
        counter_ = 0x40;
    else if (counter_ == 0x68)
        counter_ = 0;
}

int THD44780Model::Address(int x, int y) const
{
    // KS0073 rows start 32 apart: x 3 on row 1 is 35.
    if (ks0073_)
        return 32 * y + x;
    if (lines_ == 1)
        return x < characters_ / 2 ? x : 0x40 + x - characters_ / 2;
    // Four-line rows 2 and 3 continue rows 0 and 1: with 20 characters, (5, 2) maps to 25.
    const int starts[] = {0, 0x40, characters_, 0x40 + characters_};
    return starts[y] + x;
}

std::string THD44780Model::VisibleLine(int y) const
{
    std::string line;
    for (int x = 0; x < characters_; ++x)
        line += static_cast<char>(ram_[static_cast<size_t>(Address(x, y) & 0x7F)]);
    return line;
}

void THD44780Model::Feed(const TRamWrite& write)
{
    constexpr uint8_t e = 1 << 5, rs = 1 << 4;
    // Uses Was, the port levels from while E was still high.
    if ((write.Was & e) && !(write.Value & e))
        Strobe((write.Was & rs) != 0, write.Was & 0x0F);
}

THD44780Model DecodePortWrites(const std::vector<TRamWrite>& writes, int lines, int characters, bool ks0073)
{
    THD44780Model model(lines, characters, ks0073);
    for (const TRamWrite& write : writes)
        model.Feed(write);
    return model;
}
