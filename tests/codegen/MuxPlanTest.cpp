// Plans with multiplexers, demultiplexers and GND/VCC sources compiled by the
// compile driver, assembled by gpasm and run in gpsim: after a stretch of
// SELECT and data steps the copied values and the gate outputs fed by the
// constants equal the elements' own simulation.

#include "StepPlan.h"

#include "blocks/logic/OGND.h"
#include "blocks/logic/OGatter.h"
#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OMux.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/Settings.h"

#include <gtest/gtest.h>

namespace {

// Layout cursor shared by every helper below; each Build*Plan resets it, so each element lands
// below the previous one.
int nextY = 100;

void AddMux(uint8_t function, uint8_t width, const std::vector<std::string>& channels, const std::string& common)
{
    // Multiplexers are spaced 400 apart, leaving room for their channel connectors.
    auto* block = static_cast<TOMux*>(CreateObjectByType(otMux, 600, nextY += 400));
    block->Function = function;
    block->DataWidth = width;
    // Count is set from the channel list before Layout, so Channels has one connector per name.
    // All blocks share SEL as their select input.
    block->Count = static_cast<uint8_t>(channels.size());
    block->Layout();
    block->Select->SetSignalName("SEL");
    block->Common->SetSignalName(common);
    for (size_t k = 0; k < channels.size(); ++k)
        block->Channels[k]->SetSignalName(channels[k]);
}

TOKnoten* Wire(TOAnschluss* from, TOAnschluss* to)
{
    // Joins two connectors through a net node instead of a signal name, which is how the GND/VCC
    // sources reach the gates.
    auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 300, nextY += 20));
    NodeConnect(node, from);
    NodeConnect(node, to);
    return node;
}

// A gate whose first input is wired to a source and whose second input
// reads bit `bit` of SEL, or a second source.
void AddPowerGate(uint8_t function, uint8_t first, int bit, uint8_t second, const std::string& out)
{
    auto* source = static_cast<TOGND*>(CreateObjectByType(otGND, 100, nextY += 100));
    source->Type = first;
    source->Layout();
    auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 500, nextY));
    gate->Function = function;
    gate->Layout();
    Wire(source->Output, gate->Inputs[0]);
    // With a bit number, the second input reads that bit of SEL and `second` is ignored; otherwise
    // it is wired to another source of type `second`.
    if (bit >= 0) {
        gate->Inputs[1]->SetSignalName("SEL." + std::to_string(bit));
    } else {
        auto* other = static_cast<TOGND*>(CreateObjectByType(otGND, 100, nextY += 100));
        other->Type = second;
        other->Layout();
        Wire(other->Output, gate->Inputs[1]);
    }
    gate->Output->SetSignalName(out);
}

// 8-bit channels with a constant, an 8-bit demultiplexer, and gates on GND and VCC.
void BuildBytePlan()
{
    // Reset so each build starts at the same coordinates.
    nextY = 100;
    // For the multiplexer, Common is the read result M8 and channel 2 is the constant 77. For the
    // demultiplexers, Common is the input that is copied out to the channels.
    AddMux(mfMultiplexer, 0, {"V0", "V1", "77", "V3"}, "M8");
    AddMux(mfDemultiplexer, 0, {"D0", "D1", "D2"}, "V1");
    AddMux(mfDemultiplexer, 0, {"C0", "C1"}, "200"); // a constant input
    // G.0 and G.1 combine two sources only, so their levels are fixed. G.2 to G.4 combine a source
    // with SEL bits 0, 1 and 2.
    AddPowerGate(gfAnd, ptVcc, -1, ptVcc, "G.0");
    AddPowerGate(gfOr, ptGnd, -1, ptGnd, "G.1");
    AddPowerGate(gfAnd, ptVcc, 0, 0, "G.2");
    AddPowerGate(gfOr, ptGnd, 1, 0, "G.3");
    AddPowerGate(gfXor, ptVcc, 2, 0, "G.4");
}

void BuildWidePlan()
{
    nextY = 100;
    AddMux(mfMultiplexer, 1, {"W0", "W1", "4660"}, "M16");
    AddMux(mfMultiplexer, 3, {"L32", "3000000000"}, "M32");
    AddMux(mfDemultiplexer, 3, {"E0", "E1"}, "L32");
    AddMux(mfDemultiplexer, 1, {"F0", "F1", "F2"}, "W1");
}

const std::vector<TStepVariable> byteInputs = {{"SEL", 1}, {"V0", 1}, {"V1", 1}, {"V3", 1}};
const std::vector<TStepVariable> wideInputs = {{"SEL", 1}, {"W0", 2}, {"W1", 2}, {"L32", 4}};

// Includes values beyond every channel count (4, 7, 255) as well as valid channel numbers.
const std::vector<uint32_t> selects = {0, 1, 2, 3, 4, 7, 255};

std::vector<std::vector<uint32_t>> ByteRows()
{
    // Column order matches byteInputs: SEL, V0, V1, V3.
    return RandomWalkRows({selects, {0, 1, 128, 255}, {0, 9, 200, 255}, {0, 3, 254}}, 30, 142);
}

std::vector<std::vector<uint32_t>> WideRows()
{
    return RandomWalkRows({selects, {0, 0x00FF, 0x0100, 0xFFFF}, {0, 0x1234, 0xFF00, 0x8001},
                           {0, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x01020304}},
                          30, 6);
}

const char* const devices[] = {"PIC12F509", "PIC16F887", "PIC16F1825", "PIC18F4520"};

// Parameters are the device index, the Optimize flag, and whether the wide plan is built.
class MuxPlan : public ::testing::TestWithParam<std::tuple<int, bool, bool>> {};

} // namespace

TEST_P(MuxPlan, CopiesAndConstantsFollowTheSimulation)
{
    const std::string device = devices[std::get<0>(GetParam())];
    const bool wide = std::get<2>(GetParam());
    TSourceProject project(device);
    ASSERT_TRUE(project.Loaded()) << device;
    EnvSettings.Optimize = std::get<1>(GetParam());
    CurrentPage = 0;
    TStepPlan plan(wide ? wideInputs : byteInputs, wide ? WideRows() : ByteRows());
    if (wide)
        BuildWidePlan();
    else
        BuildBytePlan();
    ASSERT_TRUE(plan.Build(project, device));

    // The copied results are the multiplexer commons and the demultiplexer channels. G is read as
    // one byte whose bits 0 to 4 are the five gate outputs.
    const std::vector<TStepVariable> read =
        wide ? std::vector<TStepVariable>{{"M16", 2}, {"M32", 4}, {"E0", 4}, {"E1", 4}, {"F0", 2}, {"F1", 2}, {"F2", 2}}
             : std::vector<TStepVariable>{{"M8", 1}, {"D0", 1}, {"D1", 1}, {"D2", 1}, {"C0", 1}, {"C1", 1}, {"G", 1}};
    for (size_t steps : {size_t{11}, size_t{30}}) {
        const auto pic = plan.RunOnPic(steps, read);
        // The PIC starts with cleared RAM each run; so does the simulation.
        for (const TStepVariable& variable : read)
            if (uint32_t* data = FindSignal(variable.Name))
                *data = 0;
        plan.RunInSimulation(steps);
        for (const TStepVariable& variable : read) {
            // G is checked bit by bit against each gate output's simulated level, not as one
            // signal.
            if (variable.Name == "G") {
                for (int k = 0; k < 5; ++k)
                    EXPECT_EQ(int((pic.at("G") >> k) & 1), TStepPlan::OutputLevel("G." + std::to_string(k)))
                        << device << " optimize " << EnvSettings.Optimize << " steps " << steps << " G." << k;
                continue;
            }
            const uint32_t* simulated = FindSignal(variable.Name);
            ASSERT_NE(simulated, nullptr) << variable.Name;
            EXPECT_EQ(pic.at(variable.Name), *simulated)
                << device << " optimize " << EnvSettings.Optimize << " steps " << steps << " " << variable.Name;
        }
    }
}

// Four devices times two Optimize values times two plans make sixteen instances.
INSTANTIATE_TEST_SUITE_P(Devices, MuxPlan, ::testing::Combine(::testing::Range(0, 4), ::testing::Bool(), ::testing::Bool()));
