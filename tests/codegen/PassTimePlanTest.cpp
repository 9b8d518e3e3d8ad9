// Every block of one main-loop pass sees the same time, however many blocks
// come before it. A clock generator of 30 ms half period drives a
// non-retriggerable mono-flop of 60 ms: each rising edge comes in the pass
// in which the pulse ends, so the pulse starts again there and the output
// stays high from the first edge on. Clock generators of other periods in
// front of them make the pass several ticks long, and longer in the passes
// in which they toggle. Run in gpsim pass by pass on a time grid of one
// simulation tick per pass, on the PIC as on screen.

#include "GpsimAnswers.h"
#include "StepPlan.h"

#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OPuls.h"
#include "blocks/logic/OTimer.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"
#include "model/Timing.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

const char* const Devices[] = {"PIC16F887", "PIC16F684", "PIC18F4520", "PIC16F505", "PIC18F26K22"};
constexpr int PassMs = 10;
constexpr size_t Passes = 40;
constexpr uint16_t ClockHalfPeriodMs = 30;
constexpr uint16_t PulseMs = 60;
// Half periods of the clock generators in front, whole passes long.
constexpr uint16_t PaddingHalfPeriodsMs[] = {10, 20, 40, 50, 70, 110, 130, 170, 190, 230};

class PassTimePlan : public ::testing::TestWithParam<std::tuple<int, int>> {};

} // namespace

TEST_P(PassTimePlan, MonoflopTriggeredWhenItsPulseEndsBehindClockGenerators)
{
    const std::string device = Devices[std::get<0>(GetParam())];
    const int padding = std::get<1>(GetParam());
    TSourceProject project(device);
    ASSERT_TRUE(project.Loaded()) << device;
    EnvSettings.SimRate = PassMs;
    CurrentPage = 0;
    TStepPlan plan({{"IN", 1}}, std::vector<std::vector<uint32_t>>(Passes, {0}));
    plan.KeepTimeGrid(static_cast<int>(MsToLoops(PassMs, TimerTickCycles)));
    for (int k = 0; k < padding; ++k) {
        auto* pad = static_cast<TOTimer*>(CreateObjectByType(otTimer, 100, 100 + 60 * k));
        pad->HalfPeriod = PaddingHalfPeriodsMs[k];
        pad->Output->SetSignalName("PAD" + std::to_string(k) + ".0");
    }
    auto* clock = static_cast<TOTimer*>(CreateObjectByType(otTimer, 400, 100));
    clock->HalfPeriod = ClockHalfPeriodMs;
    auto* puls = static_cast<TOPuls*>(CreateObjectByType(otPuls, 600, 100));
    puls->Length = PulseMs;
    auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 500, 100));
    NodeConnect(node, clock->Output);
    NodeConnect(node, puls->Input);
    node->SetSignalName("CLK.0");
    puls->Output->SetSignalName("PULSE.0");
    ASSERT_TRUE(plan.Build(project, device));

    std::ostringstream script;
    script << plan.PassByPassScript(4000000) << "echo RESULTS\n";
    for (size_t pass = 0; pass <= Passes; ++pass)
        script << "run\nreg(" << Hex(plan.Address("CLK")) << ")\nreg(" << Hex(plan.Address("PULSE")) << ")\n";
    const std::vector<uint32_t> values = GpsimValues(RunGpsim(plan.Assembly().CodFile, script.str()));
    ASSERT_EQ(values.size(), 2 * (Passes + 1)) << device;

    TStepPlan::StartSimulation();
    const std::string what = device + " behind " + std::to_string(padding) + " clock generators, pass ";
    bool started = false;
    for (size_t pass = 0; pass <= Passes; ++pass) {
        if (pass > 0)
            plan.SimulateRow(pass - 1);
        const int clockLevel = static_cast<int>(values[2 * pass] & 1);
        const int pulse = static_cast<int>(values[2 * pass + 1] & 1);
        EXPECT_EQ(clockLevel, node->Value & 1) << what << pass << ": the clock, PIC and screen";
        EXPECT_EQ(pulse, puls->Output->Value & 1) << what << pass << ": the pulse, PIC and screen";
        started = started || pulse;
        if (started)
            EXPECT_EQ(pulse, 1) << what << pass << ": the pulse dropped on the PIC";
    }
    EXPECT_TRUE(started) << what;
}

INSTANTIATE_TEST_SUITE_P(Devices, PassTimePlan,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(Devices))),
                                            ::testing::Values(0, 7, 8, 9, 10)));
