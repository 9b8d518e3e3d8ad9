/*
 * Tests the one-shot block: one output pulse per rising input edge in its direct and delayed
 * variants, the effect of inverted pins, its body size and drawn labels, the open-pin messages of
 * Check, and saving and loading of current and old records. Each test builds blocks through the
 * fixture, and Pulses drives a reset block one input level per simulation step, collecting OUT
 * after every step.
 */
#include "blocks/periph/OShot.h"

#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RecordStream.h"
#include "support/ElementFixture.h"
#include "support/OldRecordBytes.h"
#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class OneShot : public TElementTest {
protected:
    TOShot* NewShot(bool delayed)
    {
        auto* shot = static_cast<TOShot*>(CreateObjectByType(otShot, 100, 100));
        // Delayed holds 1 or 0, the same value Save later writes as the record's version byte.
        shot->Delayed = delayed ? 1 : 0;
        return shot;
    }

    // OUT after each step of the input levels, from a reset.
    static std::string Pulses(TOShot& shot, const std::string& levels)
    {
        // Resetting first makes each result depend only on the given levels, starting from an idle
        // block; any character but '1' counts as low.
        shot.SimReset();
        std::string out;
        for (char level : levels) {
            shot.Input->SetValue(level == '1' ? 1 : 0);
            shot.SimStep();
            out += shot.Output->GetValue() ? '1' : '0';
        }
        return out;
    }
};

} // namespace

TEST_F(OneShot, EachRisingEdgeGivesOneStepPulse)
{
    // Each row gives the input and the expected OUT per step for both variants. In the first row
    // the input rises at step 2, so the direct block pulses at step 2 and the delayed one at step
    // 3. The last row shows that a high level at the very first step counts as an edge after
    // reset.
    struct Row {
        const char* In;
        const char* Direct;
        const char* Delayed;
    } rows[] = {
        {"0011111100", "0010000000", "0001000000"}, // held high: one pulse
        {"0100000000", "0100000000", "0010000000"}, // a one-step input pulse
        // Every new edge; the delayed variant is still busy with its pulse
        // when the input rises again one step after falling.
        {"0101010000", "0101010000", "0010001000"},
        {"1100110000", "1000100000", "0100010000"}, // high from the start
    };
    // Fresh blocks for every row, both fed the same levels; the input string is streamed into any
    // failure message.
    for (const Row& row : rows) {
        TOShot* direct = NewShot(false);
        TOShot* delayed = NewShot(true);
        EXPECT_EQ(Pulses(*direct, row.In), row.Direct) << row.In;
        EXPECT_EQ(Pulses(*delayed, row.In), row.Delayed) << row.In;
    }
}

TEST_F(OneShot, InvertedPinsReactToTheFallingWireAndPulseLow)
{
    TOShot* shot = NewShot(false);
    // With an inverted input, a falling wire is a rising edge inside the block, and with an
    // inverted output the pulse shows as a low wire. Tracing 1,1,0,0,1,0: the falls at steps 2 and
    // 5 each drop the wire for one step and the rise at step 4 does nothing, giving 110110.
    shot->Input->Inverted = 1;
    shot->Output->Inverted = 1;
    shot->SimReset();
    EXPECT_EQ(shot->Output->Value, 1); // idle output is high on the wire
    std::string wire;
    for (uint8_t level : {1, 1, 0, 0, 1, 0}) {
        shot->Input->SetValue(level);
        shot->SimStep();
        wire += shot->Output->Value ? '1' : '0';
    }
    EXPECT_EQ(wire, "110110");
}

TEST_F(OneShot, BodyPinsAndVariantText)
{
    TOShot* shot = NewShot(true);
    EXPECT_EQ(shot->Name, "OS");
    EXPECT_EQ(shot->Width, 90);
    EXPECT_EQ(shot->Height, 40);
    EXPECT_EQ(shot->Input->Description, "IN");
    EXPECT_EQ(shot->Output->Description, "OUT");
    EXPECT_EQ(shot->Output->X, 70);
    TRecordingCanvas canvas;
    // Drawing once per variant onto the same canvas collects both labels, "1 D-Shot" from the
    // delayed block and "1 Shot" from the direct one.
    shot->Draw(canvas, 0, 0);
    shot->Delayed = 0;
    shot->Draw(canvas, 0, 0);
    std::vector<std::string> texts;
    for (const TDrawOp& text : canvas.OfKind("text"))
        texts.push_back(text.Text);
    for (const char* want : {"1 D-Shot", "1 Shot", "IN", "OUT"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
}

TEST_F(OneShot, CheckNamesBothOpenPins)
{
    TOShot* shot = NewShot(false);
    shot->Name = "OS3";
    // Both pins of a new block are open, so Check reports the input first as Fehler 18 and then
    // the output as Fehler 17, each text naming block and pin as in "OS3: IN".
    shot->Check();
    ASSERT_EQ(sink.Messages.size(), 2u);
    EXPECT_EQ(sink.Messages[0].Heading, "Fehler 18");
    EXPECT_NE(sink.Messages[0].Text.find("OS3: IN"), std::string::npos) << sink.Messages[0].Text;
    EXPECT_EQ(sink.Messages[1].Heading, "Fehler 17");
    EXPECT_NE(sink.Messages[1].Text.find("OS3: OUT"), std::string::npos) << sink.Messages[1].Text;
}

TEST_F(OneShot, RecordKeepsTheVariantInItsVersionByteAndRefusesOthers)
{
    for (bool delayed : {false, true}) {
        TOShot* shot = NewShot(delayed);
        shot->Input->Name = "RB.0";
        shot->Output->Inverted = 1;
        TPrjWriter out;
        shot->Save(out);
        const std::vector<uint8_t> bytes = out.Bytes();
        // Type, name "OS" (length and two bytes), number: then the version byte.
        ASSERT_GT(bytes.size(), 8u);
        EXPECT_EQ(bytes[8], delayed ? 1 : 0);

        TOShot copy(0, 0);
        // Starting from the opposite variant proves that Load sets Delayed from the record.
        copy.Delayed = delayed ? 0 : 1;
        TPrjReader in(bytes);
        copy.Load(in);
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(copy.Delayed, delayed ? 1 : 0);
        EXPECT_EQ(copy.Input->Name, "RB.0");
        EXPECT_EQ(copy.Output->Inverted, 1);
        TPrjWriter again;
        copy.Save(again);
        // Saving the loaded copy must give the same record byte for byte.
        EXPECT_EQ(again.Bytes(), bytes);

        std::vector<uint8_t> bad = bytes;
        // 2 is neither variant, so Load must refuse the record with PrjIOError.
        bad[8] = 2;
        TOShot target(0, 0);
        TPrjReader badIn(bad);
        EXPECT_THROW(target.Load(badIn), PrjIOError);
    }
}

TEST_F(OneShot, OldRecordReadsBothPinsThePageAndSkipsTheReserve)
{
    TPrjWriter out;
    // The helpers build the old layout: base record, input and output pins with their sides and
    // inversion, then a tail with page 2 and 256 reserve bytes. Remaining at zero shows that the
    // reserve is read past.
    WriteOldBase(out, otShot, 90, "OS5");
    WriteOldPin(out, otInput, "RB.1", psLeft, true);
    WriteOldPin(out, otOutput, "RD.3", psRight, false);
    WriteOldTail(out, 2, 256);
    TOShot shot(0, 0);
    TPrjReader in(out.Bytes());
    shot.LoadOld(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(shot.Name, "OS5");
    EXPECT_EQ(shot.Page, 2);
    EXPECT_EQ(shot.Input->Name, "RB.1");
    EXPECT_EQ(shot.Input->Inverted, 1);
    EXPECT_EQ(shot.Output->Name, "RD.3");
}
