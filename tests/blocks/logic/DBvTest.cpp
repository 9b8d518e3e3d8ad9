/*
 * Tests TDlgBV, the dialog of the TOBV block. Counts outside 1..16 are refused with a message that
 * depends on the chosen direction. The count label follows the function, and OK writes name, count
 * and function back. The fixture creates a fresh block named BV1 before each test, and the tests
 * expect its count of 2 and bit-to-byte function.
 */
#include "blocks/logic/DBv.h"

#include "blocks/logic/OBV.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "support/ElementFixture.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class DispatcherDialog : public TElementTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, and only then is the block created through the type factory.
        TElementTest::SetUp();
        block = static_cast<TOBV*>(CreateObjectByType(otBV, 0, 0));
        block->Name = "BV1";
    }

    TOBV* block = nullptr;
};

} // namespace

TEST_F(DispatcherDialog, CountsOutsideOneToSixteenAreRefusedWithTheMessageOfTheDirection)
{
    // Both directions, each with four bad counts including empty and non-numeric: bit-to-byte
    // raises "Fehler 15", byte-to-bit "Fehler 16". Name, count and function all keep their old
    // values, so a refused OK writes nothing.
    for (auto [function, heading] : {std::pair{bvBitToByte, "Fehler 15"}, std::pair{bvByteToBit, "Fehler 16"}})
        for (const char* count : {"0", "17", "x", ""}) {
            sink.Messages.clear();
            TDlgBV dialog(*block);
            dialog.RadioGroup1->button(function)->click();
            dialog.Edit1->setText("Other");
            dialog.Edit2->setText(count);
            dialog.accept();
            EXPECT_EQ(dialog.result(), QDialog::Rejected) << count;
            ASSERT_EQ(sink.Messages.size(), 1u) << count;
            EXPECT_EQ(sink.Messages[0].Heading, heading);
            EXPECT_EQ(block->Count, 2);
            EXPECT_EQ(block->Function, bvBitToByte);
            EXPECT_EQ(block->Name, "BV1");
        }
}

TEST_F(DispatcherDialog, CountLabelFollowsTheFunction)
{
    TDlgBV dialog(*block);
    // For bit-to-byte the label names the range; byte-to-bit changes the text, and switching back
    // restores it exactly.
    EXPECT_TRUE(dialog.CountLabel->text().contains("(1...16)"));
    const QString inputs = dialog.CountLabel->text();
    dialog.RadioGroup1->button(bvByteToBit)->click();
    EXPECT_NE(dialog.CountLabel->text(), inputs);
    dialog.RadioGroup1->button(bvBitToByte)->click();
    EXPECT_EQ(dialog.CountLabel->text(), inputs);
}

TEST_F(DispatcherDialog, OkWritesTheFieldsBack)
{
    TDlgBV dialog(*block);
    // The count field starts with the block's 2 and the name field accepts up to 40 characters; 16
    // is accepted as the upper limit.
    EXPECT_EQ(dialog.Edit2->text(), "2");
    EXPECT_EQ(dialog.Edit1->maxLength(), 40);
    dialog.Edit1->setText("Spread");
    dialog.Edit2->setText("16");
    dialog.RadioGroup1->button(bvByteToBit)->click();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(sink.Messages.empty());
    EXPECT_EQ(block->Name, "Spread");
    EXPECT_EQ(block->Count, 16);
    EXPECT_EQ(block->Function, bvByteToBit);
}
