/*
 * Base of timed blocks. It asks for the timer interrupt and pass-time counting, and declares a
 * tick counter under the block's name. It emits the code that adds each pass's ticks to that
 * counter and loads the time byte by byte, as a literal or from the time variable. The simulation
 * counts milliseconds instead, converting the variable's ticks.
 */
#include "blocks/logic/OTickTimed.h"

#include "blocks/logic/BlockCode.h"
#include "codegen/GEN.h"
#include "codegen/PassTime.h"
#include "model/DFehler.h"
#include "model/RamAlloc.h"
#include "model/Requirements.h"
#include "model/Settings.h"
#include "model/Timing.h"

#include <algorithm>

TOTickTimed::TOTickTimed(int x, int y) : TOBauteil(nullptr, x, y) {}

// Fixed mode always takes 2 bytes; only an 8-bit time variable in variable mode takes 1.
int TOTickTimed::CounterBytes() const { return Mode == TimeVariable && !TimeWide ? 1 : 2; }

bool TOTickTimed::FollowedNames(std::vector<std::string>& names) const
{
    names = {TimeName};
    return true;
}

void TOTickTimed::NameChanged(const std::string& oldName, const std::string& newName)
{
    // A renamed variable is followed only in variable mode.
    if (Mode == TimeVariable && TimeName == oldName)
        TimeName = newName;
}

void TOTickTimed::CollectRequirements(uint16_t&)
{
    NeedTimerInt = true;
    NeedInterrupt = true;
    NeedPassTime = true;
}

// The output's signal is declared (port direction, RAM of an automatic net),
// then the tick counter under the element's own name.
void TOTickTimed::AllocateVars()
{
    Output->AllocateVars();
    DeclareSignal(Name, CounterBytes(), false, 0);
}

void TOTickTimed::GenCountPassTime() { GenAddPassTime(Name, CounterBytes()); }

int64_t TOTickTimed::LimitedTicks(int64_t ticks, int tooLong) const
{
    if (ticks <= MaxTimerTicks)
        return ticks;
    // Reported only while PassCount is at most 1, not again in later passes.
    if (PassCount <= 1)
        ShowError(tooLong, mkError, Name, "!");
    return MaxTimerTicks;
}

void TOTickTimed::GenLoadTime(int64_t fixedTicks, uint8_t k)
{
    if (Mode == TimeFixed)
        GenMovlw(static_cast<uint32_t>(fixedTicks), k);
    else
        GenMovfW(TimeName, k);
}

void TOTickTimed::SimFindTimeVariable(int missing)
{
    timeVariable_ = nullptr;
    if (Mode != TimeVariable)
        return;
    timeVariable_ = FindSignal(TimeName);
    if (!timeVariable_)
        ShowError(missing, mkError, Name, "!");
}

// The variable holds ticks, as the generated program compares it with the
// tick counter; the simulation counts milliseconds.
bool TOTickTimed::SimTimeMs(int64_t fixedMs, int64_t& ms) const
{
    if (Mode == TimeFixed) {
        ms = fixedMs;
        return true;
    }
    if (!timeVariable_)
        return false;
    // TimeWide masks the variable to 8 or 16 bits before the ticks become milliseconds.
    ms = LoopsToMs(*timeVariable_ & (TimeWide ? 0xFFFF : 0xFF), TimerTickCycles);
    return true;
}

int32_t TOTickTimed::SimAdvanced(int32_t counter)
{
    // Clamped at INT32_MAX so a long-running counter cannot wrap negative.
    return static_cast<int32_t>(std::min<int64_t>(int64_t{counter} + EnvSettings.SimRate, INT32_MAX));
}
