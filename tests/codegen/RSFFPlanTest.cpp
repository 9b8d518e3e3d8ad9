// Plans of RS flip-flops compiled by the compile driver, assembled by gpasm
// and run in gpsim while their inputs step through set, hold, reset and both
// active: after every step each output equals the truth table and the
// flip-flops' own simulation.

#include "PlanCompile.h"
#include "SourceProject.h"
#include "TimedRun.h"

#include "blocks/logic/ORSFF.h"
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
    TPlanPort Inputs[2];
    TPlanPort Outputs[3];
    const char* OutputPort; // the gpsim port of the outputs
    uint16_t Config1 = 0;   // when set: internal oscillator, no MCLR
};

const TDeviceRow deviceRows[] = {
    {"PIC12F509", {{"GP.0", "gpio0"}, {"GP.1", "gpio1"}}, {{"GP.2", "gpio2"}, {"GP.4", "gpio4"}, {"GP.5", "gpio5"}},
     "gpio", 0x0FEA},
    {"PIC16F887", {{"RB.0", "portb0"}, {"RB.1", "portb1"}}, {{"RD.0", "portd0"}, {"RD.1", "portd1"}, {"RD.2", "portd2"}},
     "portd"},
    {"PIC16F1825", {{"RA.0", "porta0"}, {"RA.1", "porta1"}}, {{"RC.3", "portc3"}, {"RC.4", "portc4"}, {"RC.5", "portc5"}},
     "portc", 0x3FA4},
    {"PIC18F4520", {{"RB.0", "portb0"}, {"RB.1", "portb1"}}, {{"RD.0", "portd0"}, {"RD.1", "portd1"}, {"RD.2", "portd2"}},
     "portd"},
};

// Levels of the two input pins, step after step: idle, set, hold, both,
// reset, both again from the other side, and back to idle.
const bool inputSteps[][2] = {{0, 0}, {1, 0}, {0, 0}, {1, 1}, {0, 0}, {0, 1}, {0, 0},
                              {1, 1}, {1, 0}, {1, 1}, {0, 1}, {1, 1}, {0, 0}};
// The output pins after each step, as the truth table gives them: R dominant,
// S dominant, and S dominant with active-low S on the second input, R on the
// first and the output pin inverted.
const bool pinLevels[][3] = {{0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0},
                             {0, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}};
static_assert(std::size(pinLevels) == std::size(inputSteps));
constexpr uint64_t FirstStep = 40000; // start-up clears all RAM first
constexpr uint64_t StepCycles = 2000;

TORSFF* AddFlipFlop(uint8_t priority, int y)
{
    auto* flipFlop = static_cast<TORSFF*>(CreateObjectByType(otRSFF, 100, y));
    flipFlop->SetPriority(priority);
    return flipFlop;
}

TOAnschluss* InputNamed(TORSFF& flipFlop, const std::string& description)
{
    return flipFlop.Upper->Description == description ? flipFlop.Upper : flipFlop.Lower;
}

// R dominant and S dominant on the same two inputs, and an S-dominant one
// with active-low S on the second pin and an inverted output.
std::vector<TORSFF*> BuildPlan(const TDeviceRow& row)
{
    std::vector<TORSFF*> flipFlops = {AddFlipFlop(rpResetDominant, 100), AddFlipFlop(rpSetDominant, 300),
                                      AddFlipFlop(rpSetDominant, 500)};
    for (int k = 0; k < 2; ++k) {
        InputNamed(*flipFlops[k], "S")->SetSignalName(row.Inputs[0].Signal);
        InputNamed(*flipFlops[k], "R")->SetSignalName(row.Inputs[1].Signal);
    }
    TORSFF& inverted = *flipFlops[2];
    InputNamed(inverted, "S")->SetSignalName(row.Inputs[1].Signal);
    InputNamed(inverted, "S")->Inverted = 1;
    InputNamed(inverted, "R")->SetSignalName(row.Inputs[0].Signal);
    inverted.Output->Inverted = 1;
    for (size_t k = 0; k < flipFlops.size(); ++k)
        flipFlops[k]->Output->SetSignalName(row.Outputs[k].Signal);
    TidyProject();
    return flipFlops;
}

// The output pin levels the flip-flops' own simulation gives after each step.
std::vector<std::vector<bool>> SimulatedLevels(const TDeviceRow& row, const std::vector<TORSFF*>& flipFlops)
{
    std::vector<std::vector<bool>> levels;
    for (TORSFF* flipFlop : flipFlops)
        flipFlop->SimReset();
    for (const auto& step : inputSteps) {
        std::vector<bool> outputs;
        for (TORSFF* flipFlop : flipFlops) {
            for (TOAnschluss* input : {flipFlop->Upper, flipFlop->Lower})
                input->SetValue(input->Name == row.Inputs[0].Signal ? step[0] : step[1]);
            flipFlop->SimStep();
            outputs.push_back(flipFlop->Output->Value != 0);
        }
        levels.push_back(outputs);
    }
    return levels;
}

class RSFFPlan : public ::testing::TestWithParam<std::tuple<int, bool>> {};

} // namespace

TEST_P(RSFFPlan, OutputsFollowTheStepsLikeTheSimulation)
{
    const TDeviceRow& row = deviceRows[std::get<0>(GetParam())];
    const bool optimize = std::get<1>(GetParam());
    TSourceProject project(row.Device);
    ASSERT_TRUE(project.Loaded()) << row.Device;
    EnvSettings.Optimize = optimize;
    if (row.Config1)
        ProjectSettings.ConfigWords[0] = row.Config1;
    CurrentPage = 0;
    const std::vector<TORSFF*> flipFlops = BuildPlan(row);

    TTempDir dir;
    AsmFileName = dir.File("flipflops.asm");
    CreateSource();
    for (const auto& m : project.Sink.Messages)
        ADD_FAILURE() << m.Heading << ": " << m.Text;
    ASSERT_EQ(BuildAborted, 0);
    TPicSim sim;
    const TAssembly assembly = sim.Assemble(FileText(AsmFileName));
    ASSERT_TRUE(assembly.Ok) << assembly.Errors;

    TTimedRun run;
    run.Processor = GpsimProcessor(row.Device);
    run.BreakOnInvalidAccess = std::string(row.Device) != "PIC16F1825";
    run.ReadPorts = {row.OutputPort};
    for (int pin = 0; pin < 2; ++pin) {
        TInputWave wave{row.Inputs[pin].Pin, {}};
        for (size_t s = 0; s < std::size(inputSteps); ++s)
            wave.Changes.emplace_back(FirstStep + s * StepCycles, inputSteps[s][pin]);
        run.Inputs.push_back(wave);
    }
    for (size_t s = 0; s < std::size(inputSteps); ++s)
        run.ReadCycles.push_back(FirstStep + (s + 1) * StepCycles - 10);
    const TTimedResult result = RunTimed(assembly.CodFile, run);
    ASSERT_TRUE(result.Ran) << result.Log;
    EXPECT_FALSE(run.BreakOnInvalidAccess && result.InvalidAccess) << result.Log;

    const std::vector<std::vector<bool>> want = SimulatedLevels(row, flipFlops);
    for (size_t s = 0; s < want.size(); ++s) {
        const uint32_t port = result.Readings[s][0];
        for (size_t k = 0; k < flipFlops.size(); ++k) {
            const int bit = row.Outputs[k].Pin.back() - '0';
            EXPECT_EQ(((port >> bit) & 1) != 0, want[s][k])
                << row.Device << " optimize " << optimize << " step " << s << " flip-flop " << k;
            EXPECT_EQ(((port >> bit) & 1) != 0, pinLevels[s][k])
                << row.Device << " optimize " << optimize << " step " << s << " flip-flop " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, RSFFPlan, ::testing::Combine(::testing::Range(0, 4), ::testing::Bool()));
