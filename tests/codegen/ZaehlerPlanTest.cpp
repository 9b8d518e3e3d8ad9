// Counters compiled by the compile driver, assembled by gpasm and run in
// gpsim with stepped clock and reset inputs: counts and outputs follow the
// counters' own simulation, through reset pulses, an inverted clock and reset,
// inverted and open outputs, and more than 256 edges; five edges after a
// reset count 5 and 256 edges bring a count back.

#include "PlanCompile.h"
#include "SourceProject.h"
#include "TimedRun.h"

#include "blocks/logic/OZaehler.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "model/Settings.h"
#include "model/Simulation.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>

namespace {

constexpr uint64_t StartCycle = 100000; // start-up and RAM clearing are long over
constexpr uint64_t StepCycles = 500;    // several passes of the main loop

struct TCounterSpec {
    std::vector<TPlanPort> Outputs; // Q1, Q2, ...; an empty signal leaves the output open
    uint8_t OutputCount;
    bool InvertClock;
    bool InvertReset;
    int InvertedOutput; // index into Outputs, or -1
};

struct TDeviceRow {
    const char* Device;
    TPlanPort Reset, Clock, SecondReset;
    TCounterSpec Counters[2];
    uint16_t Config1 = 0; // when set: internal oscillator, no MCLR
};

TPlanPort Open() { return {"", ""}; }

// The second counter counts falling edges; where there are pins enough it
// has a reset of its own, active low.
const TDeviceRow deviceRows[] = {
    {"PIC12F509", {"GP.3", "gpio3"}, {"GP.0", "gpio0"}, {"GP.3", "gpio3"},
     {{{{"GP.1", "gpio1"}, {"GP.2", "gpio2"}, {"GP.4", "gpio4"}, Open()}, 4, false, false, -1},
      {{{"GP.5", "gpio5"}}, 1, true, false, 0}},
     0x0FEA},
    {"PIC16F887", {"RB.0", "portb0"}, {"RB.1", "portb1"}, {"RB.2", "portb2"},
     {{{{"RD.0", "portd0"}, {"RD.1", "portd1"}, {"RD.2", "portd2"}, {"RD.3", "portd3"}, {"RD.4", "portd4"},
        {"RD.5", "portd5"}, {"RD.6", "portd6"}, {"RD.7", "portd7"}}, 8, false, false, -1},
      {{{"RC.0", "portc0"}, {"RC.1", "portc1"}, Open()}, 3, true, true, 1}}},
    {"PIC16F1825", {"RA.0", "porta0"}, {"RA.1", "porta1"}, {"RA.2", "porta2"},
     {{{{"RC.0", "portc0"}, {"RC.1", "portc1"}, {"RC.2", "portc2"}, {"RC.3", "portc3"}, Open(), Open()}, 6, false,
       false, -1},
      {{{"RC.4", "portc4"}, {"RC.5", "portc5"}, Open()}, 3, true, true, 1}},
     0x3FA4},
    {"PIC18F4520", {"RB.0", "portb0"}, {"RB.1", "portb1"}, {"RB.2", "portb2"},
     {{{{"RD.0", "portd0"}, {"RD.1", "portd1"}, {"RD.2", "portd2"}, {"RD.3", "portd3"}, {"RD.4", "portd4"},
        {"RD.5", "portd5"}, {"RD.6", "portd6"}, {"RD.7", "portd7"}}, 8, false, false, -1},
      {{{"RC.0", "portc0"}, {"RC.1", "portc1"}, Open()}, 3, true, true, 1}}},
};

// Levels of the three inputs during one step.
struct TStep {
    bool Reset, Clock, SecondReset;
    bool Read; // the counts and outputs are compared at the end of the step
};

constexpr int WrapPeriods = 260;
// The step read after the fifth clock period that follows a reset.
constexpr size_t FiveEdgesStep = 2 + 2 * 5 - 1;

// A reset and five clock periods, random clock and reset pulses, then 260
// clock periods without a reset, in which both counts pass 255; the last
// readings come after the wrap.
std::vector<TStep> Steps()
{
    std::mt19937 random(7);
    std::bernoulli_distribution toggle(0.7), reset(0.1), secondReset(0.15);
    std::vector<TStep> steps = {{true, false, false, false}, {false, false, true, false}};
    for (int period = 0; period < 5; ++period) {
        steps.push_back({false, true, true, false});
        steps.push_back({false, false, true, steps.size() == FiveEdgesStep});
    }
    bool clock = false;
    for (int i = 0; i < 80; ++i) {
        if (toggle(random))
            clock = !clock;
        steps.push_back({reset(random), clock, !secondReset(random), true});
    }
    for (int period = 0; period < WrapPeriods; ++period) {
        const bool read = period % 40 == 0 || period >= 250;
        steps.push_back({false, true, true, false});
        steps.push_back({false, false, true, read});
    }
    return steps;
}

class ZaehlerPlan : public ::testing::TestWithParam<std::tuple<int, bool>> {
protected:
    void SetUp() override
    {
        project_ = std::make_unique<TSourceProject>(Row().Device);
        ASSERT_TRUE(project_->Loaded()) << Row().Device;
        EnvSettings.Optimize = std::get<1>(GetParam());
        if (Row().Config1)
            ProjectSettings.ConfigWords[0] = Row().Config1;
        CurrentPage = 0;
    }
    void TearDown() override { project_.reset(); }

    const TDeviceRow& Row() const { return deviceRows[std::get<0>(GetParam())]; }

    void BuildPlan()
    {
        for (int c = 0; c < 2; ++c) {
            const TCounterSpec& spec = Row().Counters[c];
            auto* counter = static_cast<TOZaehler*>(CreateObjectByType(otZaehler, 100, 100 + 300 * c));
            counter->OutputCount = spec.OutputCount;
            counter->Layout();
            counter->Clock->Inverted = spec.InvertClock ? 1 : 0;
            counter->Reset->Inverted = spec.InvertReset ? 1 : 0;
            counter->Clock->SetSignalName(Row().Clock.Signal);
            counter->Reset->SetSignalName((c == 0 ? Row().Reset : Row().SecondReset).Signal);
            for (size_t k = 0; k < spec.Outputs.size(); ++k) {
                counter->Outputs[k]->Inverted = static_cast<int>(k) == spec.InvertedOutput ? 1 : 0;
                if (!spec.Outputs[k].Signal.empty())
                    counter->Outputs[k]->SetSignalName(spec.Outputs[k].Signal);
            }
            counters_.push_back(counter);
        }
        TidyProject();
    }

    // Both resets on one pin (the baseline row) follow the first reset's level.
    bool SecondResetLevel(const TStep& step) const
    {
        return Row().SecondReset.Pin == Row().Reset.Pin ? step.Reset : step.SecondReset;
    }

    std::vector<TOZaehler*> counters_;
    std::unique_ptr<TSourceProject> project_;
    TTempDir dir_;
};

} // namespace

TEST_P(ZaehlerPlan, CountsAndOutputsFollowTheSimulation)
{
    BuildPlan();
    const std::string source = CompilePlanSource(dir_.File("counter.asm"));
    for (const auto& m : project_->Sink.Messages)
        ADD_FAILURE() << m.Heading << ": " << m.Text;
    ASSERT_FALSE(source.empty());
    for (int c = 0; c < 2; ++c)
        for (size_t k = 0; k < Row().Counters[c].Outputs.size(); ++k)
            EXPECT_EQ(source.find(counters_[c]->Name + "_CR_" + std::to_string(k)) == std::string::npos,
                      Row().Counters[c].Outputs[k].Signal.empty())
                << "copy code of " << counters_[c]->Name << " Q" << k + 1 << " only when connected";
    TPicSim sim;
    const TAssembly assembly = sim.Assemble(source);
    ASSERT_TRUE(assembly.Ok) << assembly.Errors;

    const std::vector<TStep> steps = Steps();
    TTimedRun run;
    run.Processor = GpsimProcessor(Row().Device);
    run.BreakOnInvalidAccess = std::string(Row().Device) != "PIC16F1825";
    TInputWave reset{Row().Reset.Pin, {}}, clock{Row().Clock.Pin, {}}, secondReset{Row().SecondReset.Pin, {}};
    for (size_t i = 0; i < steps.size(); ++i) {
        const uint64_t cycle = StartCycle + i * StepCycles;
        reset.Changes.push_back({cycle, steps[i].Reset});
        clock.Changes.push_back({cycle, steps[i].Clock});
        secondReset.Changes.push_back({cycle, SecondResetLevel(steps[i])});
        if (steps[i].Read)
            run.ReadCycles.push_back(cycle + StepCycles - 50);
    }
    run.Inputs = {reset, clock};
    if (Row().SecondReset.Pin != Row().Reset.Pin)
        run.Inputs.push_back(secondReset);
    for (TOZaehler* counter : counters_)
        run.ReadRam.push_back(static_cast<uint32_t>(assembly.Symbols.at(counter->Name)));
    std::vector<std::string> ports;
    for (const TCounterSpec& spec : Row().Counters)
        for (const TPlanPort& output : spec.Outputs)
            if (!output.Pin.empty() && std::find(ports.begin(), ports.end(), output.Port()) == ports.end())
                ports.push_back(output.Port());
    run.ReadPorts = ports;
    const TTimedResult result = RunTimed(assembly.CodFile, run);
    ASSERT_TRUE(result.Ran) << result.Log;
    EXPECT_FALSE(run.BreakOnInvalidAccess && result.InvalidAccess) << result.Log;

    // Before the first step the PIC has run with every input low: a falling
    // edge counter sees its clock active from the start.
    SimResetAll();
    SimTick();
    size_t reading = 0;
    // The first counter's count on the PIC by step, for the absolute checks.
    std::map<size_t, uint32_t> firstCount;
    for (size_t i = 0; i < steps.size(); ++i) {
        counters_[0]->Reset->SetValue(steps[i].Reset);
        counters_[1]->Reset->SetValue(SecondResetLevel(steps[i]));
        for (TOZaehler* counter : counters_)
            counter->Clock->SetValue(steps[i].Clock);
        SimTick();
        if (!steps[i].Read)
            continue;
        const std::vector<uint32_t>& values = result.Readings.at(reading++);
        firstCount[i] = values[0];
        for (size_t c = 0; c < 2; ++c) {
            const uint32_t want = *FindSignal(counters_[c]->Name);
            EXPECT_EQ(values[c], want) << Row().Device << " " << counters_[c]->Name << " count after step " << i;
            const TCounterSpec& spec = Row().Counters[c];
            for (size_t k = 0; k < spec.Outputs.size(); ++k) {
                if (spec.Outputs[k].Pin.empty())
                    continue;
                const size_t port = 2 + (std::find(ports.begin(), ports.end(), spec.Outputs[k].Port()) - ports.begin());
                const uint32_t level = (values[port] >> spec.Outputs[k].Bit()) & 1;
                EXPECT_EQ(level, counters_[c]->Outputs[k]->Value)
                    << Row().Device << " " << counters_[c]->Name << " Q" << k + 1 << " after step " << i;
                if (c == 0 && i == FiveEdgesStep && k < 3) {
                    EXPECT_EQ(level, k == 1 ? 0u : 1u) << Row().Device << " Q" << k + 1 << " after five edges";
                }
            }
        }
    }
    EXPECT_EQ(reading, result.Readings.size());

    // Five rising edges after a reset count 5, given out on Q1..Q3 as 1, 0, 1.
    EXPECT_EQ(firstCount.at(FiveEdgesStep), 5u) << Row().Device;
    // 256 more edges bring a count back to where it was.
    const size_t wrapStart = steps.size() - 2 * WrapPeriods;
    EXPECT_EQ(firstCount.at(wrapStart + 1 + 2 * 256), firstCount.at(wrapStart + 1)) << Row().Device;
    EXPECT_NE(firstCount.at(wrapStart + 1 + 2 * 250), firstCount.at(wrapStart + 1)) << Row().Device;
}

INSTANTIATE_TEST_SUITE_P(Devices, ZaehlerPlan, ::testing::Combine(::testing::Range(0, 4), ::testing::Bool()));
