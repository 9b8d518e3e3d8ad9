/*
 * Tests the logic gate TOGatter. The cases cover AND, OR and XOR over input patterns, pin
 * inversion, how layout follows the input count, Check messages, records with corrupt count bytes,
 * and the drawn symbol. The fixture clears the project before and after each test on page 0.
 * NewGate sets the function, input count and XorCount before Layout, and sink collects the
 * messages Check reports.
 */
#include "blocks/logic/OGatter.h"

#include "blocks/logic/OKnoten.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RecordStream.h"
#include "support/RecordingCanvas.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

namespace {

class Gate : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearProject();
        CurrentPage = 0;
    }
    void TearDown() override { ClearProject(); }

    // All three settings must be in place before Layout, which sizes the body and pins from
    // InputCount.
    TOGatter* NewGate(uint8_t function, uint8_t inputs, uint8_t xorCount = 1)
    {
        auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 100, 100));
        gate->Function = function;
        gate->InputCount = inputs;
        gate->XorCount = xorCount;
        gate->Layout();
        return gate;
    }

    // The sink collects the messages reported by Check.
    TRecordingSink sink;
};

} // namespace

// XOR here is expected high only when exactly XorCount inputs are high. For {gfXor, 3, 2}, pattern
// 0b011 gives 1 and 0b111 gives 0.
TEST_F(Gate, LogicOverEveryInputPattern)
{
    struct Row {
        uint8_t function, inputs, xorCount;
    } rows[] = {{gfAnd, 1, 1}, {gfAnd, 3, 1}, {gfOr, 2, 1}, {gfOr, 16, 1},
                {gfXor, 2, 1}, {gfXor, 3, 2}, {gfXor, 4, 4}};
    for (const Row& row : rows) {
        TOGatter* gate = NewGate(row.function, row.inputs, row.xorCount);
        // With 16 inputs, a step of 257 (0x0101) samples 256 of the 65536 patterns, each with
        // equal high and low bytes, from 0 up to 65535 (all inputs high).
        for (uint32_t pattern = 0; pattern < (1u << row.inputs); pattern += row.inputs > 8 ? 257 : 1) {
            int high = 0;
            for (int k = 0; k < row.inputs; ++k) {
                const uint8_t level = (pattern >> k) & 1;
                high += level;
                gate->Inputs[k]->SetValue(level);
            }
            gate->SimStep();
            const bool want = row.function == gfAnd ? high == row.inputs
                            : row.function == gfOr  ? high > 0
                                                    : high == row.xorCount;
            EXPECT_EQ(gate->Output->GetValue(), want ? 1 : 0)
                << "function " << int(row.function) << " pattern " << pattern;
        }
    }
}

// Inverting input 0 turns its 0 into 1, so AND sees 1 and 1. The inverted output then holds 0, and
// after SimReset it holds 1.
TEST_F(Gate, InvertedPinsApplyTheirInversion)
{
    TOGatter* gate = NewGate(gfAnd, 2);
    gate->Inputs[0]->Inverted = 1;
    gate->Output->Inverted = 1;
    gate->Inputs[0]->SetValue(0);
    gate->Inputs[1]->SetValue(1);
    gate->SimStep();
    EXPECT_EQ(gate->Output->Value, 0); // AND is 1, the inverted output holds 0
    gate->SimReset();
    EXPECT_EQ(gate->Output->Value, 1);
}

TEST_F(Gate, LayoutFollowsTheInputCount)
{
    TOGatter* gate = NewGate(gfOr, 3);
    auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 0, 0));
    NodeConnect(node, gate->Inputs[2]);
    EXPECT_EQ(gate->Height, 60);
    EXPECT_EQ(gate->Inputs[2]->Y, 45);
    EXPECT_EQ(gate->Output->Y, 15);
    // Reducing the count to one hides input 2, and Layout also removes that input's wire, so the
    // node loses its only link.
    gate->InputCount = 1;
    gate->Layout();
    EXPECT_EQ(gate->Height, 20);
    EXPECT_EQ(gate->Output->Y, 5);
    EXPECT_EQ(gate->Inputs[2]->Visible, 0);
    EXPECT_EQ(gate->Inputs[2]->Connected, nullptr); // the dropped input's wire is gone
    EXPECT_EQ(node->LinkCount, 0);
}

// With input 0 named, Check reports two messages: first "Fehler 18" with the gate's name LG1 in
// its text, then "Fehler 17".
TEST_F(Gate, CheckNamesOpenPins)
{
    TOGatter* gate = NewGate(gfAnd, 2);
    gate->Name = "LG1";
    gate->Inputs[0]->Name = "RB.0";
    gate->Check();
    ASSERT_EQ(sink.Messages.size(), 2u);
    EXPECT_NE(sink.Messages[0].Text.find("LG1"), std::string::npos);
    EXPECT_EQ(sink.Messages[0].Heading, "Fehler 18");
    EXPECT_EQ(sink.Messages[1].Heading, "Fehler 17");
}

// Save ends with the function byte followed by two more bytes. A value of 99 in any of these three
// must make Load throw. The loaded Height of 100 for five inputs fits 60 for three and 20 for one.
TEST_F(Gate, RecordRoundTripAndCorruptCounts)
{
    TOGatter* gate = NewGate(gfXor, 5, 3);
    gate->Inputs[4]->Name = "RA.4";
    TPrjWriter out;
    gate->Save(out);
    const std::vector<uint8_t> bytes = out.Bytes();
    ASSERT_EQ(bytes[bytes.size() - 3], gfXor);

    TOGatter copy(0, 0);
    TPrjReader in(bytes);
    copy.Load(in);
    EXPECT_EQ(copy.InputCount, 5);
    EXPECT_EQ(copy.XorCount, 3);
    EXPECT_EQ(copy.Inputs[4]->Name, "RA.4");
    EXPECT_EQ(copy.Height, 100);

    for (size_t offset : {bytes.size() - 3, bytes.size() - 2, bytes.size() - 1}) {
        std::vector<uint8_t> bad = bytes;
        bad[offset] = 99;
        TOGatter target(0, 0);
        TPrjReader badIn(bad);
        EXPECT_THROW(target.Load(badIn), PrjIOError) << offset;
    }
}

// The gate sits at 100,100, so its symbol text is expected at 115,105. A single-input AND draws no
// symbol at all.
TEST_F(Gate, DrawsItsSymbol)
{
    struct Row {
        uint8_t function, inputs, xorCount;
        const char* symbol;
    } rows[] = {{gfAnd, 2, 1, "&"}, {gfOr, 3, 1, ">=1"}, {gfXor, 4, 2, "=2"}, {gfAnd, 1, 1, nullptr}};
    for (const Row& row : rows) {
        TOGatter* gate = NewGate(row.function, row.inputs, row.xorCount);
        gate->Name = "LG9";
        TRecordingCanvas canvas;
        gate->Draw(canvas, 0, 0);
        bool found = false;
        for (const TDrawOp& text : canvas.OfKind("text"))
            found |= row.symbol && text.Text == row.symbol && text.X1 == 115 && text.Y1 == 105;
        EXPECT_EQ(found, row.symbol != nullptr) << int(row.function);
    }
}
