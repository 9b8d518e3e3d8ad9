// Compound sequences: edge detection, bit copy, indirect addressing, delays.

#include "codegen/GEN.h"
#include "codegen/GENInternal.h"
#include "codegen/RoutineExits.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"

#include <algorithm>
#include <cmath>

void GenEdgeCheck(const std::string& name, const std::string& input, const std::string& flag, uint8_t inverted,
                  const std::string& jumpSuffix)
{
    const std::string target = name + "_" + (jumpSuffix.empty() ? "SETFD" : jumpSuffix);
    GenComment(inverted ? "check negative edge" : "check positive edge");
    GenEmptyLine();
    GenBtfsc(flag);
    GenGoto(target); // edge already handled
    GenBtfss(input, inverted);
    GenGoto(target); // input not active
    GenBsf(flag);
    GenEmptyLine();
}

void GenEdgeExit(const std::string& name, const std::string& input, const std::string& flag, uint8_t inverted)
{
    GenForgetBank();
    GenLabel(name + "_SETFD");
    GenComment(inverted ? "check positive" : "check negative");
    GenEmptyLine();
    GenBtfsc(input, inverted);
    GenGoto(name + "_EXIT"); // input still active: keep the flag
    GenBcf(flag);
    GenLabel(name + "_EXIT");
    GenEmptyLine();
    GenForgetBank();
}

void GenCopyBit(const std::string& name, uint8_t bit, const std::string& destination, uint8_t inverted)
{
    const std::string source =
        bit < 8 ? name + "," + std::to_string(bit) : name + "_1," + std::to_string(bit - 8);
    const std::string clearLabel = name + "_CR_" + std::to_string(bit);
    const std::string nextLabel = name + "_CN_" + std::to_string(bit);
    GenComment("");
    GenEmptyLine();
    GenBtfss(source);
    GenGoto(clearLabel);
    GenEmptyLine();
    GenBsf(destination, inverted);
    GenGoto(nextLabel);
    GenEmptyLine();
    GenLabel(clearLabel);
    GenBcf(destination, inverted);
    GenLabel(nextLabel);
}

void GenSetupIndirect(const std::string& address)
{
    GenComment("setup indirect address");
    if (Core12Bit || Core14Bit) {
        GenMovlwText("LOW " + address);
        GenMovwf("FSR", 0);
        GenErrorlevel(-312);
        GenBankisel(address);
        GenErrorlevel(312);
        return;
    }
    GenMovlwText("LOW " + address);
    GenMovwf("FSR0L", 0);
    GenMovlwText("HIGH " + address);
    GenMovwf("FSR0H", 0);
}

void GenLoadRomAddress(const std::string& label, int first)
{
    static const char* const parts[] = {"LOW ", "HIGH ", "UPPER "};
    for (int k = 0; k < (Core16Bit ? 3 : 2); ++k) {
        GenMovlwText(parts[k] + label);
        GenMovwf("SYS_TMP" + std::to_string(first + k), 0);
    }
}

void GenJumpIntoTable(const std::string& low, const std::string& high, const std::string& upper)
{
    if (Core12Bit) {
        GenSwapf(high, 0);
        GenMovwf("STATUS", 0);
    } else {
        if (Core16Bit) {
            GenMovfW(upper, 0);
            GenMovwf("PCLATU", 0);
        }
        GenMovfW(high, 0);
        GenMovwf("PCLATH", 0);
    }
    GenMovfW(low, 0);
    NoteTableJump();
    GenMovwf("PCL", 0);
}

void GenIndirectAccess()
{
    if (Core14BitEnh) {
        GenMovwi("INDF0++");
    } else if (Core16Bit) {
        GenMovwf("POSTINC0", 0);
    } else {
        GenMovwf("INDF", 0);
        GenIncf("FSR", 0, 1);
    }
}

void GenIndirectRead()
{
    if (Core14BitEnh) {
        GenMoviw("FSR0++");
    } else if (Core16Bit) {
        GenMovfW("POSTINC0", 0);
    } else {
        GenMovfW("INDF", 0);
        GenIncf("FSR", 0, 1);
    }
}

namespace {

// The bank a routine leaves selected when it last touched the named variable.
void SetBankAfterRoutine(const std::string& variable)
{
    const int32_t bank = GenBankOfVariable(variable);
    const bool oneBank = (Core14BitEnh || Core16Bit)
                             ? bank >= 0 && bank != (Core16Bit ? 16 : 64)
                             : bank == 1 || bank == 2 || bank == 4 || bank == 8;
    GenSetBank(oneBank ? bank : -1);
}

} // namespace

int64_t DelayCycles(uint8_t microseconds)
{
    const double exact = static_cast<double>(ProjectSettings.OscFrequency) / 4000000.0 * microseconds;
    return static_cast<int64_t>(std::nearbyint(exact)); // halves to even
}

namespace {

// One or two cycles in one word. "GOTO $+1" takes the upper bits of its
// target from the page bits: where they may not hold the page of the next
// word (not known, or the jump would be a page's last word), two NOPs wait
// as long. A skip in front guards one instruction only.
void GenShortDelay(int64_t cycles)
{
    GenSettlePage();
    const bool pageHolds = !PageSwitching || (CurPage == GenPageOf(ProgramCounter) &&
                                              GenPageOf(ProgramCounter) == GenPageOf(ProgramCounter + 1));
    if (cycles == 1) {
        GenNop();
    } else if (Core16Bit || pageHolds || SkipGuardActive()) {
        GenGoto(Core16Bit ? "$+2" : "$+1");
    } else {
        GenNop();
        GenNop();
    }
}

// Four cycles: a call of a bare return.
void GenDelay4()
{
    const TBankState bank = GenSaveBank(); // the routine touches no RAM
    GenCall("SYS_DELAY_4");
    GenRestoreBank(bank);
}

// 3 x loops + 5 cycles at least (one more on PIC18).
void GenDelayLoops(int64_t loops)
{
    GenMovlw(static_cast<uint32_t>(loops), 0);
    GenCall("SYS_DELAY");
    // The routine counts down in SYS_TMP0.
    SetBankAfterRoutine("SYS_TMP0");
}

} // namespace

void GenDelay(uint8_t microseconds)
{
    const int64_t cycles = DelayCycles(microseconds);
    if (cycles <= 0)
        return;
    if (cycles <= 2)
        GenShortDelay(cycles);
    else if (cycles <= 5)
        GenDelay4();
    else
        GenDelayLoops(cycles / 3);
}

void GenDelayAtLeast(int64_t cycles)
{
    if (cycles <= 0)
        return;
    if (cycles <= 2) {
        GenShortDelay(cycles);
        return;
    }
    if (cycles <= 5) {
        GenDelay4();
        if (cycles == 5)
            GenNop();
        return;
    }
    GenDelayLoops(std::clamp<int64_t>((cycles - 5 + 2) / 3, 1, 255));
}
