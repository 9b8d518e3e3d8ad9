/*
 * Checks the timer block TOTimer, which flips its output every half period. It covers the
 * simulated flips at several step lengths and periods, a missing period variable, drawing,
 * renaming of the period source, new and old records, the longest period the oscillator allows and
 * the interrupt it needs. NewTimer makes a block named TR1 with a given half period in ms.
 * ToggleSteps steps the simulation and records the steps at which the output changed.
 * TimerOnDevice adds a loaded PIC16F887 for Check, for code that is generated until it settles and
 * for periods read from RAM variables.
 */
#include "blocks/logic/OTimer.h"

#include "blocks/logic/OGatter.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"
#include "model/Settings.h"
#include "support/ElementFixture.h"
#include "support/EmitterDevice.h"
#include "support/RecordingCanvas.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class Timer : public TTimedElementTest {
protected:
    TOTimer* NewTimer(uint16_t halfPeriod)
    {
        auto* timer = static_cast<TOTimer*>(CreateObjectByType(otTimer, 100, 100));
        timer->Name = "TR1";
        timer->HalfPeriod = halfPeriod;
        return timer;
    }
    // The steps (from 1) after which the output changed.
    static std::vector<int> ToggleSteps(TOTimer& timer, int steps)
    {
        std::vector<int> toggles;
        // Starts from the current level, so a change on the very first step counts as step 1.
        uint8_t level = timer.Output->GetValue();
        for (int step = 1; step <= steps; ++step) {
            timer.SimStep();
            if (timer.Output->GetValue() != level)
                toggles.push_back(step);
            level = timer.Output->GetValue();
        }
        return toggles;
    }
};

} // namespace

// rate is the length of a simulation step in ms. For the 55 ms row, step 6 reaches 60 ms and keeps
// 5, step 11 reaches 5 + 50 = 55 and keeps 0, and step 17 reaches 60 again. A 20 ms step against a
// 10 ms half period flips the output once per step, not twice.
TEST_F(Timer, SimulationTogglesEveryHalfPeriod)
{
    struct Row {
        uint16_t rate, halfPeriod;
        std::vector<int> toggles;
    } rows[] = {
        {10, 50, {5, 10, 15, 20}}, // a 100 ms period on a 10 ms tick: every fifth tick
        {10, 55, {6, 11, 17}},     // the time past a late toggle carries over, as on the PIC
        {20, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {100, 1000, {10, 20}},
    };
    for (const Row& row : rows) {
        EnvSettings.SimRate = row.rate;
        TOTimer* timer = NewTimer(row.halfPeriod);
        timer->SimReset();
        EXPECT_EQ(ToggleSteps(*timer, 20), row.toggles) << row.rate << " ms, half " << row.halfPeriod;
    }
}

// In variable mode an unknown period name is reported once, as Fehler 12, at reset; the output
// then stays put for 50 steps.
TEST_F(Timer, MissingPeriodVariableIsReportedAndNothingToggles)
{
    TOTimer* timer = NewTimer(50);
    timer->Mode = tmVariable;
    timer->PeriodName = "GONE";
    timer->SimReset();
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Heading, "Fehler 12");
    EXPECT_NE(sink.Messages[0].Text.find("TR1: !"), std::string::npos);
    EXPECT_TRUE(ToggleSteps(*timer, 50).empty());
}

// After a step and a reset the inverted output reads low through GetValue while its stored Value
// is 1, and the counter is back at 0.
TEST_F(Timer, ResetStartsLowEvenOnAnInvertedOutput)
{
    TOTimer* timer = NewTimer(10);
    timer->Output->Inverted = 1;
    EnvSettings.SimRate = 10;
    timer->SimStep();
    timer->SimReset();
    EXPECT_EQ(timer->Output->GetValue(), 0);
    EXPECT_EQ(timer->Output->Value, 1);
    EXPECT_EQ(timer->SimCounter, 0);
}

// The text is PD= followed by the full period, twice the half period, or by the variable's name.
// The width is that text at 6 per character plus 30, rounded up to a multiple of 10, so 78 becomes
// 80 and 96 becomes 100. The output pin sits 20 left of the right edge, and the text starts 15
// right of and 20 below the block's corner.
TEST_F(Timer, DrawingSizesTheBodyToItsText)
{
    struct Row {
        uint8_t mode;
        uint16_t halfPeriod;
        const char* period;
        const char* text;
        int width;
    } rows[] = {
        {tmFixed, 50, "", "PD=100ms", 80},          // 48 + 30 = 78
        {tmFixed, 16380, "", "PD=32760ms", 90},     // 60 + 30
        {tmVariable, 50, "SPEED", "PD=SPEED", 80},  // 48 + 30
        {tmVariable, 50, "PERIOD_1", "PD=PERIOD_1", 100}, // 66 + 30 = 96
    };
    for (const Row& row : rows) {
        TOTimer* timer = NewTimer(row.halfPeriod);
        timer->Mode = row.mode;
        timer->PeriodName = row.period;
        TRecordingCanvas canvas;
        timer->Draw(canvas, 0, 0);
        EXPECT_EQ(timer->Width, row.width) << row.text;
        EXPECT_EQ(timer->Output->X, row.width - 20) << row.text;
        const auto texts = canvas.OfKind("text");
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const TDrawOp& op) {
            return op.Text == row.text && op.X1 == 115 && op.Y1 == 120;
        })) << row.text;
    }
}

// Taken relative to the block at 100, 100, the end points of the lines in the design colour trace
// a square wave from x 20 to 40 between y 10 and 15, in steps of 5.
TEST_F(Timer, DrawsTheSquareWaveSign)
{
    TOTimer* timer = NewTimer(50);
    TRecordingCanvas canvas;
    timer->Draw(canvas, 0, 0);
    std::vector<std::pair<int, int>> wave;
    for (const TDrawOp& line : canvas.OfKind("line"))
        if (line.Pen == ColorSettings.ObjectDesignColor)
            wave.emplace_back(line.X2 - 100, line.Y2 - 100);
    const std::vector<std::pair<int, int>> want = {{20, 15}, {20, 10}, {25, 10}, {25, 15}, {30, 15},
                                                   {30, 10}, {35, 10}, {35, 15}, {40, 15}};
    EXPECT_EQ(wave, want);
}

// Renaming the gate from LG1 to SPEED carries over only to the timer in variable mode. The
// fixed-mode timer keeps LG1.
TEST_F(Timer, RenamingThePeriodSourceFollowsInVariableModeOnly)
{
    auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 0, 0));
    gate->Name = "LG1";
    TOTimer* variable = NewTimer(50);
    variable->Mode = tmVariable;
    variable->PeriodName = "LG1";
    TOTimer* fixed = NewTimer(50);
    fixed->PeriodName = "LG1";
    gate->SetName("SPEED");
    EXPECT_EQ(variable->PeriodName, "SPEED");
    EXPECT_EQ(fixed->PeriodName, "LG1");
}

// Loading restores the mode, half period, period name and output pin name; a mode byte of 2 is
// refused.
TEST_F(Timer, RecordRoundTripAndCorruptMode)
{
    TOTimer* timer = NewTimer(1234);
    timer->Mode = tmVariable;
    timer->PeriodName = "PER";
    timer->Output->Name = "RD.3";
    TPrjWriter out;
    timer->Save(out);
    const std::vector<uint8_t> bytes = out.Bytes();
    // Mode, half period (low byte first) and the name close the record.
    const std::vector<uint8_t> tail(bytes.end() - 7, bytes.end());
    // 1234 is 0x04D2, so 0xD2 comes first, and 3 is the length of PER.
    EXPECT_EQ(tail, (std::vector<uint8_t>{tmVariable, 0xD2, 0x04, 3, 'P', 'E', 'R'}));

    TOTimer copy(0, 0);
    TPrjReader in(bytes);
    copy.Load(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(copy.Mode, tmVariable);
    EXPECT_EQ(copy.HalfPeriod, 1234);
    EXPECT_EQ(copy.PeriodName, "PER");
    EXPECT_EQ(copy.Output->Name, "RD.3");

    std::vector<uint8_t> bad = bytes;
    bad[bytes.size() - 7] = 2;
    TOTimer target(0, 0);
    TPrjReader badIn(bad);
    EXPECT_THROW(target.Load(badIn), PrjIOError);
}

// The lambda writes the old element header: type, two words, the width as two bytes, two more
// words and the name. The timer's stored width of 120 is not kept: loading sets it to 80 by 40 and
// puts the output pin at x 60. The output's inverted flag, the mode, an empty period name, page 2
// and 253 skipped bytes follow.
TEST_F(Timer, OldRecordFixesTheSizeAndThePinPlace)
{
    TPrjWriter out;
    const auto base = [&out](uint8_t type, uint16_t width, const std::string& name) {
        out.WriteByte(type);
        out.WriteWord(30);
        out.WriteWord(40);
        out.WriteByte(static_cast<uint8_t>(width & 0xFF));
        out.WriteByte(static_cast<uint8_t>(width >> 8));
        out.WriteWord(60);
        out.WriteWord(7);
        out.WriteShortString(name);
    };
    base(otTimer, 120, "TR7");
    out.WriteWord(250); // half period
    base(otOutput, 0, "RB.5");
    out.WriteByte(psRight);
    out.WriteBool(true);
    out.WriteByte(tmFixed);
    out.WriteShortString("");
    out.WriteByte(2); // page
    for (int i = 0; i < 253; ++i)
        out.WriteByte(0x55);
    TOTimer timer(0, 0);
    TPrjReader in(out.Bytes());
    timer.LoadOld(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(timer.Name, "TR7");
    EXPECT_EQ(timer.Width, 80);
    EXPECT_EQ(timer.Height, 40);
    EXPECT_EQ(timer.HalfPeriod, 250);
    EXPECT_EQ(timer.Output->Name, "RB.5");
    EXPECT_EQ(timer.Output->Inverted, 1);
    EXPECT_EQ(timer.Output->X, 60);
    EXPECT_EQ(timer.Page, 2);

    // Counting back over 253 skipped bytes, the page byte and the empty name's length byte puts
    // the mode 256 from the end; a mode of 7 is refused.
    std::vector<uint8_t> bad = out.Bytes();
    bad[bad.size() - 256] = 7; // the mode
    TOTimer target(0, 0);
    TPrjReader badIn(bad);
    EXPECT_THROW(target.LoadOld(badIn), PrjIOError);
}

// The longest period shrinks as the oscillator gets faster. Both slow clocks, 1 MHz and 32768 Hz,
// get the same ceiling of 65534.
TEST_F(Timer, DialogLimitFollowsTheOscillator)
{
    struct Row {
        uint32_t fosc;
        int max;
    } rows[] = {{4000000, 32760}, {20000000, 6552}, {64000000, 2048}, {1000000, 65534}, {32768, 65534}};
    for (const Row& row : rows) {
        ProjectSettings.OscFrequency = row.fosc;
        EXPECT_EQ(TimerMaxPeriodMs(), row.max) << row.fosc;
    }
}

// A timer sets the timer-interrupt and interrupt needs but asks for no scratch bytes.
TEST_F(Timer, NeedsTheTimerInterrupt)
{
    ClearRequirements();
    uint16_t temp = 0;
    NewTimer(50)->CollectRequirements(temp);
    EXPECT_TRUE(NeedTimerInt);
    EXPECT_TRUE(NeedInterrupt);
    EXPECT_EQ(temp, 0);
    ClearRequirements();
}

// ---- checks and code that need a device ----

namespace {

class TimerOnDevice : public Timer {
protected:
    void SetUp() override
    {
        Timer::SetUp();
        // The main code adds the pass's ticks to the counter.
        device_.PlaceVariable(PassTicksName, 0x60, 2);
        device_.PlaceVariable(PassDeltaName, 0x62, 2);
    }

    // Constructed with the fixture, before SetUp places the tick variables; each test still
    // asserts that the device loaded.
    TEmitterDevice device_{"PIC16F887", true};
};

} // namespace

// Check takes the period width from the RAM map. The one-byte P8 gives PeriodWide 0, the two-byte
// P16 gives 1, and CounterBytes follows that width. PeriodWide is preset to the opposite value in
// each row, so the result must come from Check. An unknown name gives a hint containing TR1:
// ->NOPE and leaves the width at 0.
TEST_F(TimerOnDevice, CheckLearnsThePeriodWidthAndNamesUnknownVariables)
{
    ASSERT_TRUE(device_.Loaded());
    device_.PlaceVariable("P8", 0x40);
    device_.PlaceVariable("P16", 0x42, 2);
    TOTimer* timer = NewTimer(50);
    timer->Output->Name = "RD.0";
    timer->Mode = tmVariable;
    struct Row {
        const char* period;
        uint8_t wide;
        bool unknown;
    } rows[] = {{"P8", 0, false}, {"P16", 1, false}, {"NOPE", 0, true}};
    for (const Row& row : rows) {
        sink.Messages.clear();
        timer->PeriodName = row.period;
        timer->PeriodWide = 1 - row.wide;
        timer->Check();
        EXPECT_EQ(timer->PeriodWide, row.wide) << row.period;
        EXPECT_EQ(timer->CounterBytes(), row.wide ? 2 : 1) << row.period;
        ASSERT_EQ(sink.Messages.size(), row.unknown ? 1u : 0u) << row.period;
        if (row.unknown) {
            EXPECT_EQ(sink.Messages[0].Kind, mkHint);
            EXPECT_NE(sink.Messages[0].Text.find("TR1: ->NOPE"), std::string::npos) << sink.Messages[0].Text;
        }
    }
}

// A timer without an output name gets Fehler 17 in both modes, even when its period variable
// exists.
TEST_F(TimerOnDevice, OpenOutputIsReportedInBothModes)
{
    ASSERT_TRUE(device_.Loaded());
    device_.PlaceVariable("P8", 0x40);
    TOTimer* timer = NewTimer(50);
    for (uint8_t mode : {tmFixed, tmVariable}) {
        sink.Messages.clear();
        timer->Mode = mode;
        timer->PeriodName = "P8";
        timer->Check();
        ASSERT_EQ(sink.Messages.size(), 1u) << int(mode);
        EXPECT_EQ(sink.Messages[0].Heading, "Fehler 17");
    }
}

// At 20 ticks per ms, a 5000 ms half period would be 100000 ticks. It is clamped to 65534 and
// reported once as Fehler 34, although generation repeats until it settles.
TEST_F(TimerOnDevice, TooLongHalfPeriodIsClampedOnceWithMessage34)
{
    ASSERT_TRUE(device_.Loaded());
    device_.PlaceVariable("TR1", 0x40, 2);
    ProjectSettings.OscFrequency = 20000000; // 20 ticks per ms
    TOTimer* timer = NewTimer(5000);         // 100000 ticks
    timer->Output->Name = "RD.0";
    GenerateUntilSettled([timer] { timer->GenMain(); });
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Heading, "Fehler 34");
    EXPECT_NE(sink.Messages[0].Text.find("TR1: !"), std::string::npos);
    // 65534 = 255 * 256 + 254
    EXPECT_NE(AsmFile.find("MOVLW 255"), std::string::npos);
    EXPECT_NE(AsmFile.find("MOVLW 254"), std::string::npos);
}

TEST_F(TimerOnDevice, VariablePeriodCountsInTimerTicks)
{
    // At 4 MHz a tick is 0.25 ms: 40 ticks are 10 ms, as on the PIC.
    ASSERT_TRUE(device_.Loaded());
    device_.PlaceVariable("PER", 0x40);
    device_.PlaceVariable("PER16", 0x42, 2);
    // A 5 ms step is 20 ticks at 4 MHz, so a period of 40 ticks flips the output every second
    // step.
    EnvSettings.SimRate = 5;
    TOTimer* timer = NewTimer(50);
    timer->Mode = tmVariable;
    timer->PeriodName = "PER";
    Signal("PER", 0x300 + 40); // an 8-bit period reads the low byte only
    // Taken before the period source changes, so it can later show the timer's own tick count.
    const uint32_t& counter = Signal("TR1", 0);
    timer->SimReset();
    EXPECT_EQ(ToggleSteps(*timer, 6), (std::vector<int>{2, 4, 6}));

    // The width comes from the RAM map, as the check finds it.
    timer->PeriodName = "PER16";
    Signal("PER16", 0x140); // 320 ticks, 80 ms
    timer->SimReset();
    EXPECT_EQ(timer->PeriodWide, 1);
    // 320 ticks are 16 steps of 20 ticks.
    EXPECT_EQ(ToggleSteps(*timer, 32), (std::vector<int>{16, 32}));
    // The flip at step 32 restarts the count, so two more steps leave 40 ticks.
    timer->SimStep();
    timer->SimStep();
    EXPECT_EQ(counter, 40u); // the own counter shows ticks, as the PIC holds them
    EXPECT_TRUE(sink.Messages.empty());
}
