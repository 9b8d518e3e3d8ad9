// Sleep blocks compiled by the compile driver, assembled by gpasm and run
// in gpsim: while IN is 1 the PIC executes SLEEP and the main loop stands
// still; each enabled wake-up event runs exactly one more pass; an output
// keeps its level while the PIC sleeps although its gate's input changes.
// With the watchdog on, each time-out wakes the PIC for one pass.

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

#include <optional>
#include <regex>
#include <sstream>

namespace {

constexpr uint64_t SleepCycle = 60000; // start-up and RAM clearing are over
constexpr uint64_t EventGap = 5000;

// The plan's pins: SLP sleeps while In is 1; a gate copies GateIn to GateOut.
struct TSleepPins {
    TPlanPort In, GateIn, GateOut;
};

const TSleepPins PortPins{{"RC.0", "portc0"}, {"RB.2", "portb2"}, {"RC.5", "portc5"}};
// GP2 is also the timer 0 clock input, which OPTION's reset value selects.
const TSleepPins GpioPins{{"GP.4", "gpio4"}, {"GP.5", "gpio5"}, {"GP.2", "gpio2"}};
// The 16F1823 has no PORTB: its INT pin is RA2.
const TSleepPins EnhancedPins{{"RC.0", "portc0"}, {"RC.2", "portc2"}, {"RC.5", "portc5"}};

// One wake-up pin and its levels at the events; a level that does not
// wake the PIC (a falling INT edge) must not run a pass.
struct TWakeRow {
    const char* Device;
    bool OnInt, OnChange;
    const char* WakePin;             // gpsim pin
    std::vector<bool> EventLevels;   // the pin's level from event k on
    std::vector<int> PassesPerEvent; // passes run after event k
    const TSleepPins& Pins = PortPins;
};

// The 16F887 in gpsim never raises INTF on an RB0 edge; its INT wake-up is
// shown on the 16F877A, whose interrupt logic is the same. The 12F509 wakes
// up through a reset that leaves RAM and the output latches as they were.
const TWakeRow wakeRows[] = {
    {"PIC16F887", false, true, "portb4", {true, false, true}, {1, 1, 1}},
    {"PIC16F877A", true, false, "portb0", {true, false, true}, {1, 0, 1}},
    {"PIC16F877A", true, true, "portb0", {true, false, true}, {1, 0, 1}},
    {"PIC18F4520", true, false, "portb0", {true, false, true}, {1, 0, 1}},
    {"PIC18F4520", false, true, "portb6", {true, false, true}, {1, 1, 1}},
    {"PIC12F509", false, true, "gpio0", {true, false, true}, {1, 1, 1}, GpioPins},
    {"PIC12F509", false, true, "gpio1", {true, false}, {1, 1}, GpioPins},
    {"PIC16F1823", true, false, "porta2", {true, false, true}, {1, 0, 1}, EnhancedPins},
};

// PASSES counts the passes.
void BuildPlan(bool onInt, bool onChange, const TSleepPins& pins)
{
    CurrentPage = 0;
    auto* sleep = static_cast<TOSleep*>(CreateObjectByType(otSleep, 100, 100));
    sleep->Name = "SLP";
    sleep->WakeOnInt = onInt ? 1 : 0;
    sleep->WakeOnChange = onChange ? 1 : 0;
    sleep->Input->SetSignalName(pins.In.Signal);
    auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 100, 300));
    gate->Inputs[0]->SetSignalName(pins.GateIn.Signal);
    gate->Inputs[1]->SetSignalName(pins.GateIn.Signal);
    gate->Output->SetSignalName(pins.GateOut.Signal);
    AddElement("PASSES").MainCode = [] { GenIncf("PASSES", 0, 1); };
    TidyProject();
}

class SleepPlan : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(SleepPlan, EachWakeUpRunsOnePassAndOutputsKeepDriving)
{
    const TWakeRow& row = wakeRows[GetParam()];
    const TSleepPins& pins = row.Pins;
    const std::string where = std::string(row.Device) + (row.OnInt ? " INT" : "") + (row.OnChange ? " change" : "") +
                              " " + row.WakePin;
    TSourceProject project(row.Device);
    ASSERT_TRUE(project.Loaded()) << row.Device;
    BuildPlan(row.OnInt, row.OnChange, pins);
    TTempDir dir;
    TPicSim sim;
    TAssembly assembly;
    ASSERT_TRUE(BuildPlanProgram(project.Sink, dir.File("sleep.asm"), sim, assembly)) << where;

    TTimedRun run;
    run.Processor = GpsimProcessor(row.Device);
    run.ReadRam = {static_cast<uint32_t>(assembly.Symbols.at("PASSES"))};
    run.ReadPorts = {pins.GateOut.Port()};
    run.Inputs.push_back({pins.In.Pin, {{SleepCycle, true}}});
    run.Inputs.push_back({pins.GateIn.Pin, {{1, true}, {SleepCycle + 1000, false}}});
    TInputWave wake{row.WakePin, {}};
    for (size_t k = 0; k < row.EventLevels.size(); ++k)
        wake.Changes.emplace_back(SleepCycle + (k + 2) * EventGap, row.EventLevels[k]);
    run.Inputs.push_back(wake);
    // Once the gate's input has fallen the output drives 0 against this.
    run.PullUps = {pins.GateOut.Pin};
    // Awake before the sleep; twice asleep; then after every event.
    run.ReadCycles = {SleepCycle - 10, SleepCycle + 500, SleepCycle + 2 * EventGap - 10};
    for (size_t k = 0; k < row.EventLevels.size(); ++k)
        run.ReadCycles.push_back(SleepCycle + (k + 3) * EventGap - 10);
    const TTimedResult result = RunTimed(assembly.CodFile, run);
    ASSERT_TRUE(result.Ran) << where << "\n" << result.Log;
    EXPECT_FALSE(result.InvalidAccess) << where << "\n" << result.Log;

    const auto passes = [&](size_t reading) { return result.Readings[reading][0]; };
    const auto output = [&](size_t reading) { return (result.Readings[reading][1] >> pins.GateOut.Bit()) & 1; };
    EXPECT_EQ(output(0), 1u) << where;
    EXPECT_NE(passes(0), passes(1)) << where << ": the main loop ran until IN rose";
    EXPECT_EQ(passes(2), passes(1)) << where << ": asleep";
    EXPECT_EQ(output(2), 1u) << where << ": the output keeps its level while the gate's input has fallen";
    for (size_t k = 0; k < row.EventLevels.size(); ++k) {
        const uint32_t before = passes(2 + k);
        EXPECT_EQ((passes(3 + k) - before) & 0xFF, static_cast<uint32_t>(row.PassesPerEvent[k]))
            << where << " event " << k;
        // The pass after the first wake-up follows the gate's input; from
        // then on the output drives its 0 through every sleep and wake-up.
        EXPECT_EQ(output(3 + k), 0u) << where << " event " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, SleepPlan, ::testing::Range(0, static_cast<int>(std::size(wakeRows))));

namespace {

// Two sleep blocks on a baseline device, whose wake-up is a reset: the PIC
// goes on behind the SLEEP it slept at, not behind the first block's. The
// main loop counts before, between and after the two blocks.
TEST(SleepTwoBlocks, BaselineWakesBehindTheBlockItSleptAt)
{
    TSourceProject project("PIC12F509");
    ASSERT_TRUE(project.Loaded());
    CurrentPage = 0;
    AddElement("BEFORE").MainCode = [] { GenIncf("BEFORE", 0, 1); };
    auto* first = static_cast<TOSleep*>(CreateObjectByType(otSleep, 100, 100));
    first->Name = "SLA";
    first->Input->SetSignalName("GP.4");
    AddElement("BETWEEN").MainCode = [] { GenIncf("BETWEEN", 0, 1); };
    auto* second = static_cast<TOSleep*>(CreateObjectByType(otSleep, 100, 200));
    second->Name = "SLB";
    second->Input->SetSignalName("GP.5");
    AddElement("AFTER").MainCode = [] { GenIncf("AFTER", 0, 1); };
    for (TOSleep* sleep : {first, second}) {
        sleep->WakeOnInt = 0;
        sleep->WakeOnChange = 1;
    }
    TidyProject();
    TTempDir dir;
    TPicSim sim;
    TAssembly assembly;
    ASSERT_TRUE(BuildPlanProgram(project.Sink, dir.File("sleep.asm"), sim, assembly));

    TTimedRun run;
    run.Processor = GpsimProcessor("PIC12F509");
    for (const char* name : {"BEFORE", "BETWEEN", "AFTER"})
        run.ReadRam.push_back(static_cast<uint32_t>(assembly.Symbols.at(name)));
    run.Inputs.push_back({"gpio4", {{1, false}}});
    run.Inputs.push_back({"gpio5", {{SleepCycle, true}}});
    run.Inputs.push_back({"gpio0", {{SleepCycle + 2 * EventGap, true}, {SleepCycle + 4 * EventGap, false}}});
    run.ReadCycles = {SleepCycle + EventGap, SleepCycle + 3 * EventGap, SleepCycle + 5 * EventGap};
    const TTimedResult result = RunTimed(assembly.CodFile, run);
    ASSERT_TRUE(result.Ran) << result.Log;
    EXPECT_FALSE(result.InvalidAccess) << result.Log;
    for (size_t k = 1; k < 3; ++k) {
        const auto& before = result.Readings[k - 1];
        const auto& after = result.Readings[k];
        // Each wake-up: the rest of the pass behind SLB, then one pass up to SLB.
        EXPECT_EQ((after[2] - before[2]) & 0xFF, 1u) << "AFTER, wake-up " << k;
        EXPECT_EQ((after[0] - before[0]) & 0xFF, 1u) << "BEFORE, wake-up " << k;
        EXPECT_EQ((after[1] - before[1]) & 0xFF, 1u) << "BETWEEN, wake-up " << k;
    }
}

// The address gpsim breaks at for the first instruction of the listing
// written as text (bytes on PIC18, as in the listing).
std::optional<uint32_t> InstructionAddress(const std::string& listing, const std::string& text)
{
    const std::regex row("^([0-9A-F]{4,6}) +[0-9A-F]{4} +\\d+\\s+" + text + "\\s*$");
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, row))
            return static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16));
    }
    return std::nullopt;
}

// The watchdog on, with the shortest period the configuration word offers
// where it has one (the 16F887's period lies in WDTCON and OPTION_REG). The
// 12F509's watchdog wakes it through a reset.
struct TWatchdogRow {
    const char* Device;
    const char* Period; // WDTPS option, or nullptr
    bool OnInt, OnChange;
    const TSleepPins& Pins = PortPins;
};

const TWatchdogRow watchdogRows[] = {
    {"PIC16F887", nullptr, false, false},
    {"PIC16F887", nullptr, false, true},
    {"PIC18F4520", "1:1", false, false},
    {"PIC18F4520", "1:1", true, false},
    {"PIC12F509", nullptr, false, true, GpioPins},
};

constexpr int WatchdogWakeUps = 4;
constexpr uint64_t WatchdogRunLimit = 20000000;
// Far longer than a pass: the PIC slept between two SLEEPs.
constexpr uint64_t SleptAtLeast = 5000;

class SleepWatchdog : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(SleepWatchdog, EachWatchdogTimeOutWakesThePicForOnePass)
{
    const TWatchdogRow& row = watchdogRows[GetParam()];
    const TSleepPins& pins = row.Pins;
    const std::string where = std::string(row.Device) + (row.OnInt ? " INT" : "") + (row.OnChange ? " change" : "");
    TSourceProject project(row.Device);
    ASSERT_TRUE(project.Loaded()) << row.Device;
    ASSERT_TRUE(project.SwitchWatchdog(true)) << where;
    if (row.Period) {
        ASSERT_TRUE(project.ChooseConfigOption("WDTPS", row.Period)) << where;
    }
    BuildPlan(row.OnInt, row.OnChange, pins);
    TTempDir dir;
    TPicSim sim;
    TAssembly assembly;
    ASSERT_TRUE(BuildPlanProgram(project.Sink, dir.File("sleep.asm"), sim, assembly)) << where;
    const std::optional<uint32_t> sleepAt = InstructionAddress(assembly.Listing, "SLEEP");
    ASSERT_TRUE(sleepAt) << where;

    // IN rises and stays high, the gate's input falls while the PIC sleeps;
    // no pin wakes it. A reading at every SLEEP; the cycle breaks end a run
    // that would sleep for ever.
    TTimedRun run;
    run.Processor = GpsimProcessor(row.Device);
    run.Inputs.push_back({pins.In.Pin, {{SleepCycle, true}}});
    run.Inputs.push_back({pins.GateIn.Pin, {{1, true}, {SleepCycle + 1000, false}}});
    run.PullUps = {pins.GateOut.Pin};
    std::ostringstream script;
    script << TimedRunSetup(run);
    for (int k = 0; k <= WatchdogWakeUps; ++k)
        script << "break c " << WatchdogRunLimit + k << "\n";
    script << "break e " << *sleepAt << "\necho RESULTS\n";
    for (int k = 0; k <= WatchdogWakeUps; ++k)
        script << "run\nreg(" << assembly.Symbols.at("PASSES") << ")\n" << pins.GateOut.Port() << "\ncycles\n";
    const std::string log = RunGpsim(assembly.CodFile, script.str());
    const std::vector<uint32_t> values = GpsimValues(log);
    ASSERT_EQ(values.size(), 3u * (WatchdogWakeUps + 1)) << where << "\n" << log;
    EXPECT_EQ(log.find("invalid file register"), std::string::npos) << where << "\n" << log;

    const auto passes = [&](int k) { return values[3 * k]; };
    const auto output = [&](int k) { return (values[3 * k + 1] >> pins.GateOut.Bit()) & 1; };
    const auto cycle = [&](int k) { return values[3 * k + 2]; };
    for (int k = 0; k <= WatchdogWakeUps; ++k) {
        ASSERT_LT(cycle(k), WatchdogRunLimit) << where << ": SLEEP " << k << " not reached\n" << log;
        if (k == 0) {
            EXPECT_GE(cycle(k), SleepCycle) << where << ": the first SLEEP follows the rise of IN";
            EXPECT_EQ(output(k), 1u) << where;
            continue;
        }
        EXPECT_EQ((passes(k) - passes(k - 1)) & 0xFF, 1u) << where << " wake-up " << k;
        EXPECT_GT(cycle(k) - cycle(k - 1), SleptAtLeast) << where << " wake-up " << k;
        EXPECT_EQ(output(k), 0u) << where << " wake-up " << k << ": the output drives the gate's 0";
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, SleepWatchdog, ::testing::Range(0, static_cast<int>(std::size(watchdogRows))));
