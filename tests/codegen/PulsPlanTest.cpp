// Mono-flops and delays compiled by the compile driver, assembled by gpasm
// and run in gpsim with a timed input: the outputs follow the elements' own
// simulation, and pulse lengths and delays come out in the ticks the
// lengths ask for.

#include "PlanCompile.h"
#include "SourceProject.h"
#include "TimedRun.h"

#include "blocks/logic/OPuls.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "model/Settings.h"
#include "model/Simulation.h"
#include "model/Timing.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>

namespace {

constexpr uint64_t CyclesPerMs = 1000;  // 4 MHz
constexpr uint64_t StartCycle = 100000; // start-up and RAM clearing are long over

struct TDeviceRow {
    const char* Device;
    TPlanPort Input;
    TPlanPort Outputs[4];
    TPlanPort Jump; // a second input
    uint16_t Config1 = 0; // when set: internal oscillator, no MCLR
};

const TDeviceRow deviceRows[] = {
    {"PIC12F509", {"GP.0", "gpio0"}, {{"GP.1", "gpio1"}, {"GP.2", "gpio2"}, {"GP.4", "gpio4"}, {"GP.5", "gpio5"}},
     {"GP.3", "gpio3"}, 0x0FEA},
    {"PIC16F887", {"RB.0", "portb0"}, {{"RD.0", "portd0"}, {"RD.1", "portd1"}, {"RD.2", "portd2"}, {"RD.3", "portd3"}},
     {"RB.1", "portb1"}},
    {"PIC16F1825", {"RA.0", "porta0"}, {{"RC.0", "portc0"}, {"RC.1", "portc1"}, {"RC.2", "portc2"}, {"RC.3", "portc3"}},
     {"RA.1", "porta1"}, 0x3FA4},
    {"PIC18F4520", {"RB.0", "portb0"}, {{"RD.0", "portd0"}, {"RD.1", "portd1"}, {"RD.2", "portd2"}, {"RD.3", "portd3"}},
     {"RB.1", "portb1"}},
};

struct TPulsSpec {
    bool Delay;
    uint8_t Kind;
    bool Retrigger;
    uint16_t Length;      // ms, when no variable is named
    const char* Variable; // length variable in ticks, or nullptr
    bool InvertInput;
    bool InvertOutput;
};

// A level change of the input, at a time in ms.
struct TEdge {
    int Ms;
    bool High;
};

class PulsPlan : public ::testing::TestWithParam<std::tuple<int, bool>> {
protected:
    void SetUp() override
    {
        project_ = std::make_unique<TSourceProject>(Row().Device);
        ASSERT_TRUE(project_->Loaded()) << Row().Device;
        EnvSettings.Optimize = std::get<1>(GetParam());
        if (Row().Config1)
            ProjectSettings.ConfigWords[0] = Row().Config1;
        CurrentPage = 0;
        simRate_ = EnvSettings.SimRate;
    }
    void TearDown() override
    {
        EnvSettings.SimRate = simRate_;
        project_.reset();
    }

    const TDeviceRow& Row() const { return deviceRows[std::get<0>(GetParam())]; }

    TOPuls* AddPuls(const TPulsSpec& spec, int output)
    {
        auto* puls = static_cast<TOPuls*>(CreateObjectByType(otPuls, 100, 100 + 100 * output));
        puls->IsDelay = spec.Delay;
        puls->DelayKind = spec.Kind;
        puls->Retrigger = spec.Retrigger;
        puls->Length = spec.Length;
        if (spec.Variable) {
            puls->Mode = pmVariable;
            puls->LengthName = spec.Variable;
        }
        puls->Input->Inverted = spec.InvertInput ? 1 : 0;
        puls->Output->Inverted = spec.InvertOutput ? 1 : 0;
        puls->Input->SetSignalName(Row().Input.Signal);
        puls->Output->SetSignalName(Row().Outputs[output].Signal);
        elements_.push_back(puls);
        return puls;
    }

    // A variable the main loop keeps at a value, as another block's output would.
    void AddLengthVariable(const std::string& name, int bytes, uint32_t value)
    {
        TDeclaringElement& element = AddElement(name, bytes);
        element.MainCode = [name, bytes, value] {
            for (int k = 0; k < bytes; ++k) {
                GenMovlw(value, static_cast<uint8_t>(k));
                GenMovwf(name, static_cast<uint8_t>(k));
            }
        };
        variables_.push_back({name, value});
    }

    // Compiles and assembles the plan; false (with the failure reported) when that did not work.
    bool Build(TPicSim& sim, TAssembly& assembly)
    {
        return BuildPlanProgram(project_->Sink, dir_.File("puls.asm"), sim, assembly);
    }

    // A run that reads the output port at the given cycles.
    TTimedRun Run(std::vector<TInputWave> inputs, std::vector<uint64_t> readCycles) const
    {
        TTimedRun run;
        run.Processor = GpsimProcessor(Row().Device);
        run.BreakOnInvalidAccess = std::string(Row().Device) != "PIC16F1825";
        run.Inputs = std::move(inputs);
        run.ReadCycles = std::move(readCycles);
        run.ReadPorts.push_back(Row().Outputs[0].Port());
        return run;
    }

    // The level of output pin k in a reading.
    int Level(const TTimedResult& result, size_t reading, int k) const
    {
        return static_cast<int>((result.Readings.at(reading).at(0) >> Row().Outputs[k].Bit()) & 1);
    }

    // The simulation with a 1 ms tick over the same input, sampled at the
    // middle of every 10 ms: the levels of the output pins per sample.
    std::vector<std::vector<int>> Simulate(const std::vector<TEdge>& edges, int endMs)
    {
        EnvSettings.SimRate = 1;
        for (const auto& [name, value] : variables_) {
            uint32_t* variable = FindSignal(name);
            EXPECT_NE(variable, nullptr) << name;
            if (variable)
                *variable = value;
        }
        SimResetAll();
        std::vector<std::vector<int>> samples;
        bool level = false;
        size_t next = 0;
        for (int ms = 0; ms < endMs; ++ms) {
            if (next < edges.size() && edges[next].Ms == ms)
                level = edges[next++].High;
            for (TOPuls* puls : elements_)
                puls->Input->SetValue(level ? 1 : 0);
            SimTick();
            if (ms % 10 == 5) {
                std::vector<int> outputs;
                for (TOPuls* puls : elements_)
                    outputs.push_back(puls->Output->Value);
                samples.push_back(outputs);
            }
        }
        return samples;
    }

    std::vector<TOPuls*> elements_;
    std::vector<std::pair<std::string, uint32_t>> variables_;
    std::unique_ptr<TSourceProject> project_;
    TTempDir dir_;
    uint16_t simRate_ = 10;
};

} // namespace

// Input: a pulse shorter than the delay, a new edge during the pulses that
// stays high past their end, a short pulse and two edges close together.
TEST_P(PulsPlan, OutputsFollowTheSimulationOverATimedInput)
{
    AddPuls({false, dkOnDelay, false, 30, nullptr, false, false}, 0);
    AddPuls({false, dkOnDelay, true, 30, nullptr, false, true}, 1);
    AddPuls({true, dkOnDelay, false, 30, nullptr, false, false}, 2);
    AddPuls({true, dkOffDelay, false, 30, nullptr, true, false}, 3);
    TPicSim sim;
    TAssembly assembly;
    ASSERT_TRUE(Build(sim, assembly));

    const std::vector<TEdge> edges = {{10, true},  {20, false}, {30, true},  {100, false}, {160, true},
                                      {170, false}, {180, true}, {190, false}, {200, true},  {210, false}};
    constexpr int EndMs = 280;
    TInputWave wave{Row().Input.Pin, {}};
    for (const TEdge& edge : edges)
        wave.Changes.push_back({StartCycle + edge.Ms * CyclesPerMs, edge.High});
    std::vector<uint64_t> readings;
    for (int ms = 5; ms < EndMs; ms += 10)
        readings.push_back(StartCycle + ms * CyclesPerMs);
    const TTimedRun run = Run({wave}, readings);
    const TTimedResult result = RunTimed(assembly.CodFile, run);
    ASSERT_TRUE(result.Ran) << result.Log;
    EXPECT_FALSE(run.BreakOnInvalidAccess && result.InvalidAccess) << result.Log;

    const std::vector<std::vector<int>> want = Simulate(edges, EndMs);
    ASSERT_EQ(result.Readings.size(), want.size());
    for (size_t r = 0; r < want.size(); ++r)
        for (size_t e = 0; e < elements_.size(); ++e)
            EXPECT_EQ(Level(result, r, static_cast<int>(e)), want[r][e])
                << Row().Device << " " << elements_[e]->Name << " at " << r * 10 + 5 << " ms";
}

// Each output is read every 50 cycles around the tick its length names; the
// change must come within about one tick of it.
TEST_P(PulsPlan, LengthsComeOutInTicks)
{
    AddLengthVariable("LEN8", 1, 24);
    AddLengthVariable("LEN16", 2, 300);
    AddPuls({false, dkOnDelay, false, 5, nullptr, false, false}, 0);
    AddPuls({true, dkOnDelay, false, 5, nullptr, false, false}, 1);
    AddPuls({false, dkOnDelay, false, 0, "LEN8", false, false}, 2);
    AddPuls({true, dkOffDelay, false, 0, "LEN16", false, false}, 3);
    TPicSim sim;
    TAssembly assembly;
    ASSERT_TRUE(Build(sim, assembly));
    EXPECT_EQ(elements_[3]->LengthWide, 1);
    EXPECT_EQ(elements_[2]->CounterBytes(), 1);

    const uint64_t rise = StartCycle;
    const uint64_t fall = StartCycle + 20 * CyclesPerMs;
    struct TWatch {
        uint64_t From; // the input edge
        int64_t Ticks; // the length the element names
        int Final;     // the output level after the change
    };
    const int64_t fixedTicks = MsToLoops(5, TimerTickCycles);
    ASSERT_EQ(fixedTicks, 20);
    const TWatch watches[] = {{rise, fixedTicks, 0}, {rise, fixedTicks, 1}, {rise, 24, 0}, {fall, 300, 0}};
    const uint64_t tick = TimerTickCycles;
    constexpr uint64_t Step = 50;
    const auto windowOf = [&](const TWatch& watch) {
        return std::pair(watch.From + (watch.Ticks - 3) * tick, watch.From + (watch.Ticks + 3) * tick);
    };
    std::set<uint64_t> cycles;
    for (const TWatch& watch : watches)
        for (uint64_t c = windowOf(watch).first; c <= windowOf(watch).second; c += Step)
            cycles.insert(c);
    const TInputWave wave{Row().Input.Pin, {{rise, true}, {fall, false}}};
    const TTimedResult result = RunTimed(assembly.CodFile, Run({wave}, {cycles.begin(), cycles.end()}));
    ASSERT_TRUE(result.Ran) << result.Log;
    std::map<uint64_t, size_t> readingAt;
    for (uint64_t cycle : cycles)
        readingAt.emplace(cycle, readingAt.size());

    for (int w = 0; w < 4; ++w) {
        const TWatch& watch = watches[w];
        const auto [from, to] = windowOf(watch);
        std::optional<uint64_t> change;
        for (auto it = readingAt.lower_bound(from); it != readingAt.end() && it->first <= to; ++it) {
            const int level = Level(result, it->second, w);
            if (it->first == from) {
                EXPECT_EQ(level, watch.Final ^ 1) << Row().Device << " output " << w << " changed too early";
            }
            if (level != watch.Final)
                change.reset();
            else if (!change)
                change = it->first;
        }
        ASSERT_TRUE(change) << Row().Device << " output " << w << " never settled";
        const double ticks = static_cast<double>(*change - watch.From) / static_cast<double>(tick);
        // One tick for the phase of the tick against the edge, about one
        // pass of the main loop (every block of a pass sees the time of the
        // pass's start, and this plan's pass is near a tick long), and a
        // little for the reading step.
        EXPECT_NEAR(ticks, static_cast<double>(watch.Ticks), 2.25) << Row().Device << " output " << w;
    }
}

// The main loop may look at the counter less often than the tick changes it:
// a counter found well past the length (its low byte below the length's)
// still ends the delay and the pulse. A block ahead of them puts their
// counters at 0x200 while the second input is high.
TEST_P(PulsPlan, CounterPastTheLengthEndsAtOnce)
{
    TDeclaringElement& jumper = AddElement("JUMP");
    TOPuls* pulse = AddPuls({false, dkOnDelay, false, 100, nullptr, false, false}, 0);
    TOPuls* delay = AddPuls({true, dkOnDelay, false, 100, nullptr, false, false}, 1);
    const std::string jump = Row().Jump.Signal;
    jumper.MainCode = [pulse, delay, jump] {
        GenBtfss(PortRegisterName(jump).Operand);
        GenGoto("JUMP_SKIP");
        for (TOPuls* element : {pulse, delay}) {
            GenMovlw(0, 0);
            GenMovwf(element->Name, 0);
            GenMovlw(2, 0);
            GenMovwf(element->Name, 1);
        }
        GenLabel("JUMP_SKIP");
        CurBank = -1;
    };
    TPicSim sim;
    TAssembly assembly;
    ASSERT_TRUE(Build(sim, assembly));
    ASSERT_EQ(pulse->LengthTicks(), 0x190);

    const TInputWave input{Row().Input.Pin, {{StartCycle, true}}};
    const TInputWave jumpWave{Row().Jump.Pin, {{StartCycle + 2000, true}, {StartCycle + 2500, false}}};
    const TTimedResult result = RunTimed(assembly.CodFile, Run({input, jumpWave}, {StartCycle + 1500, StartCycle + 4000}));
    ASSERT_TRUE(result.Ran) << result.Log;
    EXPECT_EQ(Level(result, 0, 0), 1) << Row().Device << " pulse running";
    EXPECT_EQ(Level(result, 0, 1), 0) << Row().Device << " delay waiting";
    EXPECT_EQ(Level(result, 1, 0), 0) << Row().Device << " pulse ended";
    EXPECT_EQ(Level(result, 1, 1), 1) << Row().Device << " delay ended";
}

INSTANTIATE_TEST_SUITE_P(Devices, PulsPlan, ::testing::Combine(::testing::Range(0, 4), ::testing::Bool()));
