// Sleep blocks compiled by the compile driver, assembled by gpasm and run
// in gpsim: while IN is 1 the PIC executes SLEEP and the main loop stands
// still; each enabled wake-up event runs exactly one more pass; an output
// keeps its level while the PIC sleeps although its gate's input changes.

#include "PlanCompile.h"
#include "SourceProject.h"
#include "TimedRun.h"

#include "blocks/logic/OGatter.h"
#include "blocks/periph/OSleep.h"
#include "codegen/CompileDriver.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "support/FileText.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t SleepCycle = 60000; // start-up and RAM clearing are over
constexpr uint64_t EventGap = 5000;

// One wake-up pin and its levels at the events; a level that does not
// wake the PIC (a falling INT edge) must not run a pass.
struct TWakeRow {
    const char* Device;
    bool OnInt, OnChange;
    const char* WakePin;             // gpsim pin
    std::vector<bool> EventLevels;   // the pin's level from event k on
    std::vector<int> PassesPerEvent; // passes run after event k
};

// The 16F887 in gpsim never raises INTF on an RB0 edge; its INT wake-up is
// shown on the 16F877A, whose interrupt logic is the same.
const TWakeRow wakeRows[] = {
    {"PIC16F887", false, true, "portb4", {true, false, true}, {1, 1, 1}},
    {"PIC16F877A", true, false, "portb0", {true, false, true}, {1, 0, 1}},
    {"PIC16F877A", true, true, "portb0", {true, false, true}, {1, 0, 1}},
    {"PIC18F4520", true, false, "portb0", {true, false, true}, {1, 0, 1}},
    {"PIC18F4520", false, true, "portb6", {true, false, true}, {1, 1, 1}},
};

// SLP sleeps on RC.0; the gate copies RB.2 to RC.5; PASSES counts the passes.
void BuildPlan(const TWakeRow& row)
{
    CurrentPage = 0;
    auto* sleep = static_cast<TOSleep*>(CreateObjectByType(otSleep, 100, 100));
    sleep->Name = "SLP";
    sleep->WakeOnInt = row.OnInt ? 1 : 0;
    sleep->WakeOnChange = row.OnChange ? 1 : 0;
    sleep->Input->SetSignalName("RC.0");
    auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 100, 300));
    gate->Inputs[0]->SetSignalName("RB.2");
    gate->Inputs[1]->SetSignalName("RB.2");
    gate->Output->SetSignalName("RC.5");
    AddElement("PASSES").MainCode = [] { GenIncf("PASSES", 0, 1); };
    TidyProject();
}

class SleepPlan : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(SleepPlan, EachWakeUpRunsOnePassAndOutputsHoldWhileAsleep)
{
    const TWakeRow& row = wakeRows[GetParam()];
    const std::string where = std::string(row.Device) + (row.OnInt ? " INT" : "") + (row.OnChange ? " change" : "");
    TSourceProject project(row.Device);
    ASSERT_TRUE(project.Loaded()) << row.Device;
    BuildPlan(row);
    TTempDir dir;
    TPicSim sim;
    TAssembly assembly;
    ASSERT_TRUE(BuildPlanProgram(project.Sink, dir.File("sleep.asm"), sim, assembly)) << where;

    TTimedRun run;
    run.Processor = GpsimProcessor(row.Device);
    run.ReadRam = {static_cast<uint32_t>(assembly.Symbols.at("PASSES"))};
    run.ReadPorts = {"portc"};
    run.Inputs.push_back({"portc0", {{SleepCycle, true}}});
    run.Inputs.push_back({"portb2", {{1, true}, {SleepCycle + 1000, false}}});
    TInputWave wake{row.WakePin, {}};
    for (size_t k = 0; k < row.EventLevels.size(); ++k)
        wake.Changes.emplace_back(SleepCycle + (k + 2) * EventGap, row.EventLevels[k]);
    run.Inputs.push_back(wake);
    // Awake before the sleep; twice asleep; then after every event.
    run.ReadCycles = {SleepCycle - 10, SleepCycle + 500, SleepCycle + 2 * EventGap - 10};
    for (size_t k = 0; k < row.EventLevels.size(); ++k)
        run.ReadCycles.push_back(SleepCycle + (k + 3) * EventGap - 10);
    const TTimedResult result = RunTimed(assembly.CodFile, run);
    ASSERT_TRUE(result.Ran) << where << "\n" << result.Log;
    EXPECT_FALSE(result.InvalidAccess) << where << "\n" << result.Log;

    const auto passes = [&](size_t reading) { return result.Readings[reading][0]; };
    const auto rc5 = [&](size_t reading) { return (result.Readings[reading][1] >> 5) & 1; };
    EXPECT_EQ(rc5(0), 1u) << where;
    EXPECT_NE(passes(0), passes(1)) << where << ": the main loop ran until IN rose";
    EXPECT_EQ(passes(2), passes(1)) << where << ": asleep";
    EXPECT_EQ(rc5(2), 1u) << where << ": the output keeps its level while RB.2 has fallen";
    for (size_t k = 0; k < row.EventLevels.size(); ++k) {
        const uint32_t before = passes(2 + k);
        EXPECT_EQ((passes(3 + k) - before) & 0xFF, static_cast<uint32_t>(row.PassesPerEvent[k]))
            << where << " event " << k;
    }
    EXPECT_EQ(rc5(3), 0u) << where << ": the pass after waking up follows RB.2";
}

INSTANTIATE_TEST_SUITE_P(Devices, SleepPlan, ::testing::Range(0, static_cast<int>(std::size(wakeRows))));
