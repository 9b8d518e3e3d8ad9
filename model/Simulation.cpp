/*
 * Runs each of the simulation's passes over the top-level ObjList through one index-based walk,
 * and picks what the value window edits for a clicked element. SimTick puts CurrentPage and the
 * tick rate back after all steps. SimValueTargetOf checks the element's type, kind and name, then
 * gets the limit from SimValueMaximum.
 */
#include "model/Simulation.h"

#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"

bool SimStopRequest = false;

namespace {

// The size is read again on each round, so an element appended during the walk also gets op in the
// same pass.
template <typename Op>
void ForEachTopLevel(Op op)
{
    // By index: a step may append to the list (an element that opens a
    // window of its own), never remove from it.
    for (size_t i = 0; i < ObjList.size(); ++i)
        op(*ObjList.at(i));
}

} // namespace

void SimResetAll()
{
    ForEachTopLevel([](TOBauteil& element) { element.SimReset(); });
}

void SimTick()
{
    // Restored only after every step has run, so a change one step makes is seen by the later
    // steps of the same tick.
    const int page = CurrentPage;
    const uint16_t rate = EnvSettings.SimRate;
    ForEachTopLevel([](TOBauteil& element) { element.SimStep(); });
    CurrentPage = page;
    EnvSettings.SimRate = rate;
}

void SimClearAll()
{
    ForEachTopLevel([](TOBauteil& element) { element.ClearValue(); });
}

uint32_t SimValueMaximum(int kind, bool adConverter, int adcResolution)
{
    // Kind 0 is never limited by the converter, so an 8-bit ADC value keeps 255. A resolution
    // other than 10 or 12 falls through to the width's maximum: kind 1, ADC, resolution 8 gives
    // 65535.
    if (adConverter && kind != 0) {
        if (adcResolution == 10)
            return 1023;
        if (adcResolution == 12)
            return 4095;
    }
    switch (kind) {
    case 0: return 255;
    case 1: return 65535;
    case 2: return 16777215;
    // Kind 3 and any kind outside 0..2 end here.
    default: return 2147483647;
    }
}

bool SimValueTargetOf(TOBauteil& element, int adcResolution, TSimValueTarget& target)
{
    // The type test comes first, so the cast is only tried for these two types.
    if (element.Typ != otData && element.Typ != otPulsin)
        return false;
    auto* source = dynamic_cast<TSimValueSource*>(&element);
    if (!source || !source->SimValueTarget())
        return false;
    // A pulse input ignores SimValueKind: kind 1 and no converter limit.
    if (element.Typ == otPulsin) {
        target = {source->SimValueTarget(), 1, false, 65535};
        return true;
    }
    const int kind = source->SimValueKind();
    if (kind < 0 || kind > 3)
        return false;
    // rfind at position 0 is a case-sensitive prefix test: "ADC1" matches, "MyADC" does not.
    const bool adc = element.Name.rfind("ADC", 0) == 0;
    target = {source->SimValueTarget(), kind, adc, SimValueMaximum(kind, adc, adcResolution)};
    return true;
}
