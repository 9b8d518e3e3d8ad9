// Named byte nets into a macro, compiled by the compile driver, assembled by
// gpasm and run in gpsim: an up/down counter's output (named like the block)
// and an arithmetic result on a net the user named feed two 8-bit macro
// inputs, and an adder inside the macro reads both. What the inside computes
// on the PIC is the count of clock edges plus the outside's difference.

#include "StepPlan.h"

#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OMacro.h"
#include "blocks/logic/OMathe.h"
#include "blocks/logic/OVRZaehl.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/Settings.h"
#include "support/MacroPins.h"

#include <gtest/gtest.h>

namespace {

// Bits of the stepped input byte IN; NUM is the stepped operand outside.
constexpr int ResetBit = 0, ClockBit = 1, DownBit = 2;
constexpr uint32_t Subtrahend = 3;

// Row 0 resets the counter; then the clock rises on every odd row while NUM climbs.
std::vector<std::vector<uint32_t>> InputRows()
{
    std::vector<std::vector<uint32_t>> rows{{1u << ResetBit, 1}};
    for (uint32_t i = 1; i <= 20; ++i)
        rows.push_back({i % 2 ? 1u << ClockBit : 0u, 13 * i});
    return rows;
}

// What the adder inside holds after rows 0..steps-1: rising edges plus NUM - 3.
uint32_t Expected(size_t steps)
{
    const std::vector<std::vector<uint32_t>> rows = InputRows();
    return static_cast<uint32_t>(steps / 2) + ((rows[steps - 1][1] - Subtrahend) & 0xFF);
}

// A wire from pin a to pin b through two corners, named as drawing it does.
void Wire(TOAnschluss* a, TOAnschluss* b, int y)
{
    auto* first = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 400, y));
    auto* corner = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 400, y + 40));
    NodeConnect(first, a);
    NodeConnect(first, corner);
    NodeConnect(corner, b);
    corner->SetSignalName(a->Name);
}

TOMathe* AddMathe(uint8_t function, int y)
{
    auto* block = static_cast<TOMathe*>(CreateObjectByType(otMathe, 600, y));
    block->Function = function;
    block->DataWidth = 0;
    block->Layout();
    return block;
}

const char* const devices[] = {"PIC12F509", "PIC16F887", "PIC16F1825", "PIC18F4520"};

class MacroInputPlan : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(MacroInputPlan, NamedByteNetsReachTheInsideOnThePic)
{
    const std::string device = devices[GetParam()];
    TSourceProject project(device);
    ASSERT_TRUE(project.Loaded()) << device;
    CurrentPage = 0;
    TStepPlan plan({{"IN", 1}, {"NUM", 1}}, InputRows());

    auto* counter = static_cast<TOVRZaehl*>(CreateObjectByType(otVRZaehl, 100, 100));
    counter->SetName("TICKS");
    counter->Reset->SetSignalName("IN." + std::to_string(ResetBit));
    counter->Clock->SetSignalName("IN." + std::to_string(ClockBit));
    counter->Direction->SetSignalName("IN." + std::to_string(DownBit));
    TOMathe* outside = AddMathe(mfSubtract, 300);
    outside->A->SetSignalName("NUM");
    outside->B->SetSignalName(std::to_string(Subtrahend));
    outside->Out->SetSignalName("DIFF");

    auto* macro = static_cast<TOMacro*>(CreateObjectByType(otMacro, 800, 100));
    TOMathe* inside = nullptr;
    {
        TMacroScope scope(*macro);
        TOAnschluss* first = NewMacroInput(100, 100, pk8);
        TOAnschluss* second = NewMacroInput(100, 200, pk8);
        inside = AddMathe(mfAdd, 100);
        Wire(first, inside->A, 100);
        Wire(second, inside->B, 300);
        inside->Out->SetSignalName("SEEN");
    }
    Wire(counter->Count, macro->InPins[0], 500);
    Wire(outside->Out, macro->InPins[1], 700);
    ASSERT_TRUE(plan.Build(project, device));
    // One name on each net, outside and in.
    EXPECT_EQ(inside->A->Name, "TICKS");
    EXPECT_EQ(inside->B->Name, "DIFF");

    for (size_t steps : {size_t{1}, size_t{8}, size_t{21}}) {
        const auto pic = plan.RunOnPic(steps, {{"TICKS", 1}, {"SEEN", 2}});
        EXPECT_EQ(pic.at("TICKS"), steps / 2) << device << " steps " << steps;
        EXPECT_EQ(pic.at("SEEN"), Expected(steps)) << device << " steps " << steps;
        plan.RunInSimulation(steps);
        const uint32_t* seen = FindSignal("SEEN");
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(*seen, Expected(steps)) << "the plan's own simulation, steps " << steps;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, MacroInputPlan, ::testing::Range(0, 4));
