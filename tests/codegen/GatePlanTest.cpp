// Plans of gates compiled by the compile driver, assembled by gpasm and run in
// gpsim: every output pin equals what the gates' own simulation says.

#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/logic/OGatter.h"
#include "blocks/logic/OKnoten.h"
#include "codegen/CompileDriver.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/Settings.h"
#include "support/FileText.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

namespace {

// One device under test: the pins the plan reads as inputs and the pins it drives as outputs,
// which must all lie on one port.
struct TDeviceRow {
    const char* Device;
    std::vector<TPlanPort> Inputs;
    std::vector<TPlanPort> Outputs;
    uint16_t Config1 = 0; // when set: internal oscillator, no MCLR, so every pin is I/O
};

// Each row needs at least three outputs for the first three gates; a fourth output adds the plain
// XOR.
const TDeviceRow deviceRows[] = {
    {"PIC12F509", PortPins("GP", "gpio", {0, 1, 3}), PortPins("GP", "gpio", {2, 4, 5}), 0x0FEA},
    {"PIC16F887", Join(PortPins("RB", "portb", {0, 1, 2, 3, 4, 5, 6, 7}), PortPins("RC", "portc", {0, 1, 2, 3, 4, 5, 6, 7})),
     PortPins("RD", "portd", {0, 1, 2, 3})},
    {"PIC16F1825", Join(PortPins("RA", "porta", {0, 1, 2, 3, 4, 5}), PortPins("RC", "portc", {0, 1, 2})),
     PortPins("RC", "portc", {3, 4, 5}), 0x3FA4},
    {"PIC18F4520", Join(PortPins("RB", "portb", {0, 1, 2, 3, 4, 5, 6, 7}), PortPins("RC", "portc", {0, 1, 2, 3, 4, 5, 6, 7})),
     PortPins("RD", "portd", {0, 1, 2, 3})},
};

// Layout runs only after function, input count and XorCount are set, and before the caller names
// any of the gate's pins.
TOGatter* AddGate(uint8_t function, uint8_t inputs, uint8_t xorCount, int x, int y)
{
    auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, x, y));
    gate->Function = function;
    gate->InputCount = inputs;
    gate->XorCount = xorCount;
    gate->Layout();
    return gate;
}

// The plan: a wide AND, an OR with an inverted input and output, a counting
// XOR wired through two nodes into an AND, and a plain two-input XOR.
void BuildPlan(const TDeviceRow& row)
{
    const auto& in = row.Inputs;
    // Wraps around the inputs: on the PIC12F509, with three inputs, input(3) to input(5) are the
    // same signals as input(0) to input(2).
    auto input = [&in](size_t k) { return in[k % in.size()].Signal; };

    // The AND takes every input, up to 16: sixteen on the PIC16F887, three on the PIC12F509.
    TOGatter* wide = AddGate(gfAnd, static_cast<uint8_t>(std::min<size_t>(in.size(), 16)), 1, 100, 100);
    for (int k = 0; k < wide->InputCount; ++k)
        wide->Inputs[k]->SetSignalName(input(k));
    wide->Output->SetSignalName(row.Outputs[0].Signal);

    TOGatter* any = AddGate(gfOr, 3, 1, 100, 500);
    any->Inputs[0]->SetSignalName(input(0));
    any->Inputs[1]->SetSignalName(input(1));
    any->Inputs[1]->Inverted = 1;
    any->Inputs[2]->SetSignalName(input(2));
    any->Output->Inverted = 1;
    any->Output->SetSignalName(row.Outputs[1].Signal);

    TOGatter* two = AddGate(gfXor, 3, 2, 100, 700);
    for (int k = 0; k < 3; ++k)
        two->Inputs[k]->SetSignalName(input(3 + k));
    TOGatter* chained = AddGate(gfAnd, 2, 1, 500, 700);
    // The XOR's output gets no signal name, so its level reaches the chained AND only through
    // nodes a and b.
    auto* a = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 250, 720));
    auto* b = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 250, 760));
    NodeConnect(a, two->Output);
    NodeConnect(a, b);
    NodeConnect(b, chained->Inputs[0]);
    chained->Inputs[1]->SetSignalName(input(0));
    chained->Inputs[1]->Inverted = 1;
    chained->Output->SetSignalName(row.Outputs[2].Signal);

    // Only the PIC16F887 and PIC18F4520 rows have four outputs; with their sixteen inputs,
    // input(6) and input(8) are RB6 and RC0.
    if (row.Outputs.size() > 3) {
        TOGatter* exclusive = AddGate(gfXor, 2, 1, 100, 900);
        exclusive->Inputs[0]->SetSignalName(input(6));
        exclusive->Inputs[1]->SetSignalName(input(8));
        exclusive->Output->SetSignalName(row.Outputs[3].Signal);
    }
    TidyProject();
}

// The levels the gates' own simulation gives the outputs for one input pattern.
std::vector<bool> SimulatedOutputs(const TDeviceRow& row, uint32_t pattern)
{
    // Each gate input named after input i takes bit i of the pattern; inputs fed through nodes
    // keep whatever SimStep passes them.
    for (const auto& element : ObjList) {
        auto* gate = dynamic_cast<TOGatter*>(element.get());
        if (!gate)
            continue;
        for (int k = 0; k < gate->InputCount; ++k)
            for (size_t i = 0; i < row.Inputs.size(); ++i)
                if (gate->Inputs[k]->Name == row.Inputs[i].Signal)
                    gate->Inputs[k]->SetValue((pattern >> i) & 1);
    }
    // One SimStep per object, in ObjList order.
    for (const auto& element : ObjList)
        element->SimStep();
    std::vector<bool> levels;
    // One level per output, in row.Outputs order, so want[o] pairs with Outputs[o] as long as each
    // output signal names exactly one gate's output.
    for (const TPlanPort& port : row.Outputs)
        for (const auto& element : ObjList)
            if (auto* gate = dynamic_cast<TOGatter*>(element.get()); gate && gate->Output->Name == port.Signal)
                levels.push_back(gate->Output->Value != 0);
    return levels;
}

// Parameters are the index into deviceRows and the Optimize setting.
class GatePlan : public ::testing::TestWithParam<std::tuple<int, bool>> {};

} // namespace

TEST_P(GatePlan, OutputsFollowTheTruthTableOnThePic)
{
    const TDeviceRow& row = deviceRows[std::get<0>(GetParam())];
    const bool optimize = std::get<1>(GetParam());
    TSourceProject project(row.Device);
    ASSERT_TRUE(project.Loaded()) << row.Device;
    EnvSettings.Optimize = optimize;
    if (row.Config1)
        ProjectSettings.ConfigWords[0] = row.Config1;
    CurrentPage = 0;
    BuildPlan(row);

    TTempDir dir;
    AsmFileName = dir.File("gates.asm");
    CreateSource();
    // Any message the compile reported fails the test, even if the build went on.
    for (const auto& m : project.Sink.Messages)
        ADD_FAILURE() << m.Heading << ": " << m.Text;
    ASSERT_EQ(BuildAborted, 0);
    const std::string source = FileText(AsmFileName);
    ASSERT_NE(source.find("MAIN"), std::string::npos);

    TPicSim sim;
    const TAssembly assembly = sim.Assemble(source);
    ASSERT_TRUE(assembly.Ok) << assembly.Errors;

    // The fixed seed makes the six random patterns the same on every run.
    std::mt19937 random(42);
    // Bit i of a pattern drives input i: 0b111000 sets inputs 3 to 5 high, the pins of the
    // three-input XOR.
    std::vector<uint32_t> patterns = {0, 0xFFFFFFFF, 0b111000, 0b101000, 0b011000, 0b1, 0b10};
    for (int i = 0; i < 6; ++i)
        patterns.push_back(random());
    for (uint32_t pattern : patterns) {
        TSimRequest request;
        request.Processor = GpsimProcessor(row.Device);
        for (size_t i = 0; i < row.Inputs.size(); ++i)
            request.Pins.push_back({row.Inputs[i].Pin, ((pattern >> i) & 1) != 0});
        request.MaxCycles = 40000; // start-up clears all RAM first
        // Invalid-access breaks are off for the PIC16F1825 only.
        request.BreakOnInvalidAccess = std::string(row.Device) != "PIC16F1825";
        // The port is the first output's pin name without its last character, and it is the only
        // port read, so every output of a row must sit on it.
        const std::string port = row.Outputs[0].Pin.substr(0, row.Outputs[0].Pin.size() - 1);
        request.ReadPorts.push_back(port);
        const TSimResult result = sim.Run(request);
        ASSERT_TRUE(result.Ran) << result.Log;
        EXPECT_FALSE(request.BreakOnInvalidAccess && result.InvalidAccess) << result.Log;
        const std::vector<bool> want = SimulatedOutputs(row, pattern);
        const uint32_t value = result.Ports.at(port);
        for (size_t o = 0; o < row.Outputs.size(); ++o) {
            // The bit is the pin name's last digit: a pin named RD2 reads bit 2 of the port value.
            const int bit = row.Outputs[o].Pin.back() - '0';
            EXPECT_EQ(((value >> bit) & 1) != 0, want[o])
                << row.Device << " optimize " << optimize << " pattern " << std::hex << pattern << " output "
                << row.Outputs[o].Signal;
        }
    }
}

// Four device rows, each with optimization off and on, make eight cases; the range must match the
// size of deviceRows.
INSTANTIATE_TEST_SUITE_P(Devices, GatePlan, ::testing::Combine(::testing::Range(0, 4), ::testing::Bool()));
