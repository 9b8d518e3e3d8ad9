/*
 * Converts timer ticks to milliseconds at the project clock and formats times for messages.
 * CheckTickTime gets the tick count from MsToLoops and compares TicksToMs of it with the time set.
 * Each refusal raises a counter that lives for the whole file and that TickTimesRefused reports.
 */
#include "model/TickTime.h"

#include "model/DFehler.h"
#include "model/ProjectHeaders.h"
#include "model/Timing.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int ZeroTicksMessage = 640;
constexpr int TickTimeOffMessage = 641;

// Only ever incremented here; nothing in this file resets it.
uint32_t refused = 0;

} // namespace

double TicksToMs(int64_t ticks)
{
    if (ProjectSettings.OscFrequency == 0)
        return 0;
    // FOSC / 4 instruction cycles per second: at 4 MHz one tick is 1 * 250 * 4000 / 4000000 = 0.25
    // ms.
    return static_cast<double>(ticks) * TimerTickCycles * 4000.0 / ProjectSettings.OscFrequency;
}

// Without the C library's formatting, which follows the user's locale.
std::string MsText(double ms)
{
    // Worked: 1.5 gives 150, so "1.5 ms"; 2.05 gives 205, fraction 5, so "2.05 ms".
    const auto hundredths = static_cast<int64_t>(std::llround(ms * 100));
    std::string text = std::to_string(hundredths / 100);
    const int64_t fraction = hundredths % 100;
    if (fraction % 10 != 0)
        text += (fraction < 10 ? ".0" : ".") + std::to_string(fraction);
    else if (fraction != 0)
        text += "." + std::to_string(fraction / 10);
    return text + " ms";
}

uint32_t TickTimesRefused() { return refused; }

bool CheckTickTime(const std::string& block, int64_t ms, int units, int64_t maxTicks)
{
    if (ProjectSettings.OscFrequency == 0)
        return true;
    // Clamping to maxTicks lets a capped time show up through the tolerance hint below.
    const int64_t ticks = std::min(MsToLoops(static_cast<double>(ms), TimerTickCycles), maxTicks);
    const double set = static_cast<double>(ms * units);
    const double made = TicksToMs(ticks) * units;
    const std::string times = MsText(set) + " -> " + MsText(made);
    if (ticks == 0) {
        ShowError(ZeroTicksMessage, mkError, block, times);
        ++refused;
        return false;
    }
    // Worked: 10 ms set and 10.25 made differ by 0.25, which is more than 0.1, so a hint.
    if (std::abs(made - set) > set * TickTimeTolerancePercent / 100)
        ShowError(TickTimeOffMessage, mkHint, block, times);
    return true;
}
