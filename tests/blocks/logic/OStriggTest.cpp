/*
 * Checks the Schmitt trigger block, whose Q rises once IN reaches the set point and falls once IN
 * drops below set point minus hysteresis, at a width chosen by Resolution. NewTrigger names the
 * IN, set point and hysteresis pins, either with constants or with variables that Variable adds to
 * the signal list. Tests then write through the returned reference and call SimStep. Others cover
 * inverted Q, a missing input, the record's resolution byte, Check's refusals and the drawn width.
 */
#include "blocks/logic/OStrigg.h"

#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "support/RecordingCanvas.h"
#include "support/ElementFixture.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

namespace {

class SchmittTrigger : public TElementTest {
protected:
    // Resolution is set and Layout run before the pins are named; a numeric name such as 100 is
    // used as a constant, any other name as a signal list variable.
    TOStrigg* NewTrigger(uint8_t resolution, const std::string& setPoint, const std::string& hysteresis)
    {
        auto* block = static_cast<TOStrigg*>(CreateObjectByType(otStrigg, 100, 100));
        block->Name = "ST1";
        block->Resolution = resolution;
        block->Layout();
        block->In->Name = "IN";
        block->SetPoint->Name = setPoint;
        block->Hysteresis->Name = hysteresis;
        return block;
    }

    // Adds a variable to the signal list and hands back its data word, which tests write to set
    // IN, SP or HY.
    uint32_t& Variable(const std::string& name)
    {
        SignalList.push_back({name});
        return SignalList.back().Data;
    }
};

} // namespace

// Set point 100 and hysteresis 10: Q goes to 1 at IN 100 and holds through 90, and 89, below 100 -
// 10, clears it; at resolution 0 only the low 8 bits of IN count.
TEST_F(SchmittTrigger, RisesAtTheSetPointAndFallsBelowTheHysteresis)
{
    uint32_t& in = Variable("IN");
    TOStrigg* block = NewTrigger(0, "100", "10");
    block->SimReset();
    const struct {
        uint32_t in;
        uint8_t q;
    } steps[] = {{0, 0}, {99, 0}, {100, 1}, {95, 1}, {90, 1}, {89, 0}, {99, 0}, {255, 1}, {0x164, 1}, {0x159, 0}};
    for (const auto& step : steps) {
        in = step.in; // 8 bits: 0x164 reads as 100, 0x159 as 89
        block->SimStep();
        EXPECT_EQ(block->Q->GetValue(), step.q) << step.in;
    }
}

// Resolution 1 reads 16 bits, so 0x11000 reads as 0x1000; 2 reads 24 bits and 3 all 32. In the
// first row the fall threshold is 0x1000 - 0x0100 = 0x0F00, so 0x0EFF clears Q. No row may raise a
// message.
TEST_F(SchmittTrigger, WideValuesFromVariablesAndAThresholdBelowZero)
{
    struct Row {
        uint8_t resolution;
        uint32_t setPoint, hysteresis;
        std::vector<std::pair<uint32_t, uint8_t>> steps; // IN, Q after the step
    } rows[] = {
        {1, 0x1000, 0x0100, {{0x0FFF, 0}, {0x1000, 1}, {0x0F00, 1}, {0x0EFF, 0}, {0x11000, 1}, {0x10EFF, 0}}},
        {2, 0x800000, 0x10, {{0x7FFFFF, 0}, {0xFFFFFF, 1}, {0x7FFFF0, 1}, {0x7FFFEF, 0}}},
        {3, 0xF0000000, 0x70000000, {{0xEFFFFFFF, 0}, {0xF0000000, 1}, {0x80000000, 1}, {0x7FFFFFFF, 0}}},
        // SP - HY below zero: once set, Q stays set
        {0, 5, 10, {{4, 0}, {5, 1}, {0, 1}}},
        {3, 1, 0xFFFFFFFF, {{1, 1}, {0, 1}}},
    };
    for (const Row& row : rows) {
        SignalList.clear();
        uint32_t& in = Variable("IN");
        Variable("SP") = row.setPoint;
        Variable("HY") = row.hysteresis;
        TOStrigg* block = NewTrigger(row.resolution, "SP", "HY");
        block->SimReset();
        for (const auto& [value, q] : row.steps) {
            in = value;
            block->SimStep();
            EXPECT_EQ(block->Q->GetValue(), q) << "resolution " << int(row.resolution) << " IN " << std::hex << value;
        }
        // Each row deletes its block, and the next row clears the signal list first, so rows share
        // nothing.
        DeleteObject(block);
    }
    EXPECT_TRUE(sink.Messages.empty());
}

// With Q inverted its stored Value is the inverse of the trigger state: 1 after reset, 0 once 60
// reaches 50, still 0 at 46 since that is above 50 - 5, and 1 again at 44.
TEST_F(SchmittTrigger, InvertedQReadsItsOwnLevel)
{
    uint32_t& in = Variable("IN");
    TOStrigg* block = NewTrigger(0, "50", "5");
    block->Q->Inverted = 1;
    block->SimReset();
    EXPECT_EQ(block->Q->Value, 1);
    in = 60;
    block->SimStep();
    EXPECT_EQ(block->Q->Value, 0);
    in = 46;
    block->SimStep();
    EXPECT_EQ(block->Q->Value, 0);
    in = 44;
    block->SimStep();
    EXPECT_EQ(block->Q->Value, 1);
}

// IN is never added to the signal list, so SimReset reports one error 18 naming ST1, and Q stays
// 0.
TEST_F(SchmittTrigger, AMissingInputIsReportedAndLeavesQReset)
{
    TOStrigg* block = NewTrigger(0, "100", "10");
    block->SimReset();
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Heading, "Fehler 18");
    EXPECT_NE(sink.Messages[0].Text.find("ST1"), std::string::npos);
    block->SimStep();
    EXPECT_EQ(block->Q->GetValue(), 0);
}

// Resolution is the record's last byte; at 3 all three value pins load as 32-bit pins, and a 4
// there is refused.
TEST_F(SchmittTrigger, RecordRoundTripLayoutAndCorruptResolution)
{
    TOStrigg* block = NewTrigger(3, "1000", "HY");
    TPrjWriter out;
    block->Save(out);
    const std::vector<uint8_t>& bytes = out.Bytes();
    ASSERT_EQ(bytes.back(), 3);
    TOStrigg copy(0, 0);
    TPrjReader in(bytes);
    copy.Load(in);
    EXPECT_EQ(copy.Resolution, 3);
    EXPECT_EQ(copy.SetPoint->Name, "1000");
    for (TOAnschluss* pin : {copy.In, copy.SetPoint, copy.Hysteresis})
        EXPECT_EQ(pin->Kind, pk32);

    std::vector<uint8_t> bad = bytes;
    bad.back() = 4;
    TOStrigg target(0, 0);
    TPrjReader badIn(bad);
    EXPECT_THROW(target.Load(badIn), PrjIOError);
}

// A constant on IN gives error 73 and the unwired Q gives error 17, in that order.
TEST_F(SchmittTrigger, CheckRefusesAConstantInputAndAnOpenOutput)
{
    TOStrigg* block = NewTrigger(0, "100", "10");
    block->In->Name = "7";
    block->Check();
    ASSERT_EQ(sink.Messages.size(), 2u);
    EXPECT_EQ(sink.Messages[0].Heading, "Fehler 73");
    EXPECT_EQ(sink.Messages[1].Heading, "Fehler 17");
}

// Resolution 1 is drawn as its bit count, 16.
TEST_F(SchmittTrigger, DrawsItsWidth)
{
    TOStrigg* block = NewTrigger(1, "1", "1");
    TRecordingCanvas canvas;
    block->Draw(canvas, 0, 0);
    bool found = false;
    for (const TDrawOp& text : canvas.OfKind("text"))
        found |= text.Text == "16";
    EXPECT_TRUE(found);
}
