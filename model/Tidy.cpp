// The tidy step that runs after every change of the plan: superfluous nodes
// go, elements are renumbered, connections get their automatic names and
// target labels the names of their sources' nets.

#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OMacro.h"
#include "blocks/logic/OSPL.h"
#include "model/ElementTypes.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"
#include "model/WireNames.h"
#include "model/WireNets.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// The macros of the current list, unless a macro's inside is itself the
// current list. Found once per tidy step: every further walk of a big list
// costs a cache miss per element.
std::vector<TOMacro*> MacrosToTidy()
{
    std::vector<TOMacro*> macros;
    if (InMacro)
        return macros;
    for (size_t i = 0; i < ObjList.size(); ++i)
        if (ObjList.TypeAt(i) == otMacro)
            macros.push_back(static_cast<TOMacro*>(ObjList.at(i)));
    return macros;
}

// Runs work inside each of the macros.
void ForEachMacro(const std::vector<TOMacro*>& macros, const std::function<void()>& work)
{
    for (TOMacro* macro : macros) {
        TMacroScope scope(*macro);
        work();
    }
}

// By the list's type bytes: the tidy step asks this of every element several times.
TOKnoten* NodeAt(size_t i) { return ObjList.TypeAt(i) == otKnoten ? static_cast<TOKnoten*>(ObjList.at(i)) : nullptr; }

bool SameY(const TOBauteil& a, const TOBauteil& b, const TOBauteil& c) { return a.Y == b.Y && b.Y == c.Y; }

// A node whose two links lie on one line with it adds no corner.
bool IsStraight(const TOKnoten& node, TOBauteil& a, TOBauteil& b)
{
    const bool aNode = a.Typ == otKnoten;
    const bool bNode = b.Typ == otKnoten;
    if (aNode && bNode)
        return (a.X == node.X && b.X == node.X) || SameY(a, b, node);
    if (aNode == bNode || !IsWirePin(aNode ? &b : &a))
        return false;
    // Only horizontally: a vertical line through a pin keeps its node.
    TOBauteil& other = aNode ? a : b;
    int pinX = 0, pinY = 0;
    (aNode ? b : a).AbsolutePos(pinX, pinY);
    return node.Y == other.Y && other.Y == pinY;
}

} // namespace

bool MergeStraightNodes()
{
    for (size_t i = 0; i < ObjList.size(); ++i) {
        TOKnoten* node = NodeAt(i);
        if (!node)
            continue;
        if (node->LinkCount == 0) {
            DeleteObject(node);
            return true;
        }
        if (node->LinkCount != 2)
            continue;
        TOBauteil* a = node->Links[0];
        TOBauteil* b = node->Links[1];
        if (!IsStraight(*node, *a, *b))
            continue;
        DeleteObject(node);
        if (auto* aNode = dynamic_cast<TOKnoten*>(a))
            NodeConnect(aNode, b);
        else
            NodeConnect(static_cast<TOKnoten*>(b), a);
        i = static_cast<size_t>(-1); // from the head again
    }
    return false;
}

void TidyNodes()
{
    while (MergeStraightNodes()) {
    }
}

void RefreshDerivedNames()
{
    const std::vector<TDerivedSignalName*>& blocks = ObjList.DerivedNames();
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i]->RefreshDerivedName();
}

void ClearAutoWireNames()
{
    for (size_t i = 0; i < ObjList.size(); ++i)
        if (TOKnoten* node = NodeAt(i); node && IsAutoWireName(node->Name))
            node->SetSignalName(IsBitName(node->Name) ? "." : "");
}

void AssignAutoWireNames(uint16_t& byteNumber, uint8_t& bitNumber)
{
    for (size_t i = 0; i < ObjList.size(); ++i)
        if (TOKnoten* node = NodeAt(i); node && node->Name.empty())
            node->SetSignalName(NextByteWireName(byteNumber));
    for (size_t i = 0; i < ObjList.size(); ++i)
        if (TOKnoten* node = NodeAt(i); node && node->Name == ".")
            node->SetSignalName(NextBitWireName(byteNumber, bitNumber));
}

namespace {

// Every automatic name goes, then each net gets its name afresh, in list order.
void ClearAndAssignAutoWireNames(const std::vector<TOMacro*>& macros)
{
    ForEachMacro(macros, ClearAutoWireNames);
    ClearAutoWireNames();

    if (!EnvSettings.Signale)
        return;
    uint16_t byteNumber = 0;
    uint8_t bitNumber = 0;
    auto assign = [&] {
        StartBitsOnFreshByte(byteNumber, bitNumber);
        AssignAutoWireNames(byteNumber, bitNumber);
    };
    ForEachMacro(macros, assign);
    assign();
}

// Last, so that targets carry their source's net name over the new
// automatic names of their own nets.
void ReapplyLabelNames(const std::vector<TOMacro*>& macros)
{
    ForEachMacro(macros, ReapplyLabelSignalNames);
    ReapplyLabelSignalNames();
}

bool HasLabels()
{
    for (size_t i = 0; i < ObjList.size(); ++i)
        if (ObjList.TypeAt(i) == otSPL)
            return true;
    return false;
}

// Passes of the naming after which a plan's names stay as they are.
constexpr int MaxNamingPasses = 4;

// The names of the nodes of the macros and of the current list, in order.
std::vector<std::string> NodeNames(const std::vector<TOMacro*>& macros)
{
    std::vector<std::string> names;
    auto collect = [&names] {
        for (size_t i = 0; i < ObjList.size(); ++i)
            if (TOKnoten* node = NodeAt(i))
                names.push_back(node->Name);
    };
    ForEachMacro(macros, collect);
    collect();
    return names;
}

} // namespace

void TidyProject()
{
    TRenameBatch batch;
    TidyNodes();
    const std::vector<TOMacro*> macros = MacrosToTidy();

    ForEachMacro(macros, RefreshDerivedNames);
    RefreshDerivedNames();

    ResetTypeCounters();
    RenumberCounter = 1;
    RenumberAll(RenumberCounter);

    const bool renamed = RenameMovedAutoWires(macros, EnvSettings.Signale);
    if (!renamed)
        ClearAndAssignAutoWireNames(macros);
    ReapplyLabelNames(macros);
    if (renamed || (macros.empty() && !HasLabels()))
        return;
    // Names given across a macro's border or by a label's source (a net
    // coming in with a name that is no automatic one is not cleared, a
    // target's net takes its source's automatic name) count in the next
    // numbering: passes go on from the names the last one gave until they
    // stay, so that the next tidy step changes nothing.
    for (int pass = 1; pass < MaxNamingPasses; ++pass) {
        const std::vector<std::string> before = NodeNames(macros);
        ClearAndAssignAutoWireNames(macros);
        ReapplyLabelNames(macros);
        if (NodeNames(macros) == before)
            return;
    }
}
