// A pulse input compiled by the compile driver, assembled by gpasm and run in
// gpsim on the 16F1788, whose timer 0 runs on while the port-change code
// takes its time stamps (gpsim reads a stopped timer as 0 on the other
// cores). Pulses of two lengths a little below and above 0x300 cycles start
// and end at every phase of the timer, so a wrap between the flag test and
// the timer read (256 short), and a 16-bit time read in two halves with an
// interrupt between them (the low byte of one length, the high byte of the
// other: 0x2xx <-> 0x3xx), both give values far from the pulses.

#include "ChangeProbe.h"
#include "PlanCompile.h"
#include "SourceProject.h"
#include "TimedRun.h"

#include "blocks/logic/OPulsin.h"
#include "blocks/logic/OTimer.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/Timing.h"
#include "support/ClockBlock.h"
#include "support/PicSim.h"
#include "support/TempDir.h"
#include "support/TestProgram.h"

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr uint64_t FirstPulse = 60000; // start-up and RAM clearing are long over
constexpr uint64_t PulseSpacing = 2051; // 3 cycles more than 8 wraps: the phase steps through all 256
constexpr int Pulses = 90;
constexpr uint64_t ShortPulse = 0x2F8; // cycles = timer ticks at 4 MHz without prescaler
constexpr uint64_t LongPulse = 0x308;
constexpr uint64_t ReadingStep = 500;
// The edges reach the capture through the interrupt entry and, now and then,
// behind a timer tick: the same delay at both ends but for a few dozen cycles.
constexpr int Early = 40;
constexpr int Late = 80;
constexpr int SpinCycles = 60; // between the two byte reads of the naive reader

// A block of the main code that reads the time in two halves with
// interrupts on, as any block reading a 16-bit net does, with a wait between
// them; SEEN_OK is 1 only while SEEN holds both halves of one reading.
void AddNaiveReader(const std::string& time)
{
    TDeclaringElement& reader = AddElement("SEEN", 2);
    reader.Requirements = [] { AllocateVariable("SEEN_LOW", 1); AllocateVariable("SEEN_OK", 1); };
    reader.MainCode = [time] {
        GenMovfW(time, 0);
        GenMovwf("SEEN_LOW", 0);
        for (int k = 0; k < SpinCycles; ++k)
            GenUnbanked("NOP");
        GenClrf("SEEN_OK", 0);
        GenMovfW(time, 1);
        GenMovwf("SEEN", 1);
        GenMovfW("SEEN_LOW", 0);
        GenMovwf("SEEN", 0);
        GenIncf("SEEN_OK", 0, 1);
    };
}

} // namespace

TEST(PulseInputPlan, EveryTimeReadIsOneWholeMeasurementAtEveryTimerPhase)
{
    TSourceProject project("PIC16F1788");
    ASSERT_TRUE(project.Loaded());
    CurrentPage = 0;
    auto* pulse = static_cast<TOPulsin*>(CreateObjectByType(otPulsin, 100, 100));
    pulse->Input = 0; // RB4
    AddNaiveReader(pulse->TimeName());

    TTempDir dir;
    TPicSim sim;
    TAssembly assembly;
    ASSERT_TRUE(BuildPlanProgram(project.Sink, dir.File("pulsin.asm"), sim, assembly));

    TTimedRun run;
    run.Processor = "p16f1788";
    TInputWave wave{"portb4", {}};
    for (int i = 0; i < Pulses; ++i) {
        const uint64_t start = FirstPulse + static_cast<uint64_t>(i) * PulseSpacing;
        wave.Changes.push_back({start, true});
        wave.Changes.push_back({start + (i % 2 ? LongPulse : ShortPulse), false});
    }
    run.Inputs = {wave};
    for (const char* name : {"SEEN", "SEEN_1", "SEEN_OK"})
        run.ReadRam.push_back(static_cast<uint32_t>(assembly.Symbols.at(name)));
    for (uint64_t c = FirstPulse + PulseSpacing; c < FirstPulse + Pulses * PulseSpacing; c += ReadingStep)
        run.ReadCycles.push_back(c);
    const TTimedResult result = RunTimed(assembly.CodFile, run);
    ASSERT_TRUE(result.Ran) << result.Log;
    EXPECT_FALSE(result.InvalidAccess) << result.Log;

    std::set<uint32_t> seen;
    int whole = 0;
    for (const auto& reading : result.Readings) {
        if (reading[2] != 1)
            continue;
        const uint32_t value = reading[0] | reading[1] << 8;
        ++whole;
        seen.insert(value);
        EXPECT_GE(value, ShortPulse - Early) << std::hex << "0x" << value;
        EXPECT_LE(value, LongPulse + Late) << std::hex << "0x" << value;
    }
    EXPECT_GT(whole, static_cast<int>(result.Readings.size()) / 2);
    EXPECT_GE(seen.size(), 10u); // readings of many pulses, not one value held
}

// A pulse input beside a clock generator: pulse edges every 1031 cycles
// (7 more than four wraps) come at every phase of timer 0, so some come just
// after a wrap that the tick code has not yet seen. The port-change part
// reads that wrap with the timer; the clock must still get its tick, so its
// output changes once per half period of ticks over the whole stretch. Only
// the enhanced core keeps timer 0 running through the port-change part; on
// the others gpsim loses about a wrap at each stop of the timer.
namespace {

struct TClockPulseRow {
    const char* Device;
    const char* ClockPin;
};

class ClockBesidePulseInput : public ::testing::TestWithParam<TClockPulseRow> {};

} // namespace

TEST_P(ClockBesidePulseInput, ClockKeepsEveryTickWhileEdgesComeAtEveryTimerPhase)
{
    const TClockPulseRow row = GetParam();
    TSourceProject project(row.Device);
    ASSERT_TRUE(project.Loaded());
    CurrentPage = 0;
    auto* pulse = static_cast<TOPulsin*>(CreateObjectByType(otPulsin, 100, 100));
    pulse->Input = 0; // RB4
    constexpr int HalfPeriodTicks = 4; // 1 ms
    TOTimer* clock = AddFixedClock(1, row.ClockPin);
    AddChangeProbe("PROBE", clock->Output->GetOperand());

    TTempDir dir;
    TPicSim sim;
    TAssembly assembly;
    ASSERT_TRUE(BuildPlanProgram(project.Sink, dir.File("clockpulse.asm"), sim, assembly));

    constexpr uint64_t FirstReading = 60000;
    constexpr uint64_t Stretch = 1200000;
    constexpr uint64_t EdgeSpacing = 1031;
    TTimedRun run;
    run.Processor = GpsimProcessor(row.Device);
    TInputWave wave{"portb4", {}};
    bool level = false;
    for (uint64_t c = FirstReading; c < FirstReading + Stretch; c += EdgeSpacing) {
        level = !level;
        wave.Changes.push_back({c, level});
    }
    run.Inputs = {wave};
    for (const char* name : {"PROBE", "PROBE_1"})
        run.ReadRam.push_back(static_cast<uint32_t>(assembly.Symbols.at(name)));
    run.ReadCycles = {FirstReading, FirstReading + Stretch};
    const TTimedResult result = RunTimed(assembly.CodFile, run);
    ASSERT_TRUE(result.Ran) << result.Log;
    EXPECT_FALSE(result.InvalidAccess) << result.Log;

    const auto count = [&](size_t reading) {
        return static_cast<int>(result.Readings[reading][0] | result.Readings[reading][1] << 8);
    };
    const int expected = static_cast<int>(Stretch / (HalfPeriodTicks * TimerTickCycles)); // 1200
    EXPECT_NEAR(count(1) - count(0), expected, 1) << row.Device;
}

INSTANTIATE_TEST_SUITE_P(Cores, ClockBesidePulseInput,
                         ::testing::Values(TClockPulseRow{"PIC16F1788", "RC.0"}, TClockPulseRow{"PIC16F1709", "RC.0"}));
