/*
 * Builds a pseudo-random plan from a seed. Every choice is drawn from one mt19937, so with the
 * same standard library a seed gives the same plan. Every placeable type is placed once, plus up
 * to eleven extras, on random pages. One or two macros with inner pins and wires are added, and
 * the plan is tidied. Then some elements are renamed, references by name are set, each page is
 * wired, and the plan is tidied again. SaveComparable and DescribePlan let tests compare plans
 * after a round trip.
 */
#include "support/RandomPlan.h"

#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OMacro.h"
#include "blocks/logic/OSPL.h"
#include "blocks/logic/OPuls.h"
#include "blocks/periph/OBusData.h"
#include "blocks/periph/OEE.h"
#include "blocks/periph/OLCDText.h"
#include "blocks/periph/OUData.h"
#include "blocks/periph/OUniCopy.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/Settings.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

// The types a plan can hold outside a macro (macro pins go inside, the
// retired types are dropped on load).
std::vector<int> PlacedTypes()
{
    std::vector<int> types;
    // Relies on the type numbers running contiguously from otGatter to otUNICOPY.
    for (int type = otGatter; type <= otUNICOPY; ++type)
        if (type != otKnoten && type != otMacro && type != otMacroEingang && type != otMacroAusgang
            && type != otLegacyObject && type != otLegacyBlock)
            types.push_back(type);
    return types;
}

// Returns 0 to below - 1, so below must be at least 1.
int Pick(std::mt19937& random, int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); }

// Multiples of 10 from 50 (Pick gives 0) to 3740 (Pick gives 369).
int GridPoint(std::mt19937& random) { return 10 * (5 + Pick(random, 370)); }

TOBauteil* Place(std::mt19937& random, int type, int page)
{
    // The factory may return null, and the page is set only on a created element.
    TOBauteil* element = CreateObjectByType(type, GridPoint(random), GridPoint(random));
    if (element)
        element->Page = page;
    return element;
}

// Names a user might type, some with characters above 127.
std::string UserName(std::mt19937& random)
{
    static const char* const stems[] = {"MOTOR", "Pumpeä", "Änderung", "LAMP", "Zähler", "©X"};
    // A stem plus a number from 0 to 39, for example "LAMP17" or "Zähler3".
    return stems[Pick(random, 6)] + std::to_string(Pick(random, 40));
}

std::vector<TOBauteil*> OfType(int type)
{
    std::vector<TOBauteil*> found;
    for (const auto& element : ObjList)
        if (element->Typ == type)
            found.push_back(element.get());
    return found;
}

std::string NameOfSome(std::mt19937& random, int type, const std::string& otherwise)
{
    const std::vector<TOBauteil*> found = OfType(type);
    // Keeps the current reference when no element of that type exists.
    return found.empty() ? otherwise : found[Pick(random, static_cast<int>(found.size()))]->Name;
}

// References by name as the dialogs set them.
void ReferByName(std::mt19937& random)
{
    // The first dynamic_cast that matches decides which reference an element gets. A bus data
    // block takes an otIIBase name when its type is otIIData and an otSPIBase name otherwise.
    for (const auto& element : ObjList) {
        TOBauteil* e = element.get();
        if (auto* text = dynamic_cast<TOLCDText*>(e))
            text->DisplayName = NameOfSome(random, otLCDBase, text->DisplayName);
        else if (auto* data = dynamic_cast<TOUData*>(e))
            data->InterfaceName = NameOfSome(random, otUart, data->InterfaceName);
        else if (auto* bus = dynamic_cast<TOBusData*>(e))
            bus->Interface = NameOfSome(random, e->Typ == otIIData ? otIIBase : otSPIBase, bus->Interface);
        else if (auto* ee = dynamic_cast<TOEE*>(e))
            ee->InterfaceName = NameOfSome(random, otIIBase, ee->InterfaceName);
        else if (auto* copy = dynamic_cast<TOUniCopy*>(e))
            copy->AddEntry(NameOfSome(random, otData, "7"), NameOfSome(random, otData, "DATA1"));
        else if (auto* flop = dynamic_cast<TOPuls*>(e)) {
            flop->Mode = TOTickTimed::TimeVariable;
            flop->LengthName = NameOfSome(random, otData, flop->LengthName);
        }
        else if (e->Typ == otCall)
            e->SetName(NameOfSome(random, otTabelle, e->Name));
    }
}

std::vector<TOAnschluss*> OpenPins(int page)
{
    std::vector<TOAnschluss*> pins;
    for (const auto& element : ObjList) {
        if (element->Page != page)
            continue;
        // Pins placed directly in the list are taken whenever they are unconnected; the Visible
        // check applies only to pins that are children of a block.
        if (auto* pin = dynamic_cast<TOAnschluss*>(element.get()); pin && !pin->Connected)
            pins.push_back(pin);
        // Hidden pins (a data block's pins its function does not use) take no wire.
        for (TOBauteil* child = element->FirstChild; child; child = child->NextSibling)
            if (auto* pin = dynamic_cast<TOAnschluss*>(child); pin && !pin->Connected && pin->Visible)
                pins.push_back(pin);
    }
    return pins;
}

TOKnoten* NewNode(std::mt19937& random, int page)
{
    return static_cast<TOKnoten*>(Place(random, otKnoten, page));
}

void BuildMacro(std::mt19937& random, int page)
{
    // TMacroScope enters the macro, so the following placements land in its inner list on
    // MacroPage until scope ends.
    auto* macro = static_cast<TOMacro*>(Place(random, otMacro, page));
    TMacroScope scope(*macro);
    // One to three macro inputs, one macro output and two to five inner blocks, then up to four
    // wires inside.
    const int inputs = 1 + Pick(random, 3);
    for (int i = 0; i < inputs; ++i)
        Place(random, otMacroEingang, MacroPage);
    Place(random, otMacroAusgang, MacroPage);
    static const int inner[] = {otGatter, otRSFF, otData, otZaehler, otTimer, otVergl};
    for (int i = 0, n = 2 + Pick(random, 4); i < n; ++i)
        Place(random, inner[Pick(random, 6)], MacroPage);
    WireRandomly(random, MacroPage, 4);
}

} // namespace

void WireRandomly(std::mt19937& random, int page, int wires)
{
    // One driver at most per net: an output, or a macro input inside a macro.
    std::vector<TOAnschluss*> drivers;
    std::vector<TOAnschluss*> inputs;
    // Macro inputs count as drivers because inside a macro they feed the net like an output.
    for (TOAnschluss* pin : OpenPins(page))
        (pin->Typ == otOutput || pin->Typ == otMacroEingang ? drivers : inputs).push_back(pin);
    std::shuffle(drivers.begin(), drivers.end(), random);
    std::shuffle(inputs.begin(), inputs.end(), random);
    auto take = [](std::vector<TOAnschluss*>& from) {
        TOAnschluss* pin = from.back();
        from.pop_back();
        return pin;
    };
    // Stops once no input remains or fewer than two pins are left.
    for (int w = 0; w < wires && !inputs.empty() && drivers.size() + inputs.size() >= 2; ++w) {
        // When a driver exists, it starts the net three times in four; otherwise an input does, so
        // no net gets two drivers.
        TOAnschluss* a = !drivers.empty() && Pick(random, 4) != 0 ? take(drivers) : take(inputs);
        // If a was the last input it gets no partner; a is dropped and the loop ends.
        if (inputs.empty())
            break;
        TOAnschluss* b = take(inputs);
        // Each net runs from a to the first node, to a corner node, and on to b, with an optional
        // branch from the corner.
        TOKnoten* first = NewNode(random, page);
        TOKnoten* corner = NewNode(random, page);
        NodeConnect(first, a);
        NodeConnect(first, corner);
        NodeConnect(corner, b);
        // A branch to a third pin, now and then.
        if (!inputs.empty() && Pick(random, 3) == 0)
            NodeConnect(corner, take(inputs));
        // A value of 0 gives a user name and 1 gives a DATA name (bit pins get a ".1" suffix); 2
        // and 3 leave the net named automatically.
        const int naming = Pick(random, 4);
        if (naming == 0)
            first->SetSignalName(UserName(random));
        else if (naming == 1)
            first->SetSignalName(a->IsBit() ? "DATA" + std::to_string(Pick(random, 20)) + ".1" : "DATA10");
    }
}

void BuildRandomPlan(uint32_t seed)
{
    std::mt19937 random(seed);
    // Clearing and the new-project defaults make the plan depend on the seed alone.
    ClearProject();
    SetNewProjectDefaults();
    CurrentPage = 0;
    std::vector<int> types = PlacedTypes();
    // Adds 0 to 11 extra elements of random placeable types.
    for (int extra = 0, n = Pick(random, 12); extra < n; ++extra)
        types.push_back(PlacedTypes()[Pick(random, static_cast<int>(PlacedTypes().size()))]);
    std::shuffle(types.begin(), types.end(), random);
    for (int type : types) {
        TOBauteil* element = Place(random, type, Pick(random, RandomPlanPages));
        // Each SPL gets role 0 or 1.
        if (element && type == otSPL)
            static_cast<TOSPL*>(element)->SetRole(Pick(random, 2));
    }
    for (int m = 0, n = 1 + Pick(random, 2); m < n; ++m)
        BuildMacro(random, Pick(random, RandomPlanPages));
    RefreshLikeTheEditor();
    for (const auto& element : ObjList)
        if (element->Typ != otSPL && element->Typ != otKnoten && Pick(random, 5) == 0)
            element->SetName(UserName(random));
    ReferByName(random);
    for (int page = 0; page < RandomPlanPages; ++page)
        WireRandomly(random, page, 3 + Pick(random, 6));
    RefreshLikeTheEditor();
}

void RefreshLikeTheEditor()
{
    TidyProject();
    LayoutAllObjects();
}

std::vector<uint8_t> SaveComparable()
{
    // Blanking the date in the returned copy means two saves of the same plan differ only where
    // the plan does.
    std::vector<uint8_t> bytes = WriteProjectBytes();
    // The last-change date in header 1.
    std::memset(bytes.data() + 7 + 270, 0, 8);
    return bytes;
}

namespace {

// The list is copied first: entering a macro swaps the current list.
void Describe(std::ostringstream& out, const std::string& indent)
{
    std::vector<TOBauteil*> elements;
    for (const auto& element : ObjList)
        elements.push_back(element.get());
    for (TOBauteil* element : elements) {
        out << indent << int(element->Typ) << " '" << element->Name << "' #" << element->Number << " page "
            << element->Page << " at " << element->X << ',' << element->Y;
        // A node also lists each linked element by name and number.
        if (const TOKnoten* node = AsNode(element))
            for (int i = 0; i < node->LinkCount; ++i)
                out << " -> '" << node->Links[i]->Name << "' #" << node->Links[i]->Number;
        out << '\n';
        if (element->Typ == otMacro) {
            // Enters the macro so its inner list is described, indented four spaces deeper.
            TMacroScope scope(static_cast<TOMacro&>(*element));
            Describe(out, indent + "    ");
        }
    }
}

} // namespace

std::string DescribePlan()
{
    std::ostringstream out;
    Describe(out, "");
    return out.str();
}
