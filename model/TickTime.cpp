#include "model/TickTime.h"

#include "model/DFehler.h"
#include "model/ProjectHeaders.h"
#include "model/Timing.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int ZeroTicksMessage = 640;
constexpr int TickTimeOffMessage = 641;

uint32_t refused = 0;

} // namespace

double TicksToMs(int64_t ticks)
{
    if (ProjectSettings.OscFrequency == 0)
        return 0;
    return static_cast<double>(ticks) * TimerTickCycles * 4000.0 / ProjectSettings.OscFrequency;
}

std::string MsText(double ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ms);
    std::string result = text;
    while (result.back() == '0')
        result.pop_back();
    if (result.back() == '.')
        result.pop_back();
    return result + " ms";
}

uint32_t TickTimesRefused() { return refused; }

bool CheckTickTime(const std::string& block, int64_t ms, int units)
{
    if (ProjectSettings.OscFrequency == 0)
        return true;
    const int64_t ticks = MsToLoops(static_cast<double>(ms), TimerTickCycles);
    const double set = static_cast<double>(ms * units);
    const double made = TicksToMs(ticks) * units;
    const std::string times = MsText(set) + " -> " + MsText(made);
    if (ticks == 0) {
        ShowError(ZeroTicksMessage, mkError, block, times);
        ++refused;
        return false;
    }
    if (std::abs(made - set) > set * TickTimeTolerancePercent / 100)
        ShowError(TickTimeOffMessage, mkHint, block, times);
    return true;
}
