/*
 * Gathers every net written by an output pin or by a macro input element of the current list. Each
 * input pin on an automatically named net outside that set is then reported. The counter keeps its
 * count across calls, so the result only tells whether this call added any.
 */
#include "model/UndrivenInputs.h"

#include "model/DFehler.h"
#include "model/OBauteil.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/WireNames.h"

#include <string>
#include <unordered_set>

namespace {

uint32_t undrivenReported = 0;

// The nets an output pin, or inside a macro a macro input, writes.
std::unordered_set<std::string> DrivenNets()
{
    std::unordered_set<std::string> nets;
    for (const auto& element : ObjList) {
        if (element->Typ == otMacroEingang)
            nets.insert(element->Name);
        ForEachPin(*element, [&](const TOAnschluss& pin) {
            if (pin.Typ == otOutput)
                nets.insert(pin.Name);
        });
    }
    return nets;
}

} // namespace

bool CheckInputsDriven()
{
    const uint32_t before = undrivenReported;
    const std::unordered_set<std::string> driven = DrivenNets();
    for (const auto& element : ObjList)
        ForEachPin(*element, [&](const TOAnschluss& pin) {
            // Inputs on nets with user-given names are never checked, only those with automatic
            // names.
            if (pin.Typ != otInput || !IsAutoWireName(pin.Name) || driven.contains(pin.Name))
                return;
            ++undrivenReported;
            // With a description, the text is the description, a blank and the net's name; without
            // one, just the net's name.
            const std::string input = pin.Description.empty() ? pin.Name : pin.Description + " " + pin.Name;
            ShowError(18, mkError, element->Name, input);
        });
    // Compared with the count taken at entry, so reports from earlier builds do not count.
    return undrivenReported == before;
}

uint32_t UndrivenInputsReported() { return undrivenReported; }
