/*
 * Tests for the comparison block. The fixture builds a named block with a given relation and data
 * width and lays it out. Each test then drives one path: simulation reads the two operands from
 * SignalList by pin name and sets the output pin, Save and Load write and read the record, Layout
 * repositions pins, Check reports problems, and Draw renders the block. Messages land in the
 * fixture's sink.
 */
#include "blocks/logic/OVergl.h"

#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "support/RecordingCanvas.h"
#include "support/ElementFixture.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

namespace {

class Compare : public TElementTest {
protected:
    // Layout runs after Relation and DataWidth are set, so the output description (for example
    // "A<=B") and pin kind match them.
    TOVergl* NewCompare(uint8_t relation, uint8_t width)
    {
        auto* block = static_cast<TOVergl*>(CreateObjectByType(otVergl, 100, 100));
        block->Name = "IF1";
        block->Relation = relation;
        block->DataWidth = width;
        block->Layout();
        return block;
    }
};

} // namespace

TEST_F(Compare, SixRelationsOverUnsignedValuesOfEveryWidth)
{
    // Widths 0 to 3 select 8, 16, 24 and 32 bits, so operands are cut to that many low bits before
    // comparing. For example, at width 2, 0x01000005 becomes 5 and 6 stays 6, so A<B.
    struct Row {
        uint8_t width;
        uint32_t a, b; // as the variables hold them
        bool greater, equal;
    } rows[] = {
        {0, 5, 3, true, false},          {0, 3, 5, false, false},           {0, 200, 200, false, true},
        {0, 0x1FF, 0x0FF, false, true},  // cut to 8 bits: equal
        {1, 0x0100, 0x00FF, true, false}, {1, 0xFFFF, 0x8000, true, false}, {1, 0x1234, 0x1234, false, true},
        {2, 0x800000, 0x7FFFFF, true, false}, {2, 0x01000005, 0x00000006, false, false},
        {3, 0x80000000, 0x7FFFFFFF, true, false}, // unsigned: no sign bit
        {3, 0xFFFFFFFF, 0, true, false},   {3, 0xFFFFFFFE, 0xFFFFFFFF, false, false},
    };
    for (const Row& row : rows) {
        SignalList.clear();
        SignalList.push_back({"VA"});
        SignalList.push_back({"VB"});
        SignalList.front().Data = row.a;
        SignalList.back().Data = row.b;
        // Indexed by relation number, in this order: greater, greater or equal, equal, less or
        // equal, less, and not equal. Each entry is derived from the row's greater and equal
        // flags.
        const bool expected[] = {row.greater, row.greater || row.equal, row.equal,
                                 !row.greater, !row.greater && !row.equal, !row.equal};
        for (uint8_t relation = 0; relation < TOVergl::RelationCount; ++relation) {
            TOVergl* block = NewCompare(relation, row.width);
            block->A->Name = "VA";
            block->B->Name = "VB";
            // SimReset binds the pins to the freshly rebuilt SignalList, so it must follow the
            // renaming and come before SimStep.
            block->SimReset();
            block->SimStep();
            EXPECT_EQ(block->Out->GetValue(), expected[relation] ? 1 : 0)
                << "width " << int(row.width) << " a " << row.a << " b " << row.b << " relation " << int(relation);
            DeleteObject(block);
        }
    }
    EXPECT_TRUE(sink.Messages.empty());
}

TEST_F(Compare, ConstantsTakeTheirOwnCellAndUnknownNamesAreReported)
{
    SignalList.push_back({"VA"});
    SignalList.front().Data = 7;
    TOVergl* block = NewCompare(crGreater, 0);
    block->A->Name = "VA";
    // A numeric pin name is a constant and is not looked up in SignalList. With A=7, 7>6 gives 1.
    block->B->Name = "6";
    block->SimReset();
    block->SimStep();
    EXPECT_EQ(block->Out->GetValue(), 1);
    // Clears the last result so the output can be seen staying 0 when the next reset fails.
    block->ClearValue();

    block->B->Name = "NOWHERE";
    block->SimReset();
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Heading, "Fehler 18");
    EXPECT_NE(sink.Messages[0].Text.find("IF1"), std::string::npos);
    block->SimStep(); // nothing to compare: the output stays reset
    EXPECT_EQ(block->Out->GetValue(), 0);
}

TEST_F(Compare, RecordRoundTripAndCorruptFields)
{
    TOVergl* block = NewCompare(crLessEqual, 2);
    block->A->Name = "CNT";
    TPrjWriter out;
    block->Save(out);
    const std::vector<uint8_t>& bytes = out.Bytes();
    // The record ends with the relation byte and then the width byte.
    ASSERT_EQ(bytes[bytes.size() - 2], crLessEqual);
    ASSERT_EQ(bytes.back(), 2);

    TOVergl copy(0, 0);
    TPrjReader in(bytes);
    copy.Load(in);
    EXPECT_EQ(copy.Relation, crLessEqual);
    EXPECT_EQ(copy.DataWidth, 2);
    EXPECT_EQ(copy.A->Name, "CNT");
    EXPECT_EQ(copy.A->Kind, pk24);
    EXPECT_EQ(copy.Out->Description, "A<=B");

    for (size_t offset : {bytes.size() - 2, bytes.size() - 1}) {
        std::vector<uint8_t> bad = bytes;
        // A value of 6 is out of range for both fields, since the relations are numbered 0 to 5
        // and the widths 0 to 3, so Load must throw.
        bad[offset] = 6;
        TOVergl target(0, 0);
        TPrjReader badIn(bad);
        EXPECT_THROW(target.Load(badIn), PrjIOError) << offset;
    }
}

TEST_F(Compare, OldFortyHighBodyOpensSixtyHighWithItsPinsInPlace)
{
    TOVergl* block = NewCompare(crEqual, 0);
    block->Y = 200;
    block->Height = 40;
    block->A->Y = -5;
    block->B->Y = 35;
    block->Out->Y = 15;
    // A 40-high body grows to 60 and moves up by 10, and every pin offset shifts down by 10. For
    // example, A goes from 200-5 to 190+5, still at 195.
    block->Layout();
    EXPECT_EQ(block->Height, 60);
    EXPECT_EQ(block->Y, 190);
    EXPECT_EQ(block->Y + block->A->Y, 195); // where A stood before
    EXPECT_EQ(block->Y + block->B->Y, 235);
    EXPECT_EQ(block->Y + block->Out->Y, 215);
    EXPECT_EQ(block->Out->Description, "A=B");
}

TEST_F(Compare, CheckReportsOperandsAndAnOpenOutput)
{
    TOVergl* block = NewCompare(crGreater, 0);
    block->A->Name = "300"; // beyond 8 bits
    block->B->Name = "12";
    // The messages come in order: first the operand that does not fit the width, then the open
    // output, named by its description.
    block->Check();
    ASSERT_EQ(sink.Messages.size(), 2u);
    EXPECT_EQ(sink.Messages[0].Heading, "Fehler 72");
    EXPECT_EQ(sink.Messages[1].Heading, "Fehler 17");
    EXPECT_NE(sink.Messages[1].Text.find("A>B"), std::string::npos);
}

TEST_F(Compare, DrawsItsWidth)
{
    TOVergl* block = NewCompare(crGreater, 3);
    TRecordingCanvas canvas;
    block->Draw(canvas, 0, 0);
    bool found = false;
    for (const TDrawOp& text : canvas.OfKind("text"))
        found |= text.Text == "32" && text.X1 == 112;
    EXPECT_TRUE(found);
}
