// Plans with comparators, Schmitt triggers and a data block compiled by the
// compile driver, assembled by gpasm and run in gpsim: after every stretch
// of input steps the outputs equal the elements' own simulation.

#include "StepPlan.h"

#include "blocks/logic/OData.h"
#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OStrigg.h"
#include "blocks/logic/OVergl.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "codegen/GEN.h"
#include "model/Settings.h"

#include <gtest/gtest.h>

namespace {

// Vertical position for the next block; each Add call moves it 100 down so every block gets its
// own row, and each plan builder resets it to 100.
int nextY = 100;

void Output(TOAnschluss* pin, const std::string& name, bool inverted = false)
{
    // The signal name, such as CMP.3, names the bit of an output byte that the test later reads.
    pin->Inverted = inverted ? 1 : 0;
    pin->SetSignalName(name);
}

void AddCompare(uint8_t relation, uint8_t width, const std::string& a, const std::string& b, const std::string& out)
{
    // width is the DataWidth code; in this file 0 to 3 go with the 1- to 4-byte variables A8, B16,
    // A24 and A32. An empty a leaves input A unnamed so it can be wired through nodes instead.
    auto* block = static_cast<TOVergl*>(CreateObjectByType(otVergl, 600, nextY += 100));
    block->Relation = relation;
    block->DataWidth = width;
    block->Layout();
    if (!a.empty())
        block->A->SetSignalName(a);
    block->B->SetSignalName(b);
    Output(block->Out, out, relation == crNotEqual);
}

TOStrigg* AddTrigger(uint8_t resolution, const std::string& in, const std::string& setPoint,
                     const std::string& hysteresis, const std::string& q)
{
    auto* block = static_cast<TOStrigg*>(CreateObjectByType(otStrigg, 900, nextY += 100));
    block->Resolution = resolution;
    block->Layout();
    if (!in.empty())
        block->In->SetSignalName(in);
    block->SetPoint->SetSignalName(setPoint);
    block->Hysteresis->SetSignalName(hysteresis);
    Output(block->Q, q, resolution == 2);
    return block;
}

// The 16-bit data block LEVEL feeds a comparator and a trigger through one net.
void BuildComparePlan()
{
    nextY = 100;
    for (uint8_t relation = 0; relation < TOVergl::RelationCount; ++relation)
        AddCompare(relation, 0, "A8", "B8", "CMP." + std::to_string(relation));
    AddCompare(crLess, 0, "200", "A8", "CMP.6");         // constant A: SUBLW
    AddCompare(crGreaterEqual, 3, "A32", "B32", "CMP.7");
    AddCompare(crLessEqual, 2, "A24", "8388608", "CMP2.0");
    AddCompare(crNotEqual, 3, "3000000000", "A32", "CMP2.1");
    AddCompare(crGreater, 0, "5", "3", "CMP2.2");         // decided while generating

    auto* data = static_cast<TOData*>(CreateObjectByType(otData, 100, 900));
    data->SetDataType(dt16, 0);
    data->Name = "LEVEL";
    AddCompare(crGreater, 1, "", "B16", "CMP2.3");
    // Tail is the comparator just added; it must be taken before AddTrigger appends another
    // object.
    auto* compare = static_cast<TOVergl*>(ObjList.Tail());
    TOStrigg* trigger = AddTrigger(1, "", "B16", "300", "TRG.0");
    auto* a = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 300, 920));
    auto* b = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 300, 1000));
    // Path of the net: data output to a, a to b, b to the comparator's A, and b through c to the
    // trigger's input.
    NodeConnect(a, data->Output);
    NodeConnect(a, b);
    NodeConnect(b, compare->A);
    auto* c = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 300, 1100));
    NodeConnect(b, c);
    NodeConnect(c, trigger->In);
}

void BuildTriggerPlan()
{
    nextY = 100;
    AddTrigger(0, "A8", "100", "10", "TRG.1");            // folded threshold
    AddTrigger(0, "A8", "B8", "20", "TRG.2");             // SP - HY may be below zero
    AddTrigger(0, "A8", "150", "HY8", "TRG.3");           // SUBLW of a constant set point
    AddTrigger(2, "A24", "8388608", "HY32", "TRG.4");     // inverted Q
    AddTrigger(3, "A32", "B32", "HY32", "TRG.5");
    AddTrigger(3, "A32", "2147483648", "4294967040", "TRG.6"); // HY byte 0 zero, upper bytes 255
}

// Each input variable with its size in bytes; the order matches the value lists passed to
// RandomWalkRows.
const std::vector<TStepVariable> inputs = {{"A8", 1}, {"B8", 1}, {"HY8", 1}, {"A24", 3},
                                           {"A32", 4}, {"B32", 4}, {"HY32", 4}, {"LEVEL", 2}, {"B16", 2}};

std::vector<std::vector<uint32_t>> InputRows()
{
    // Each list offers values at and around the thresholds the plans use, e.g. 99, 100, 101 beside
    // the set point 100 and 8388607 to 8388609 beside the constant 8388608; 36 rows are generated,
    // enough for the longest run below.
    return RandomWalkRows({{0, 5, 89, 90, 99, 100, 101, 149, 150, 200, 255},
                           {0, 10, 19, 20, 21, 100, 200},
                           {0, 1, 20, 99, 100, 255},
                           {0, 4660, 8388607, 8388608, 8388609, 0xFFFFFF, 99, 100},
                           {0, 0x7FFFFFFF, 0x80000000, 3000000000u, 0xFFFFFFFF, 0x7FFFFF00, 0x100, 0xFF},
                           {0, 0x80000000, 0x7FFFFFFF, 0x100, 3000000000u},
                           {0, 0x10, 0x7FFFFFFF, 0xFFFFFFFF, 0x1FF},
                           {0, 700, 999, 1000, 1001, 0xFF00, 0xFFFF},
                           {1000, 0, 200, 0xFFFF}},
                          36, 2024);
}

const char* const devices[] = {"PIC12F509", "PIC16F887", "PIC16F1825", "PIC18F4520"};

// Parameters: index into devices, the Optimize flag, and whether the trigger plan (true) or the
// compare plan (false) is built.
class CompareTriggerPlan : public ::testing::TestWithParam<std::tuple<int, bool, bool>> {};

} // namespace

TEST_P(CompareTriggerPlan, OutputsFollowTheSimulation)
{
    const std::string device = devices[std::get<0>(GetParam())];
    const bool triggers = std::get<2>(GetParam());
    TSourceProject project(device);
    ASSERT_TRUE(project.Loaded()) << device;
    EnvSettings.Optimize = std::get<1>(GetParam());
    CurrentPage = 0;
    TStepPlan plan(inputs, InputRows());
    if (triggers)
        BuildTriggerPlan();
    else
        BuildComparePlan();
    ASSERT_TRUE(plan.Build(project, device));

    // Each output is read as one byte; the trigger plan drives only TRG bits.
    const std::vector<std::string> outputs = triggers ? std::vector<std::string>{"TRG"}
                                                      : std::vector<std::string>{"CMP", "CMP2", "TRG"};
    std::vector<TStepVariable> read;
    for (const std::string& name : outputs)
        read.push_back({name, 1});
    // Both a partial run and the full length of the 36 input rows are checked.
    for (size_t steps : {size_t{13}, size_t{36}}) {
        const auto pic = plan.RunOnPic(steps, read);
        plan.RunInSimulation(steps);
        for (const std::string& name : outputs)
            for (int k = 0; k < 8; ++k) {
                const int level = TStepPlan::OutputLevel(name + "." + std::to_string(k));
                // A negative level skips that bit, so only bits with a level from the simulation
                // are compared with the PIC's byte.
                if (level >= 0) {
                    EXPECT_EQ(int((pic.at(name) >> k) & 1), level)
                        << device << " optimize " << EnvSettings.Optimize << " steps " << steps << " " << name
                        << "." << k;
                }
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, CompareTriggerPlan,
                         ::testing::Combine(::testing::Range(0, 4), ::testing::Bool(), ::testing::Bool()));

// The baseline port lies in every bank, so a trigger's output there selects
// none: the path through the hysteresis (a byte in bank 1) reaches the end
// with bank 1 selected (a hysteresis above the set point jumps straight to
// the set path), and the block after it must select bank 0 again to
// read its byte there.
TEST(TriggerAcrossBanks, BlockAfterTheHysteresisPathReadsItsOwnByte)
{
    const std::string device = "PIC16F505";
    TSourceProject project(device);
    ASSERT_TRUE(project.Loaded());
    EnvSettings.Optimize = true;
    CurrentPage = 0;
    const auto rows = RandomWalkRows({{0, 50, 99, 100, 150, 255}, {1, 20, 150, 200}, {0x11, 0x22, 0x5A}}, 16, 3);
    // IN8 feeds the trigger, HY8 its hysteresis, and B0S is the value AFTER must copy to OUTV.
    TStepPlan plan({{"IN8", 1}, {"HY8", 1}, {"B0S", 1}}, rows);
    // Element order sets the RAM layout checked below: OUTV and the shared bytes, then B0V and
    // INB, then fourteen fillers that push HYF past bank 0.
    AddElement("OUTV");
    for (int i = 0; i < 3; ++i) // the shared bytes
        AddElement("SHR" + std::to_string(i));
    AddElement("B0V").MainCode = [] {
        GenMovfW("B0S", 0);
        GenMovwf("B0V", 0);
    };
    AddElement("INB").MainCode = [] {
        GenMovfW("IN8", 0);
        GenMovwf("INB", 0);
    };
    for (int i = 0; i < 14; ++i) // the rest of bank 0
        AddElement("FILL" + std::to_string(i));
    AddElement("HYF").MainCode = [] {
        GenMovfW("HY8", 0);
        GenMovwf("HYF", 0);
    };
    nextY = 100;
    // The trigger reads INB and the banked HYF and writes a port bit, so its code leaves whatever
    // bank the hysteresis path selected.
    AddTrigger(0, "INB", "100", "HYF", "RC.0");
    AddElement("AFTER").MainCode = [] {
        GenMovfW("B0V", 0);
        GenMovwf("OUTV", 0);
    };
    ASSERT_TRUE(plan.Build(project, device));
    // Any message from the build counts as a failure.
    for (const auto& m : project.Sink.Messages)
        ADD_FAILURE() << m.Heading << ": " << m.Text;
    // These checks confirm the layout the test depends on; if allocation changes, they fail before
    // the run instead of letting it pass by chance.
    ASSERT_GE(plan.Address("HYF"), 0x30u) << "the hysteresis is still in bank 0";
    ASSERT_LT(plan.Address("B0V"), 0x20u);
    ASSERT_GE(plan.Address("B0V"), 0x10u) << "B0V is shared";
    ASSERT_GE(plan.Address("INB"), 0x10u) << "INB is shared";

    for (size_t steps = 2; steps <= 14; steps += 3)
        EXPECT_EQ(plan.RunOnPic(steps, {{"OUTV", 1}}).at("OUTV"), rows[steps - 1][2]) << "steps " << steps;
}
