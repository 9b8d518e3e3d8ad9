// Plans of clock generators compiled by the compile driver, assembled by
// gpasm and run in gpsim: probes count every change of each timer's output,
// and the changes over a stretch of cycles match the half periods in ticks
// and the timers' own simulation over the same time, in fixed mode and with
// 8- and 16-bit period variables.

#include "ChangeProbe.h"
#include "PlanCompile.h"
#include "SourceProject.h"
#include "TimedRun.h"

#include "blocks/logic/OTimer.h"
#include "codegen/CompileDriver.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "model/Settings.h"
#include "model/Timing.h"
#include "support/ClockBlock.h"
#include "support/FileText.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

struct TDeviceRow {
    const char* Device;
    const char* Port;     // plan name of the output port, e.g. "RD"
    const char* GpsimPort;
    int Bits[4];          // output bits
    uint16_t Config1 = 0; // when set: internal oscillator, no MCLR
};

const TDeviceRow deviceRows[] = {
    {"PIC12F509", "GP", "gpio", {0, 1, 2, 4}, 0x0FEA},
    {"PIC16F505", "RC", "portc", {0, 1, 2, 3}},
    {"PIC16F887", "RD", "portd", {0, 1, 2, 3}},
    {"PIC16F1825", "RC", "portc", {0, 1, 2, 3}, 0x3FA4},
    {"PIC18F4520", "RD", "portd", {0, 1, 2, 3}},
};

// Half periods at 4 MHz, where a tick of 250 cycles is 0.25 ms.
struct TTimerRow {
    uint8_t Mode;
    uint16_t HalfPeriodMs; // fixed mode
    const char* Variable;  // variable mode: its name and width
    int VariableBytes;
    uint32_t VariableTicks;
    int HalfPeriodTicks;   // what the PIC should count
    bool Inverted;
};

const TTimerRow timerRows[] = {
    {tmFixed, 3, "", 0, 0, 12, false},       // 3 ms: 12 ticks
    {tmFixed, 70, "", 0, 0, 280, true},      // beyond one byte of ticks
    {tmVariable, 0, "PER8", 1, 40, 40, false},
    {tmVariable, 0, "PER16", 2, 300, 300, false},
};

constexpr uint64_t FirstReading = 100000;
constexpr uint64_t Stretch = 1200000; // 1200 ms at 4 MHz

// Writes a constant into a period variable on every pass of the main loop.
void AddPeriodSetter(const TTimerRow& timer)
{
    TDeclaringElement& setter = AddElement(timer.Variable, timer.VariableBytes);
    const std::string name = timer.Variable;
    const uint32_t value = timer.VariableTicks;
    const int bytes = timer.VariableBytes;
    setter.MainCode = [name, value, bytes] {
        for (int k = 0; k < bytes; ++k) {
            GenMovlw(value, static_cast<uint8_t>(k));
            GenMovwf(name, static_cast<uint8_t>(k));
        }
    };
}

std::vector<TOTimer*> BuildPlan(const TDeviceRow& row)
{
    for (const TTimerRow& timer : timerRows)
        if (timer.Mode == tmVariable)
            AddPeriodSetter(timer);
    std::vector<TOTimer*> timers;
    for (size_t k = 0; k < std::size(timerRows); ++k) {
        const TTimerRow& spec = timerRows[k];
        auto* timer = static_cast<TOTimer*>(CreateObjectByType(otTimer, 100, 100 + 100 * static_cast<int>(k)));
        timer->Mode = spec.Mode;
        timer->HalfPeriod = spec.HalfPeriodMs;
        timer->PeriodName = spec.Variable;
        timer->Output->Inverted = spec.Inverted ? 1 : 0;
        timer->Output->SetSignalName(std::string(row.Port) + "." + std::to_string(row.Bits[k]));
        timers.push_back(timer);
    }
    for (size_t k = 0; k < timers.size(); ++k)
        AddChangeProbe("PROBE" + std::to_string(k), timers[k]->Output->GetOperand());
    TidyProject();
    return timers;
}

// Output changes of each timer in the simulation over ms milliseconds.
std::vector<int> SimulatedChanges(const std::vector<TOTimer*>& timers, int ms)
{
    for (const TTimerRow& spec : timerRows)
        if (spec.Mode == tmVariable)
            *FindSignal(spec.Variable) = spec.VariableTicks;
    EnvSettings.SimRate = 1;
    std::vector<int> changes(timers.size(), 0);
    for (TOTimer* timer : timers)
        timer->SimReset();
    for (int step = 0; step < ms; ++step)
        for (size_t k = 0; k < timers.size(); ++k) {
            const uint8_t before = timers[k]->Output->Value;
            timers[k]->SimStep();
            changes[k] += timers[k]->Output->Value != before ? 1 : 0;
        }
    return changes;
}

class TimerPlan : public ::testing::TestWithParam<std::tuple<int, bool>> {};

} // namespace

TEST_P(TimerPlan, OutputChangesEveryHalfPeriodInTicks)
{
    const TDeviceRow& row = deviceRows[std::get<0>(GetParam())];
    const bool optimize = std::get<1>(GetParam());
    TSourceProject project(row.Device);
    ASSERT_TRUE(project.Loaded()) << row.Device;
    ASSERT_EQ(ProjectSettings.OscFrequency, 4000000u);
    EnvSettings.Optimize = optimize;
    const uint16_t savedRate = EnvSettings.SimRate;
    if (row.Config1)
        ProjectSettings.ConfigWords[0] = row.Config1;
    CurrentPage = 0;
    const std::vector<TOTimer*> timers = BuildPlan(row);
    AllocateRam(); // as every change of the plan does: the checks see the period variables

    TTempDir dir;
    AsmFileName = dir.File("timers.asm");
    CreateSource();
    for (const auto& m : project.Sink.Messages)
        ADD_FAILURE() << m.Heading << ": " << m.Text;
    ASSERT_EQ(BuildAborted, 0);
    EXPECT_EQ(timers[3]->PeriodWide, 1);
    TPicSim sim;
    const TAssembly assembly = sim.Assemble(FileText(AsmFileName));
    ASSERT_TRUE(assembly.Ok) << assembly.Errors;

    TTimedRun run;
    run.Processor = GpsimProcessor(row.Device);
    run.BreakOnInvalidAccess = std::string(row.Device) != "PIC16F1825";
    for (size_t k = 0; k < timers.size(); ++k)
        for (const char* suffix : {"", "_1"})
            run.ReadRam.push_back(static_cast<uint32_t>(assembly.Symbols.at("PROBE" + std::to_string(k) + suffix)));
    run.ReadCycles = {FirstReading, FirstReading + Stretch};
    const TTimedResult result = RunTimed(assembly.CodFile, run);
    ASSERT_TRUE(result.Ran) << result.Log;
    EXPECT_FALSE(run.BreakOnInvalidAccess && result.InvalidAccess) << result.Log;

    const std::vector<int> simulated = SimulatedChanges(timers, static_cast<int>(Stretch / 1000));
    EnvSettings.SimRate = savedRate;
    for (size_t k = 0; k < timers.size(); ++k) {
        const auto count = [&](size_t reading) {
            return static_cast<int>(result.Readings[reading][2 * k] | result.Readings[reading][2 * k + 1] << 8);
        };
        const int changes = count(1) - count(0);
        const double perTicks = static_cast<double>(Stretch) / static_cast<double>(timerRows[k].HalfPeriodTicks * TimerTickCycles);
        EXPECT_LE(std::abs(changes - perTicks), 1.0) << row.Device << " optimize " << optimize << " timer " << k;
        EXPECT_LE(std::abs(changes - simulated[k]), 1.5) << row.Device << " optimize " << optimize << " timer " << k;
    }
}

// A clock of one second half period: each change comes within 0.5 % of its
// whole second, the third as well as the first (ticks of 256 cycles would
// bring the first 24 ms late).
TEST_P(TimerPlan, OneSecondHalfPeriodKeepsTheSecond)
{
    const TDeviceRow& row = deviceRows[std::get<0>(GetParam())];
    TSourceProject project(row.Device);
    ASSERT_TRUE(project.Loaded()) << row.Device;
    EnvSettings.Optimize = std::get<1>(GetParam());
    if (row.Config1)
        ProjectSettings.ConfigWords[0] = row.Config1;
    CurrentPage = 0;
    TOTimer* timer = AddFixedClock(1000, std::string(row.Port) + "." + std::to_string(row.Bits[0]));
    AddChangeProbe("PROBE", timer->Output->GetOperand());
    TidyProject();

    TTempDir dir;
    TPicSim sim;
    TAssembly assembly;
    ASSERT_TRUE(BuildPlanProgram(project.Sink, dir.File("second.asm"), sim, assembly));
    const bool checkBanks = std::string(row.Device) != "PIC16F1825";
    // The clock starts with the main loop, after the RAM clearing.
    TSimRequest toMain;
    toMain.Processor = GpsimProcessor(row.Device);
    toMain.StopAddress = static_cast<uint32_t>(assembly.Symbols.at("MAIN"));
    toMain.BreakOnInvalidAccess = checkBanks;
    const TSimResult start = sim.Run(toMain);
    ASSERT_TRUE(start.ReachedStop) << start.Log;

    TTimedRun run;
    run.Processor = toMain.Processor;
    run.BreakOnInvalidAccess = checkBanks;
    run.ReadRam = {static_cast<uint32_t>(assembly.Symbols.at("PROBE"))};
    constexpr uint64_t Second = 1000000; // cycles at 4 MHz
    constexpr uint64_t Margin = Second / 200;
    const uint64_t t0 = start.Cycles;
    run.ReadCycles = {t0 + Second - Margin, t0 + Second + Margin, t0 + 3 * (Second - Margin), t0 + 3 * (Second + Margin)};
    const TTimedResult result = RunTimed(assembly.CodFile, run);
    ASSERT_TRUE(result.Ran) << result.Log;
    const uint32_t want[] = {0, 1, 2, 3};
    for (size_t r = 0; r < std::size(want); ++r)
        EXPECT_EQ(result.Readings[r][0], want[r]) << row.Device << " changes at cycle " << run.ReadCycles[r];
}

INSTANTIATE_TEST_SUITE_P(Devices, TimerPlan, ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(deviceRows))), ::testing::Bool()));

// The 16LF18313 has no TMR0 and keeps the timer-0 flag in PIR0: timer 0 runs
// in 8-bit mode with the tick as its period in TMR0H, the tick tests and
// clears PIR0's flag, and nothing corrects a count gpsim cannot check here
// (it has no such device), so the source is checked and assembled.
TEST(TimerPlanSource, TheNewerTimer0TicksFromItsPeriodRegister)
{
    const TDeviceRow row = {"PIC16LF18313", "RA", "porta", {0, 1, 2, 4}};
    TSourceProject project(row.Device);
    ASSERT_TRUE(project.Loaded());
    CurrentPage = 0;
    BuildPlan(row);
    TTempDir dir;
    const std::string source = CompilePlanSource(dir.File("timers.asm"));
    for (const auto& m : project.Sink.Messages)
        ADD_FAILURE() << m.Heading << ": " << m.Text;
    ASSERT_FALSE(source.empty());
    const std::vector<std::string> lines = TSourceProject::Lines();
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    for (const char* line : {"\tMOVWF T0CON1", "\tMOVLW 249", "\tMOVWF TMR0H", "\tMOVLW 128", "\tMOVWF T0CON0",
                             "\tBTFSS PIR0,TMR0IF", "\tBCF PIR0,TMR0IF", "\tBSF PIE0,TMR0IE"})
        EXPECT_TRUE(has(line)) << line;
    EXPECT_EQ(source.find("TMR0,F"), std::string::npos);
    const TAssembly assembly = TPicSim().Assemble(source);
    EXPECT_TRUE(assembly.Ok) << assembly.Errors;
}

