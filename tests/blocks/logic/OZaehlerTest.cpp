/*
 * Tests for the counter block. The fixture makes a block with a chosen number of outputs, adds the
 * count variable to SignalList under the block's name, drives the reset and clock pins one step at
 * a time, and packs the outputs into an integer to compare with the count. SimReset must follow
 * the creation of the variable, because that is when the block finds it. Other tests cover layout
 * per output count, Check, new and old record formats, and variable allocation.
 */
#include "blocks/logic/OZaehler.h"

#include "blocks/logic/OKnoten.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "support/OldRecordBytes.h"
#include "support/ElementFixture.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Counter : public TElementTest {
protected:
    // OutputCount must be set before Layout, which sizes the body and shows only that many
    // outputs.
    TOZaehler* NewCounter(uint8_t outputs)
    {
        auto* counter = static_cast<TOZaehler*>(CreateObjectByType(otZaehler, 100, 100));
        counter->Name = "ZR1";
        counter->OutputCount = outputs;
        counter->Layout();
        return counter;
    }
    // The count variable as the RAM allocation declares it.
    static uint32_t& Count(const std::string& name)
    {
        // The record is named after the counter. Only its Data, which holds the count, is read
        // here.
        SignalList.push_back(TSignalRec{name, false, "11111111", "00000000", 77});
        return SignalList.back().Data;
    }
    // One step with the given levels.
    static void Step(TOZaehler& counter, bool reset, bool clock)
    {
        counter.Reset->SetValue(reset ? 1 : 0);
        counter.Clock->SetValue(clock ? 1 : 0);
        // Pin levels are set first and a single SimStep then evaluates them, so an edge is the
        // change between two calls.
        counter.SimStep();
    }
    static int Outputs(const TOZaehler& counter)
    {
        int value = 0;
        for (int k = 0; k < counter.OutputCount; ++k)
            value |= counter.Outputs[k]->GetValue() << k;
        return value;
    }
};

} // namespace

TEST_F(Counter, CountsRisingEdgesAndResets)
{
    // (reset, clock) per step and the count after it.
    struct Row {
        const char* what;
        std::vector<std::pair<int, int>> steps;
        uint32_t count;
    } rows[] = {
        {"one edge per rise", {{0, 1}, {0, 1}, {0, 0}, {0, 1}}, 2},
        {"reset clears", {{0, 1}, {0, 0}, {0, 1}, {1, 1}}, 0},
        {"edges under reset do not count", {{1, 1}, {1, 0}, {1, 1}, {1, 0}}, 0},
        {"clock still high when reset ends counts", {{1, 1}, {0, 1}}, 1},
    };
    for (const Row& row : rows) {
        TOZaehler* counter = NewCounter(8);
        uint32_t& count = Count("ZR1");
        counter->SimReset();
        EXPECT_EQ(count, 0u) << row.what;
        for (const auto& [reset, clock] : row.steps)
            Step(*counter, reset, clock);
        EXPECT_EQ(count, row.count) << row.what;
        EXPECT_EQ(Outputs(*counter), static_cast<int>(row.count)) << row.what;
        SignalList.clear();
    }
}

TEST_F(Counter, TwoHundredFiftySixEdgesWrapToZeroAndOutputsShowTheLowBits)
{
    TOZaehler* counter = NewCounter(3);
    uint32_t& count = Count("ZR1");
    counter->SimReset();
    for (int edge = 1; edge <= 256; ++edge) {
        Step(*counter, false, true);
        Step(*counter, false, false);
        // The count is 8 bits wide, so edge 256 gives 0. Three outputs show the count modulo 8, so
        // edge 10 gives 2.
        ASSERT_EQ(count, static_cast<uint32_t>(edge % 256));
        ASSERT_EQ(Outputs(*counter), edge % 8);
    }
    EXPECT_EQ(count, 0u);
}

TEST_F(Counter, InvertedPinsApplyTheirInversion)
{
    TOZaehler* counter = NewCounter(1);
    counter->Clock->Inverted = 1;
    counter->Outputs[0]->Inverted = 1;
    uint32_t& count = Count("ZR1");
    counter->SimReset();
    // After reset the count is 0, and the inverted output shows that as 1.
    EXPECT_EQ(counter->Outputs[0]->Value, 1);
    Step(*counter, false, true);
    // With the clock inverted, the high-to-low change on the pin is the counting edge.
    Step(*counter, false, false); // falling edge
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(counter->Outputs[0]->Value, 0);
}

TEST_F(Counter, WithoutItsVariableTheCounterStandsStill)
{
    TOZaehler* counter = NewCounter(2);
    counter->SimReset();
    // No count variable exists yet, so the step has nothing to increment and the outputs stay 0.
    Step(*counter, false, true);
    EXPECT_EQ(Outputs(*counter), 0);
    uint32_t& count = Count("ZR1");
    counter->SimReset();
    counter->ClearValue(); // the signal list may be rebuilt after the run
    Step(*counter, false, true);
    EXPECT_EQ(count, 0u);
}

TEST_F(Counter, LayoutFollowsTheOutputCount)
{
    struct Row {
        uint8_t outputs;
        int height;
    } rows[] = {{1, 60}, {3, 60}, {4, 80}, {8, 160}};
    for (const Row& row : rows) {
        TOZaehler* counter = NewCounter(row.outputs);
        EXPECT_EQ(counter->Height, row.height);
        for (int k = 0; k < TOZaehler::MaxOutputs; ++k)
            EXPECT_EQ(counter->Outputs[k]->Visible, k < row.outputs ? 1 : 0) << k;
        EXPECT_EQ(counter->Outputs[row.outputs - 1]->Y, 20 * (row.outputs - 1) + 5);
    }
    TOZaehler* counter = NewCounter(4);
    auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 0, 0));
    NodeConnect(node, counter->Outputs[3]);
    // Shrinking to 3 outputs hides output 3. Layout must also drop its wire so that the node loses
    // the link.
    counter->OutputCount = 3;
    counter->Layout();
    EXPECT_EQ(counter->Outputs[3]->Connected, nullptr); // the dropped output's wire is gone
    EXPECT_EQ(node->LinkCount, 0);
}

TEST_F(Counter, CheckNamesOpenClockAndReset)
{
    TOZaehler* counter = NewCounter(2);
    counter->Check();
    ASSERT_EQ(sink.Messages.size(), 2u);
    for (const TRecordedMessage& message : sink.Messages)
        EXPECT_EQ(message.Heading, "Fehler 18");
    // Open clock and reset are both reported, clock first, each with the same heading and the
    // pin's label in the text.
    EXPECT_NE(sink.Messages[0].Text.find("CLK"), std::string::npos) << sink.Messages[0].Text;
    EXPECT_NE(sink.Messages[1].Text.find("RES"), std::string::npos) << sink.Messages[1].Text;
    sink.Messages.clear();
    counter->Clock->Name = "RB.0";
    counter->Reset->Name = "RB.1";
    counter->Check(); // open outputs are allowed
    EXPECT_TRUE(sink.Messages.empty());
}

TEST_F(Counter, RecordRoundTripAndCorruptCount)
{
    TOZaehler* counter = NewCounter(5);
    counter->Outputs[4]->Name = "RD.4";
    TPrjWriter out;
    counter->Save(out);
    const std::vector<uint8_t> bytes = out.Bytes();
    // The output count is the last byte of the record.
    EXPECT_EQ(bytes.back(), 5);

    TOZaehler copy(0, 0);
    TPrjReader in(bytes);
    copy.Load(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(copy.OutputCount, 5);
    // For 5 outputs, the 20-per-output rule gives a height of 100, so Load re-runs the layout.
    EXPECT_EQ(copy.Height, 100);
    EXPECT_EQ(copy.Outputs[4]->Name, "RD.4");
    EXPECT_EQ(copy.Outputs[4]->Visible, 1);

    // Counts of 1 to 8 are valid. Each of 0, 9 and 255 must make Load throw.
    for (uint8_t count : {0, 9, 255}) {
        std::vector<uint8_t> bad = bytes;
        bad.back() = count;
        TOZaehler target(0, 0);
        TPrjReader badIn(bad);
        EXPECT_THROW(target.Load(badIn), PrjIOError) << int(count);
    }
}

TEST_F(Counter, OldRecordReadsResetClockAndEightOutputs)
{
    TPrjWriter out;
    WriteOldBase(out, otZaehler, 90, "ZR4");
    // Old records store the output count before the pins. All eight output pins follow regardless,
    // with "." for unused ones.
    out.WriteByte(2);
    // In the old format the reset pin comes before the clock, and the second pin carries the
    // inversion flag.
    WriteOldPin(out, otInput, "RB.0", psLeft, false);
    WriteOldPin(out, otInput, "RB.1", psLeft, true);
    for (int k = 0; k < 8; ++k)
        WriteOldPin(out, otOutput, k < 2 ? "RD." + std::to_string(k) : ".", psRight, false);
    WriteOldTail(out, 4, 255);
    TOZaehler counter(0, 0);
    TPrjReader in(out.Bytes());
    counter.LoadOld(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(counter.Name, "ZR4");
    EXPECT_EQ(counter.OutputCount, 2);
    EXPECT_EQ(counter.Reset->Name, "RB.0");
    EXPECT_EQ(counter.Clock->Name, "RB.1");
    EXPECT_EQ(counter.Clock->Inverted, 1);
    EXPECT_EQ(counter.Outputs[1]->Name, "RD.1");
    EXPECT_EQ(counter.Outputs[2]->Visible, 0);
    EXPECT_EQ(counter.Height, 60);
    EXPECT_EQ(counter.Page, 4);
}

TEST_F(Counter, DeclaresItsCountAndTheUsedOutputs)
{
    TOZaehler* counter = NewCounter(2);
    counter->Outputs[0]->Name = "RD.0";
    counter->Outputs[1]->Name = "RD.1";
    counter->Outputs[2]->Name = "RD.2"; // not used
    counter->AllocateVars();
    ASSERT_NE(FindSignal("ZR1"), nullptr);
    const TSignalRec& port = SignalList.back();
    EXPECT_EQ(port.Name, "RD");
    // The direction characters from index 5 stand for bits 2, 1 and 0, where '1' means input. Only
    // RD.0 and RD.1 become outputs because only two outputs are used.
    EXPECT_EQ(port.Direction.substr(5), "100"); // RD.2 stays an input
}
