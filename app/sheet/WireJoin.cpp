/*
 * Walks the net an element belongs to and uses what the walk finds to decide whether a new wire
 * may join two nets and what the joined net is called. VisitNet follows node links, a pin's wire
 * and its paired pin. FactsOf collects a net's first pin, its first fixed-name pin and its kind.
 * WireMayJoin and JoinedNetName both compare these facts for the start and the end.
 */
#include "app/sheet/WireJoin.h"

#include "blocks/logic/OKnoten.h"
#include "model/DFehler.h"
#include "model/OAnschluss.h"
#include "model/WireNames.h"

#include <algorithm>
#include <vector>

void VisitNet(const TOBauteil& element, const std::function<void(const TOBauteil&)>& visit)
{
    // seen keeps a walk over looping links, such as a pin and its partner pointing at each other,
    // from running forever; null links are skipped.
    std::vector<const TOBauteil*> todo{&element}, seen;
    while (!todo.empty()) {
        const TOBauteil* e = todo.back();
        todo.pop_back();
        if (!e || std::find(seen.begin(), seen.end(), e) != seen.end())
            continue;
        seen.push_back(e);
        visit(*e);
        if (const auto* node = dynamic_cast<const TOKnoten*>(e)) {
            // Only the first LinkCount entries of Links are followed.
            todo.insert(todo.end(), node->Links.begin(), node->Links.begin() + node->LinkCount);
        } else if (const auto* pin = dynamic_cast<const TOAnschluss*>(e)) {
            todo.push_back(pin->Connected);
            todo.push_back(pin->Paired);
        }
    }
}

namespace {

// What the net of an element brings to a join: a pin (its kind is the net's)
// and a pin whose name is fixed by its block.
struct TNetFacts {
    const TOAnschluss* Pin = nullptr;
    const TOAnschluss* Fixed = nullptr;
    bool Bit = false;
};

TNetFacts FactsOf(const TOBauteil& element)
{
    TNetFacts facts;
    VisitNet(element, [&facts](const TOBauteil& e) {
        if (const auto* pin = dynamic_cast<const TOAnschluss*>(&e)) {
            // Pin keeps the first pin the walk reaches, and Fixed keeps the first pin whose
            // Changeable is false.
            facts.Pin = facts.Pin ? facts.Pin : pin;
            if (!pin->Changeable && !facts.Fixed)
                facts.Fixed = pin;
        }
    });
    // A net without any pin takes its kind from the element's own name.
    facts.Bit = facts.Pin ? facts.Pin->IsBit() : IsBitName(element.Name);
    return facts;
}

bool IsUnnamed(const std::string& name) { return name.empty() || name == "." || IsAutoWireName(name); }

} // namespace

bool WireMayJoin(const TOBauteil& start, const TOBauteil* end)
{
    if (!end)
        return true;
    const TNetFacts from = FactsOf(start), to = FactsOf(*end);
    if (from.Bit != to.Bit) {
        const TOAnschluss* pin = from.Pin ? from.Pin : to.Pin;
        // The error names the owner of the pin when there is one, otherwise the start element.
        const TOBauteil* owner = pin && pin->Owner ? pin->Owner : &start;
        ShowError(1, mkError, owner->Name, pin ? pin->Description : "");
        return false;
    }
    if (from.Fixed && to.Fixed && from.Fixed->Name != to.Fixed->Name) {
        ShowError(81, mkHint, to.Fixed->Name, from.Fixed->Name);
        return false;
    }
    return true;
}

std::string JoinedNetName(const TOBauteil& start, const TOBauteil* end)
{
    if (!end)
        return start.Name;
    const TNetFacts from = FactsOf(start), to = FactsOf(*end);
    if (to.Fixed)
        return to.Fixed->Name;
    if (from.Fixed)
        return from.Fixed->Name;
    // For example, a start named "." and an end named "A" give "A"; if both have real names, the
    // start's name is kept.
    return IsUnnamed(start.Name) && !IsUnnamed(end->Name) ? end->Name : start.Name;
}
