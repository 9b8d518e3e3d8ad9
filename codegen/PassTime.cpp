/*
 * Emits the assembly that times one main-loop pass: the timer tick increments a two-byte tick
 * count, the first timed block of a pass moves it into the delta and clears it, and each block
 * adds that delta to its counter; ForgetPassTime must run at every pass start.
 */
#include "codegen/PassTime.h"

#include "codegen/GEN.h"
#include "model/PicDevice.h"
#include "model/Requirements.h"

namespace {

constexpr uint8_t ToW = 0;
constexpr uint8_t ToF = 1;

// Set while the code of one pass is written, from the block that takes the time on.
bool passTimeTaken = false;

void GenTakePassTime()
{
    GenComment("the time of this pass");
    if (PicDevice.HasInterrupts)
        GenBcf("INTCON,GIE");
    for (uint8_t k = 0; k < 2; ++k) {
        GenMovfW(PassTicksName, k);
        GenMovwf(PassDeltaName, k);
        GenClrf(PassTicksName, k);
    }
    if (PicDevice.HasInterrupts)
        GenBsf("INTCON,GIE");
    GenEmptyLine();
}

} // namespace

void WritePassTickCount()
{
    if (!NeedPassTime)
        return;
    const std::string next = std::string(PassTicksName) + "_NEXT";
    // Two-byte increment: when the low byte wraps to zero the goto is skipped and the high byte is
    // raised, so 0x00FF becomes 0x0100.
    GenIncfsz(PassTicksName, 0, ToF);
    GenGoto(next);
    GenIncf(PassTicksName, 1, ToF);
    GenLabel(next);
    GenForgetBank();
}

void ForgetPassTime() { passTimeTaken = false; }

void GenAddPassTime(const std::string& counter, int bytes)
{
    if (!passTimeTaken)
        GenTakePassTime();
    passTimeTaken = true;
    GenMovfW(PassDeltaName, 0);
    GenAddwf(counter, 0, ToF);
    // Only a size of 2 carries into the high byte; any other size adds the low byte alone.
    if (bytes == 2) {
        GenBtfsc("STATUS,CARRY");
        GenIncf(counter, 1, ToF);
        GenMovfW(PassDeltaName, 1);
        GenAddwf(counter, 1, ToF);
    }
    GenEmptyLine();
}
