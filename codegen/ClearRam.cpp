// RAM clearing loops through the indirect-address register of each core.

#include "codegen/ClearRam.h"

#include "codegen/GEN.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"

#include <cstdio>
#include <optional>
#include <string>

namespace {

constexpr uint8_t ToW = 0;
constexpr uint8_t ToF = 1;
constexpr uint32_t EnhancedCommonFirst = 0x70;
constexpr uint32_t EnhancedCommonLast = 0x7F;
constexpr uint32_t IrpBoundary = 256;

std::string Hex3(uint32_t value)
{
    char text[16];
    // "%03X" pads to at least three hex digits, so 0x20 prints as "020" and 0x1FF as "1FF".
    std::snprintf(text, sizeof text, "%03X", static_cast<unsigned>(value));
    return text;
}

// A device's clear-range address: decimal, or hexadecimal after "$".
std::optional<uint32_t> RangeAddress(const std::string& text)
{
    const bool hex = !text.empty() && text[0] == '$';
    const std::string digits = hex ? text.substr(1) : text;
    // At most six digits keeps the value within uint32_t in either base (999999, or $FFFFFF).
    if (digits.empty() || digits.size() > 6)
        return std::nullopt;
    uint32_t value = 0;
    for (const char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit < 0)
            return std::nullopt;
        // Digits accumulate from the left. For example, "$7F" gives 7 * 16 + 15 = 127.
        value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
    }
    return value;
}

void ClearWatchdog()
{
    if (ProjectSettings.Watchdog)
        GenClrwdt();
}

// Branches back to the loop while the register differs from the literal.
void LoopWhileDifferent(const std::string& reg, uint32_t literal, const std::string& label)
{
    // MOVLW then SUBWF reg,W sets ZERO only when the register equals the literal; BTFSS then skips
    // the GOTO, which leaves the loop.
    GenMovlw(literal, 0);
    GenSubwf(reg, 0, ToW);
    GenBtfss("STATUS,ZERO");
    GenGoto(label);
}

// FSR holds the low 8 bits; on the baseline its top bits read back as 1 where
// not implemented, so the end test compares only the bits of the last address.
void WriteFsrLoop(uint32_t first, uint32_t last, const std::string& label)
{
    GenMovlw(first, 0);
    GenMovwf("FSR", 0);
    if (Core14Bit && PicDevice.RamBanks > 2)
        GenBsf("STATUS,IRP", first < IrpBoundary ? 1 : 0);
    GenLabel(label);
    GenClrf("INDF", 0);
    // With a single address, INDF is cleared once and both the increment and the masked end test
    // are skipped.
    if (Core12Bit && first == last) {
        // The end test below only comes after the pointer has passed a single address.
        ClearWatchdog();
        GenForgetBank();
        return;
    }
    GenIncf("FSR", 0, ToF);
    if (Core12Bit) {
        // The loop exits once FSR reaches last, before that address is cleared, so the CLRF below
        // clears last itself.
        GenMovlw(last, 0);
        GenSubwf("FSR", 0, ToW);
        GenAndlw(last, 0);
        GenBtfss("STATUS,ZERO");
        GenGoto(label);
        GenClrf("INDF", 0);
        GenForgetBank(); // FSR bits 5 and 6 select the baseline bank
    } else {
        // GenMovlw takes byte 0 of last + 1, so a last of $FF compares FSR with 0, which the
        // increment wraps to.
        LoopWhileDifferent("FSR", last + 1, label);
    }
    ClearWatchdog();
}

void WriteFsr0Loop(uint32_t first, uint32_t last, const std::string& label)
{
    // FSR0 is compared with the address after last. For example, last $2FF gives end $300: high
    // byte 3 and low byte 0.
    const uint32_t end = last + 1;
    if (Core16Bit) {
        GenLfsr(0, static_cast<int32_t>(first));
    } else {
        GenMovlw(first, 0);
        GenMovwf("FSR0L", 0);
        // Byte index 1 loads the high byte of first.
        GenMovlw(first, 1);
        GenMovwf("FSR0H", 0);
    }
    GenLabel(label);
    ClearWatchdog();
    if (Core16Bit) {
        GenClrf("POSTINC0", 0);
    } else {
        GenMovlw(0, 0);
        // W is 0, so MOVWI FSR0++ stores zero and advances the pointer.
        GenMovwi("FSR0++");
    }
    LoopWhileDifferent("FSR0H", end >> 8, label);
    LoopWhileDifferent("FSR0L", end & 0xFF, label);
}

void ClearRamMapRanges()
{
    // n numbers the SYSClearRAM labels from 1 upward, one per merged range.
    int n = 1;
    const size_t lastIndex = LastRamMapIndex();
    for (size_t a = 0; a <= lastIndex; ++a) {
        const int32_t range = RamMap[a].Range;
        // A Range below 1 leaves that RAM-map entry out of every clearing loop.
        if (range < 1)
            continue;
        size_t last = a;
        // Consecutive entries with the same Range value merge into one loop, and the outer index
        // then resumes after them.
        while (last < lastIndex && RamMap[last + 1].Range == range)
            ++last;
        WriteClearRange(static_cast<uint32_t>(a), static_cast<uint32_t>(last), n++);
        a = last;
    }
}

} // namespace

void WriteClearRange(uint32_t first, uint32_t last, int n)
{
    const std::string label = "SYSClearRAM" + std::to_string(n);
    GenEmptyLine();
    GenComment("Clear from $" + Hex3(first) + " to $" + Hex3(last));
    GenEmptyLine();
    if (Core12Bit || Core14Bit)
        WriteFsrLoop(first, last, label);
    else
        WriteFsr0Loop(first, last, label);
    GenEmptyLine();
    GenComment("");
}

void WriteClearRam()
{
    GenComment("");
    GenComment("Clear RAM");
    GenComment("");
    const auto start = RangeAddress(PicDevice.ClearRangeStart);
    const auto end = RangeAddress(PicDevice.ClearRangeEnd);
    // Without a usable device range (none declared, unparsable text, or end below start), the RAM
    // map's ranges are cleared instead.
    if (!PicDevice.HasClearRange || !start || !end || *end < *start) {
        ClearRamMapRanges();
        return;
    }
    WriteClearRange(*start, *end, 1);
    // The enhanced 14-bit core also gets a second loop, labelled 2, over $70-$7F.
    if (Core14BitEnh)
        WriteClearRange(EnhancedCommonFirst, EnhancedCommonLast, 2);
}
