/*
 * Drives the shift register block step by step: each step sets D, clock and reset, runs one
 * SimStep and compares the register variable, the QS output and every visible output bit. Left
 * shifts take D into bit 0 and right shifts into bit 7, on rising clock edges only. QS shows the
 * bit at the end the register shifts towards, updated once the clock falls. Further tests cover
 * the record's last byte, refused output counts, layout when outputs are removed, the open-input
 * check and the drawn direction.
 */
#include "blocks/logic/OSRegist.h"

#include "blocks/logic/OKnoten.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "support/RecordingCanvas.h"
#include "support/ElementFixture.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

namespace {

class ShiftRegister : public TElementTest {
protected:
    // A register with its variable in the signal list, reset for a run.
    TOSRegist* NewRegister(bool shiftRight, uint8_t outputs = 8)
    {
        auto* block = static_cast<TOSRegist*>(CreateObjectByType(otSRegist, 100, 100));
        block->Name = "SRL1";
        block->ShiftRight = shiftRight;
        block->OutputCount = outputs;
        block->Layout();
        // The register value is held in the signal list under the block's name, which RunSteps
        // reads back through FindSignal.
        SignalList.push_back({"SRL1"});
        block->SimReset();
        return block;
    }
};

// One row of a run: the inputs applied before the step, then the register byte and QS expected
// after it.
struct TStep {
    uint8_t D, Clock, Reset;
    uint8_t Value; // register after the step
    uint8_t QS;
};

void RunSteps(TOSRegist& block, const std::vector<TStep>& steps)
{
    for (size_t i = 0; i < steps.size(); ++i) {
        const TStep& step = steps[i];
        block.D->SetValue(step.D);
        block.Clock->SetValue(step.Clock);
        block.Reset->SetValue(step.Reset);
        block.SimStep();
        EXPECT_EQ(*FindSignal("SRL1"), step.Value) << "step " << i;
        EXPECT_EQ(block.QS->GetValue(), step.QS) << "step " << i;
        // Output k carries bit k of the register, so Q1 is bit 0; with fewer outputs only the low
        // bits are checked.
        for (int k = 0; k < block.OutputCount; ++k)
            EXPECT_EQ(block.Outputs[k]->GetValue(), (step.Value >> k) & 1) << "step " << i << " Q" << k + 1;
    }
}

} // namespace

// Each rising edge shifts left and takes D 1 into bit 0, giving 0x01, 0x03 and so on up to 0xFF
// after eight edges; QS, showing bit 7, turns 1 only on the falling step after the eighth edge.
TEST_F(ShiftRegister, EightEdgesWithDHighFillALeftShiftFromBitZero)
{
    TOSRegist* block = NewRegister(false);
    std::vector<TStep> steps;
    uint8_t value = 0;
    for (int edge = 0; edge < 8; ++edge) {
        value = static_cast<uint8_t>(value << 1 | 1);
        steps.push_back({1, 1, 0, value, 0});                                // QS waits for the clock to fall
        steps.push_back({1, 0, 0, value, static_cast<uint8_t>(value >> 7)}); // then shows bit 7
    }
    RunSteps(*block, steps);
    EXPECT_EQ(*FindSignal("SRL1"), 0xFFu);
}

TEST_F(ShiftRegister, ShiftsOnRisingEdgesOnlyInEitherDirection)
{
    // A held clock shifts once; D changing while the clock is high is not taken.
    TOSRegist* left = NewRegister(false);
    RunSteps(*left, {{1, 1, 0, 0x01, 0}, {0, 1, 0, 0x01, 0}, {0, 0, 0, 0x01, 0}, {0, 1, 0, 0x02, 0},
                     {1, 0, 0, 0x02, 0}, {1, 1, 0, 0x05, 0}, {0, 0, 0, 0x05, 0}});
    ClearProject();
    SignalList.clear();
    // Three outputs show only bits 0 to 2, all zero here, while the register byte checks the full
    // value: D enters at bit 7, 0x80 shifts to 0x40, then D 1 gives 0xA0 and 0xD0.
    TOSRegist* right = NewRegister(true, 3);
    RunSteps(*right, {{1, 1, 0, 0x80, 0}, {0, 0, 0, 0x80, 0}, {0, 1, 0, 0x40, 0}, {0, 0, 0, 0x40, 0},
                      {1, 1, 0, 0xA0, 0}, {1, 0, 0, 0xA0, 0}, {1, 1, 0, 0xD0, 0}, {1, 1, 0, 0xD0, 0},
                      {0, 0, 0, 0xD0, 0}});
}

TEST_F(ShiftRegister, ResetClearsTheRegisterAndQS)
{
    // Eight edges with D 1 fill a right shift to 0xFF; QS shows bit 0, so it reads 1 only after
    // the clock falls following the edge that sets that bit.
    TOSRegist* block = NewRegister(true);
    RunSteps(*block, {{1, 1, 0, 0x80, 0}, {1, 0, 0, 0x80, 0}, {1, 1, 0, 0xC0, 0}, {1, 0, 0, 0xC0, 0},
                      {1, 1, 0, 0xE0, 0}, {1, 0, 0, 0xE0, 0}, {1, 1, 0, 0xF0, 0}, {1, 0, 0, 0xF0, 0},
                      {1, 1, 0, 0xF8, 0}, {1, 0, 0, 0xF8, 0}, {1, 1, 0, 0xFC, 0}, {1, 0, 0, 0xFC, 0},
                      {1, 1, 0, 0xFE, 0}, {1, 0, 0, 0xFE, 0}, {1, 1, 0, 0xFF, 0}, {1, 0, 0, 0xFF, 1},
                      // reset while the clock is high, then a rising edge under reset shifts nothing
                      {1, 1, 0, 0xFF, 1}, {1, 1, 1, 0x00, 0}, {1, 0, 1, 0x00, 0}, {1, 1, 1, 0x00, 0},
                      // released with the clock still high: that counts as the edge
                      {1, 1, 0, 0x80, 0}});
}

// With all three inputs inverted a raw 0 is active: a clock going from 1 to 0 is the edge, D 0
// shifts in a 1, and reset held at 1 is released.
TEST_F(ShiftRegister, InvertedInputsAreActiveLow)
{
    TOSRegist* block = NewRegister(false, 1);
    block->Clock->Inverted = 1;
    block->D->Inverted = 1;
    block->Reset->Inverted = 1;
    // Step two takes raw D 0 as 1 for 0x01, step four takes raw D 1 as 0 for 0x02, and the last
    // step drives reset to raw 0 and clears the register.
    RunSteps(*block, {{0, 1, 1, 0x00, 0}, {0, 0, 1, 0x01, 0}, {1, 1, 1, 0x01, 0}, {1, 0, 1, 0x02, 0},
                      {1, 0, 0, 0x00, 0}});
}

TEST_F(ShiftRegister, RecordKeepsTheDirectionOnlyWhenShiftingRight)
{
    for (bool shiftRight : {false, true}) {
        TOSRegist* block = NewRegister(shiftRight, 5);
        block->Outputs[4]->Name = "RB.4";
        TPrjWriter out;
        block->Save(out);
        const std::vector<uint8_t>& bytes = out.Bytes();
        // The last byte is 1 for a right shift and the output count, 5 here, for a left shift;
        // Load restores both count and direction either way.
        EXPECT_EQ(bytes.back(), shiftRight ? 1 : 5) << shiftRight;

        TOSRegist copy(0, 0);
        // The copy starts in the other direction, so the check shows Load sets it rather than
        // keeping the copy's value.
        copy.ShiftRight = !shiftRight;
        TPrjReader in(bytes);
        copy.Load(in);
        EXPECT_EQ(copy.ShiftRight, shiftRight);
        EXPECT_EQ(copy.OutputCount, 5);
        EXPECT_EQ(copy.Outputs[4]->Name, "RB.4");
        // Five outputs give a loaded height of 120, and output five keeps its net name.
        EXPECT_EQ(copy.Height, 120);
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

TEST_F(ShiftRegister, CorruptOutputCountIsRefused)
{
    TOSRegist* block = NewRegister(false, 2);
    TPrjWriter out;
    block->Save(out);
    // The count sits in the last byte of this left-shift record; each of 0, 9 and 255 must throw
    // on Load.
    for (uint8_t count : {0, 9, 255}) {
        std::vector<uint8_t> bad = out.Bytes();
        bad.back() = count;
        TOSRegist target(0, 0);
        TPrjReader in(bad);
        EXPECT_THROW(target.Load(in), PrjIOError) << int(count);
    }
}

// Eight outputs give a height of 180 and two give 80; output 7, wired to a node, must be hidden
// and unlinked when the count drops, and the node loses its link.
TEST_F(ShiftRegister, LayoutHidesAndUnlinksUnusedOutputs)
{
    TOSRegist* block = NewRegister(false, 8);
    auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 300, 300));
    NodeConnect(node, block->Outputs[6]);
    EXPECT_EQ(block->Height, 180);
    block->OutputCount = 2;
    block->Layout();
    EXPECT_EQ(block->Height, 80);
    EXPECT_EQ(block->Outputs[1]->Visible, 1);
    EXPECT_EQ(block->Outputs[6]->Visible, 0);
    EXPECT_EQ(block->Outputs[6]->Connected, nullptr);
    EXPECT_EQ(node->LinkCount, 0);
}

// Only the clock has a name, so Check reports error 18 twice, first for D and then for RES.
TEST_F(ShiftRegister, CheckNamesEachOpenInput)
{
    TOSRegist* block = NewRegister(false);
    block->Clock->Name = "RB.0";
    block->Check();
    ASSERT_EQ(sink.Messages.size(), 2u);
    EXPECT_EQ(sink.Messages[0].Heading, "Fehler 18");
    EXPECT_NE(sink.Messages[0].Text.find("D"), std::string::npos);
    EXPECT_NE(sink.Messages[1].Text.find("RES"), std::string::npos);
}

// Draw writes SHR as text for a right shift and SHL for a left shift.
TEST_F(ShiftRegister, DrawsItsDirection)
{
    for (bool shiftRight : {false, true}) {
        TOSRegist* block = NewRegister(shiftRight);
        TRecordingCanvas canvas;
        block->Draw(canvas, 0, 0);
        bool found = false;
        for (const TDrawOp& text : canvas.OfKind("text"))
            found |= text.Text == (shiftRight ? "SHR" : "SHL");
        EXPECT_TRUE(found) << shiftRight;
    }
}
