// A gate's output carried by labels to gates on two other sheets, also into
// and out of a macro, compiled by the compile driver, assembled by gpasm and
// run in gpsim: the outputs on the PIC equal what the plan's own simulation
// says.

#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/logic/OGatter.h"
#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OMacro.h"
#include "blocks/logic/OSPL.h"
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
#include <sstream>

namespace {

struct TDeviceRow {
    const char* Device;
    TPlanPort Inputs[3];
    TPlanPort Outputs[2]; // on one port
    uint16_t Config1 = 0; // when set: internal oscillator, no MCLR, so every pin is I/O
};

const TDeviceRow deviceRows[] = {
    {"PIC12F509", {{"GP.0", "gpio0"}, {"GP.1", "gpio1"}, {"GP.3", "gpio3"}}, {{"GP.2", "gpio2"}, {"GP.4", "gpio4"}}, 0x0FEA},
    {"PIC16F887", {{"RB.0", "portb0"}, {"RB.1", "portb1"}, {"RB.2", "portb2"}}, {{"RD.0", "portd0"}, {"RD.1", "portd1"}}},
    {"PIC16F1825", {{"RA.0", "porta0"}, {"RA.1", "porta1"}, {"RA.2", "porta2"}}, {{"RC.3", "portc3"}, {"RC.4", "portc4"}}, 0x3FA4},
    {"PIC18F4520", {{"RB.0", "portb0"}, {"RB.1", "portb1"}, {"RB.2", "portb2"}}, {{"RD.0", "portd0"}, {"RD.1", "portd1"}}},
};

TOGatter* AddGate(uint8_t function, uint8_t inputs, int x, int y)
{
    auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, x, y));
    gate->Function = function;
    gate->InputCount = inputs;
    gate->Layout();
    return gate;
}

TOSPL* AddLabel(int x, int y)
{
    return static_cast<TOSPL*>(CreateObjectByType(otSPL, x, y));
}

void Connect(int x, int y, TOBauteil* a, TOBauteil* b)
{
    auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, x, y));
    NodeConnect(node, a);
    NodeConnect(node, b);
}

TOSPL* AddTarget(const TOSPL& source, int x, int y)
{
    TOSPL* target = AddLabel(x, y);
    target->SetRole(lrTarget);
    target->SetName(source.Name);
    return target;
}

// Page 3 (both plans): a target of source feeds an inverter to output 1.
void AddInvertedOutput(const TDeviceRow& row, const TOSPL& source)
{
    CurrentPage = 2;
    TOSPL* second = AddTarget(source, 100, 100);
    TOGatter* inverter = AddGate(gfAnd, 1, 300, 100);
    inverter->Output->Inverted = 1;
    inverter->Output->SetSignalName(row.Outputs[1].Signal);
    Connect(200, 110, second->Pin, inverter->Inputs[0]);
}

// Page 1 (both plans): an AND of inputs 0 and 1 drives a source label.
TOSPL* AddAndOfInputsToLabel(const TDeviceRow& row)
{
    CurrentPage = 0;
    TOGatter* both = AddGate(gfAnd, 2, 100, 100);
    both->Inputs[0]->SetSignalName(row.Inputs[0].Signal);
    both->Inputs[1]->SetSignalName(row.Inputs[1].Signal);
    TOSPL* source = AddLabel(300, 100);
    Connect(250, 110, both->Output, source->Pin);
    return source;
}

// Page 1: an AND of inputs 0 and 1 drives a source label. Page 2: a target
// and input 2 feed an XOR to output 0. Page 3: another target feeds an
// inverter to output 1.
void BuildSheetsPlan(const TDeviceRow& row)
{
    TOSPL* source = AddAndOfInputsToLabel(row);

    CurrentPage = 1;
    TOSPL* target = AddTarget(*source, 100, 100);
    TOGatter* exclusive = AddGate(gfXor, 2, 300, 100);
    exclusive->Inputs[1]->SetSignalName(row.Inputs[2].Signal);
    exclusive->Output->SetSignalName(row.Outputs[0].Signal);
    Connect(200, 110, target->Pin, exclusive->Inputs[0]);

    AddInvertedOutput(row, *source);
}

// The same through a macro's border both ways, with no macro pin: the AND's
// source label on page 1 has its target inside a macro, where the XOR with
// input 2 drives a source label of its own; outside, a target of that one
// on page 2 gives output 0 and another on page 3 the inverted output 1.
void BuildMacroPlan(const TDeviceRow& row)
{
    TOSPL* intoMacro = AddAndOfInputsToLabel(row);
    intoMacro->SetName("IN");

    auto* macro = static_cast<TOMacro*>(CreateObjectByType(otMacro, 100, 300));
    TOSPL* outOfMacro = nullptr;
    {
        TMacroScope scope(*macro);
        TOSPL* inner = AddTarget(*intoMacro, 100, 100);
        TOGatter* exclusive = AddGate(gfXor, 2, 300, 100);
        exclusive->Inputs[1]->SetSignalName(row.Inputs[2].Signal);
        Connect(200, 110, inner->Pin, exclusive->Inputs[0]);
        outOfMacro = AddLabel(500, 100);
        outOfMacro->SetName("OUT");
        Connect(450, 110, exclusive->Output, outOfMacro->Pin);
    }

    CurrentPage = 1;
    TOSPL* target = AddTarget(*outOfMacro, 100, 100);
    TOGatter* buffer = AddGate(gfAnd, 1, 300, 100);
    buffer->Output->SetSignalName(row.Outputs[0].Signal);
    Connect(200, 110, target->Pin, buffer->Inputs[0]);

    AddInvertedOutput(row, *outOfMacro);
}

using TPlanBuild = void (*)(const TDeviceRow&);
const TPlanBuild planBuilds[] = {BuildSheetsPlan, BuildMacroPlan};

void BuildPlan(const TDeviceRow& row, TPlanBuild build)
{
    build(row);
    CurrentPage = 0;
    TidyProject();
}

// The gates of the plan, those inside its macros included, in list order.
std::vector<TOGatter*> PlanGates()
{
    std::vector<TOGatter*> gates;
    for (const auto& element : ObjList) {
        if (auto* gate = dynamic_cast<TOGatter*>(element.get()))
            gates.push_back(gate);
        if (auto* macro = dynamic_cast<TOMacro*>(element.get()))
            for (const auto& inner : macro->Inner)
                if (auto* gate = dynamic_cast<TOGatter*>(inner.get()))
                    gates.push_back(gate);
    }
    return gates;
}

// The gates' own simulation over the list: levels of outputs 0 and 1.
std::vector<bool> SimulatedOutputs(const TDeviceRow& row, uint32_t pattern)
{
    const std::vector<TOGatter*> gates = PlanGates();
    for (TOGatter* gate : gates)
        for (int k = 0; k < gate->InputCount; ++k)
            for (int i = 0; i < 3; ++i)
                if (gate->Inputs[k]->Name == row.Inputs[i].Signal)
                    gate->Inputs[k]->SetValue((pattern >> i) & 1);
    for (const auto& element : ObjList)
        element->SimStep();
    std::vector<bool> levels;
    for (const TPlanPort& port : row.Outputs)
        for (TOGatter* gate : gates)
            if (gate->Output->Name == port.Signal)
                levels.push_back(gate->Output->Value != 0);
    return levels;
}

// The labels of the plan, those inside its macros included.
std::vector<TOSPL*> PlanLabels()
{
    std::vector<TOSPL*> labels;
    auto collect = [&labels](const TObjList& list) {
        for (const auto& element : list)
            if (auto* label = dynamic_cast<TOSPL*>(element.get()))
                labels.push_back(label);
    };
    collect(ObjList);
    for (const auto& element : ObjList)
        if (auto* macro = dynamic_cast<TOMacro*>(element.get()))
            collect(macro->Inner);
    return labels;
}

class LabelPlan : public ::testing::TestWithParam<std::tuple<int, bool, int>> {
protected:
    void TearDown() override { ClearProject(); }
};

} // namespace

TEST_P(LabelPlan, GateOutputReachesGatesOnOtherSheetsAndThroughMacros)
{
    const TDeviceRow& row = deviceRows[std::get<0>(GetParam())];
    const bool optimize = std::get<1>(GetParam());
    TSourceProject project(row.Device);
    ASSERT_TRUE(project.Loaded()) << row.Device;
    EnvSettings.Optimize = optimize;
    EnvSettings.Signale = true;
    if (row.Config1)
        ProjectSettings.ConfigWords[0] = row.Config1;
    BuildPlan(row, planBuilds[std::get<2>(GetParam())]);

    // Every target's net carries its source's name, inside a macro or not.
    const std::vector<TOSPL*> labels = PlanLabels();
    for (const TOSPL* source : labels) {
        if (!source->IsSource())
            continue;
        EXPECT_NE(source->Pin->Name, ".") << source->Name;
        int targets = 0;
        for (const TOSPL* target : labels)
            if (!target->IsSource() && target->Name == source->Name) {
                ++targets;
                ASSERT_TRUE(target->Pin->Connected) << target->Name;
                EXPECT_EQ(target->Pin->Connected->Name, source->Pin->Name) << target->Name;
            }
        EXPECT_GT(targets, 0) << source->Name;
    }

    TTempDir dir;
    AsmFileName = dir.File("labels.asm");
    CreateSource();
    for (const auto& m : project.Sink.Messages)
        ADD_FAILURE() << m.Heading << ": " << m.Text;
    ASSERT_EQ(BuildAborted, 0);

    TPicSim sim;
    const TAssembly assembly = sim.Assemble(FileText(AsmFileName));
    ASSERT_TRUE(assembly.Ok) << assembly.Errors;

    const std::string port = row.Outputs[0].Pin.substr(0, row.Outputs[0].Pin.size() - 1);
    for (uint32_t pattern : {0b000u, 0b011u, 0b111u, 0b100u, 0b001u, 0b110u}) {
        TSimRequest request;
        request.Processor = GpsimProcessor(row.Device);
        for (int i = 0; i < 3; ++i)
            request.Pins.push_back({row.Inputs[i].Pin, ((pattern >> i) & 1) != 0});
        request.MaxCycles = 40000; // start-up clears all RAM first
        request.BreakOnInvalidAccess = std::string(row.Device) != "PIC16F1825";
        request.ReadPorts.push_back(port);
        const TSimResult result = sim.Run(request);
        ASSERT_TRUE(result.Ran) << result.Log;
        EXPECT_FALSE(request.BreakOnInvalidAccess && result.InvalidAccess) << result.Log;
        const std::vector<bool> want = SimulatedOutputs(row, pattern);
        ASSERT_EQ(want.size(), 2u);
        const bool both = (pattern & 0b011) == 0b011;
        const bool exclusive = both != ((pattern & 0b100) != 0);
        // Output 1 inverts the AND on the sheets, the XOR out of the macro.
        const bool inverted = std::get<2>(GetParam()) == 0 ? both : exclusive;
        EXPECT_EQ(want[0], exclusive) << "the plan's own simulation, pattern " << pattern;
        EXPECT_EQ(want[1], !inverted) << "the plan's own simulation, pattern " << pattern;
        const uint32_t value = result.Ports.at(port);
        for (int o = 0; o < 2; ++o) {
            const int bit = row.Outputs[o].Pin.back() - '0';
            EXPECT_EQ(((value >> bit) & 1) != 0, want[o])
                << row.Device << " optimize " << optimize << " pattern " << pattern << " output " << o;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, LabelPlan,
                         ::testing::Combine(::testing::Range(0, 4), ::testing::Bool(), ::testing::Range(0, 2)));
