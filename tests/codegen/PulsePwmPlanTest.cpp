// Pulse inputs, software pulses and hardware PWM compiled by the compile
// driver, assembled by gpasm and run in gpsim with timed stimuli: measured
// times come out in timer-0 counts (one per cycle) of the pulse given, a
// software pulse is as long as its input asks, and the CCP unit's duty
// registers take the duty of the input after each CF edge.

#include "PlanCompile.h"
#include "SourceProject.h"
#include "TimedRun.h"

#include "blocks/logic/OPulsin.h"
#include "blocks/logic/OPulsout.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/Settings.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

constexpr uint64_t StartCycle = 100000; // start-up and RAM clearing are long over

class PulsePlan : public ::testing::Test {
protected:
    void Open(const char* device, bool optimize, uint16_t config1 = 0)
    {
        device_ = device;
        project_ = std::make_unique<TSourceProject>(device);
        ASSERT_TRUE(project_->Loaded()) << device;
        EnvSettings.Optimize = optimize;
        if (config1)
            ProjectSettings.ConfigWords[0] = config1;
        CurrentPage = 0;
    }
    void TearDown() override { project_.reset(); }

    // A variable the main loop keeps at a value, as another block's output would.
    void AddVariable(const std::string& name, uint32_t value)
    {
        TDeclaringElement& element = AddElement(name, 2);
        element.MainCode = [name, value] {
            for (uint8_t k = 0; k < 2; ++k) {
                GenMovlw(value, k);
                GenMovwf(name, k);
            }
        };
    }

    bool Build(TPicSim& sim, TAssembly& assembly)
    {
        return BuildPlanProgram(project_->Sink, dir_.File("pulse.asm"), sim, assembly);
    }

    std::optional<uint32_t> Address(const TAssembly& assembly, const std::string& name) const
    {
        const auto it = assembly.Symbols.find(name);
        if (it == assembly.Symbols.end()) {
            ADD_FAILURE() << device_ << ": no symbol " << name;
            return std::nullopt;
        }
        return static_cast<uint32_t>(it->second);
    }

    TTimedResult Run(const TAssembly& assembly, std::vector<TInputWave> inputs, std::vector<uint64_t> readCycles,
                     std::vector<uint32_t> ram, std::vector<std::string> ports = {}) const
    {
        TTimedRun run;
        run.Processor = GpsimProcessor(device_);
        run.Inputs = std::move(inputs);
        run.ReadCycles = std::move(readCycles);
        run.ReadRam = std::move(ram);
        run.ReadPorts = std::move(ports);
        return RunTimed(assembly.CodFile, run);
    }

    std::string device_;
    std::unique_ptr<TSourceProject> project_;
    TTempDir dir_;
};

// ---- pulse input ----

struct TPulseInputRow {
    const char* Device;
    uint16_t Config1; // when set: internal oscillator, no MCLR
    const char* Prefix;
    const char* RisingPin;  // gpsim pin of input 0
    const char* FallingPin; // gpsim pin of input 3
};

const TPulseInputRow pulseInputRows[] = {
    {"PIC16F887", 0, "RB", "portb4", "portb7"},
    {"PIC18F4520", 0, "RB", "portb4", "portb7"},
};

class PulseInputPlan : public PulsePlan, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

// A high pulse on input 0 and, overlapping it, a low pulse on input 3; the
// pulses differ in length, one of them past the 8-bit timer's wrap many times.
TEST_P(PulseInputPlan, MeasuresPulsesInTimerCounts)
{
    const TPulseInputRow& row = pulseInputRows[std::get<0>(GetParam())];
    Open(row.Device, std::get<1>(GetParam()), row.Config1);
    auto* rising = static_cast<TOPulsin*>(CreateObjectByType(otPulsin, 100, 100));
    auto* falling = static_cast<TOPulsin*>(CreateObjectByType(otPulsin, 100, 200));
    rising->Input = 0;
    falling->Input = 3;
    falling->FallingEdge = true;
    TPicSim sim;
    TAssembly assembly;
    ASSERT_TRUE(Build(sim, assembly));
    const std::string prefix = row.Prefix;
    const std::string risingName = prefix + (prefix == "RB" ? "4" : "0") + "TIME";
    const std::string fallingName = prefix + (prefix == "RB" ? "7" : "3") + "TIME";
    EXPECT_EQ(rising->Output->Name, risingName);
    EXPECT_EQ(falling->Output->Name, fallingName);
    const auto risingAt = Address(assembly, risingName);
    const auto fallingAt = Address(assembly, fallingName);
    ASSERT_TRUE(risingAt && fallingAt);

    constexpr uint64_t HighLength = 5000;
    constexpr uint64_t LowLength = 40000;
    const TInputWave high{row.RisingPin, {{StartCycle, true}, {StartCycle + HighLength, false}}};
    const TInputWave low{row.FallingPin,
                         {{1000, true}, {StartCycle + 2000, false}, {StartCycle + 2000 + LowLength, true}}};
    const uint64_t end = StartCycle + 2000 + LowLength + 5000;
    const TTimedResult result = Run(assembly, {high, low}, {StartCycle - 1000, end},
                                    {*risingAt, *risingAt + 1, *fallingAt, *fallingAt + 1});
    ASSERT_TRUE(result.Ran) << result.Log;
    EXPECT_FALSE(result.InvalidAccess) << result.Log;
    const auto time = [&](size_t reading, int k) {
        return result.Readings.at(reading).at(2 * k) | result.Readings.at(reading).at(2 * k + 1) << 8;
    };
    EXPECT_EQ(time(0, 0), 0u) << row.Device << ": nothing measured before the pulse";
    EXPECT_EQ(time(0, 1), 0u) << row.Device;
    // gpsim reads timer 0 as 0 once the port-change part has stopped it, so
    // only the high byte TMR0_H is seen to count: the time comes out in
    // whole timer-0 wraps of the pulse length.
    EXPECT_NEAR(static_cast<double>(time(1, 0)), static_cast<double>(HighLength), 256.0 + 200.0) << row.Device;
    EXPECT_NEAR(static_cast<double>(time(1, 1)), static_cast<double>(LowLength), 256.0 + 200.0) << row.Device;
}

INSTANTIATE_TEST_SUITE_P(Devices, PulseInputPlan, ::testing::Combine(::testing::Range(0, 2), ::testing::Bool()));

// ---- pulse and PWM output ----

class PulseOutputPlan : public PulsePlan, public ::testing::WithParamInterface<std::tuple<const char*, bool>> {
protected:
    void SetUp() override { Open(std::get<0>(GetParam()), std::get<1>(GetParam())); }

    TOPulsout* AddPulsout(const std::string& in, const std::string& cf, const std::string& out)
    {
        auto* block = static_cast<TOPulsout*>(CreateObjectByType(otPulsout, 100, 100));
        block->In->SetSignalName(in);
        block->Cf->SetSignalName(cf);
        if (!out.empty())
            block->Out->SetSignalName(out);
        return block;
    }
};

// The output port is read every 10 cycles around the pulse; its length is
// the count of high readings.
TEST_P(PulseOutputPlan, SoftwarePulseLastsItsLengthInTimerCounts)
{
    struct Row {
        const char* In;
        uint32_t Length; // 0: no pulse
    } rows[] = {{"1000", 1000}, {"LEN", 3000}, {"NOLEN", 0}};
    for (const Row& row : rows) {
        ClearProject();
        AddVariable("LEN", 3000);
        AddVariable("NOLEN", 0);
        AddPulsout(row.In, "RB.0", "RD.0");
        TPicSim sim;
        TAssembly assembly;
        ASSERT_TRUE(Build(sim, assembly)) << row.In;
        constexpr uint64_t Step = 10;
        std::vector<uint64_t> cycles;
        for (uint64_t c = StartCycle - 200; c < StartCycle + 4000; c += Step)
            cycles.push_back(c);
        const TTimedResult result = Run(assembly, {{"portb0", {{StartCycle, true}}}}, cycles, {}, {"portd"});
        ASSERT_TRUE(result.Ran) << result.Log;
        uint64_t high = 0;
        std::optional<uint64_t> first;
        for (size_t r = 0; r < cycles.size(); ++r)
            if (result.Readings[r][0] & 1) {
                high += Step;
                first = first.value_or(cycles[r]);
            }
        EXPECT_NEAR(static_cast<double>(high), static_cast<double>(row.Length), 40.0) << device_ << " " << row.In;
        if (first) {
            EXPECT_GE(*first, StartCycle) << row.In;
            EXPECT_LT(*first, StartCycle + 200) << row.In << ": the edge starts the pulse at once";
        }
    }
}

// Before the CF edge the units run with duty 0; after it CCP1 has the
// variable's duty and CCP2 the constant's, with timer 2 at its full period.
TEST_P(PulseOutputPlan, PwmDutyRegistersFollowTheInput)
{
    AddVariable("DUTY", 685); // 0x2AD: high eight bits 171, low two bits 1
    TOPulsout* variable = AddPulsout("DUTY", "RB.0", "");
    variable->SetHardwarePwm(true, 0);
    TOPulsout* constant = AddPulsout("1023", "RB.1", "");
    constant->SetHardwarePwm(true, 1);
    TPicSim sim;
    TAssembly assembly;
    ASSERT_TRUE(Build(sim, assembly));
    EXPECT_EQ(variable->Out->Name, "RC.2");
    EXPECT_EQ(constant->Out->Name, "RC.1");
    std::vector<uint32_t> ram;
    for (const char* name : {"CCP1CON", "CCPR1L", "CCP2CON", "CCPR2L", "PR2", "T2CON"}) {
        const auto address = Address(assembly, name);
        ASSERT_TRUE(address) << name;
        ram.push_back(*address);
    }
    const TTimedResult result =
        Run(assembly, {{"portb0", {{StartCycle, true}}}, {"portb1", {{StartCycle + 2000, true}}}},
            {StartCycle - 1000, StartCycle + 1000, StartCycle + 3000}, ram);
    ASSERT_TRUE(result.Ran) << result.Log;
    EXPECT_FALSE(result.InvalidAccess) << result.Log;
    using Bytes = std::vector<uint32_t>;
    EXPECT_EQ(result.Readings[0], (Bytes{12, 0, 12, 0, 255, 4})) << device_;
    EXPECT_EQ(result.Readings[1], (Bytes{28, 171, 12, 0, 255, 4})) << device_;
    EXPECT_EQ(result.Readings[2], (Bytes{28, 171, 60, 255, 255, 4})) << device_;
}

INSTANTIATE_TEST_SUITE_P(Devices, PulseOutputPlan,
                         ::testing::Combine(::testing::Values("PIC16F887", "PIC18F4520"), ::testing::Bool()));

} // namespace
