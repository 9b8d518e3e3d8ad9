/*
 * Tests the multiplexer dialog on a new block. Choosing a function swaps which count label is
 * shown. A count outside 2 to 16 is refused with the message of the chosen function, and the block
 * is left unchanged. An accepted dialog writes the name, count, function and width, and reopening
 * the dialog shows them again.
 */
#include "blocks/logic/DMux.h"
#include "blocks/logic/OMux.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "support/ElementFixture.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class MuxDialog : public TElementTest {
protected:
    void SetUp() override
    {
        TElementTest::SetUp();
        block = static_cast<TOMux*>(CreateObjectByType(otMux, 0, 0));
    }

    TOMux* block = nullptr;
};

} // namespace

TEST_F(MuxDialog, CountLabelFollowsTheFunction)
{
    TDlgMux dialog(*block);
    EXPECT_EQ(dialog.windowTitle(), "Multiplexer Info");
    // A new block is a multiplexer, so only the inputs label is visible.
    EXPECT_FALSE(dialog.InputsLabel->isHidden());
    EXPECT_TRUE(dialog.OutputsLabel->isHidden());
    // click() is used rather than setChecked so that the group's handler runs and swaps the
    // labels.
    dialog.RadioGroup1->button(mfDemultiplexer)->click();
    EXPECT_TRUE(dialog.InputsLabel->isHidden());
    EXPECT_FALSE(dialog.OutputsLabel->isHidden());
}

TEST_F(MuxDialog, RefusesCountsOutsideTwoToSixteenWithTheFunctionsMessage)
{
    struct Row {
        uint8_t function;
        const char* count;
        const char* heading;
    } rows[] = {{mfMultiplexer, "1", "Fehler 92"},   {mfMultiplexer, "17", "Fehler 92"},
                {mfDemultiplexer, "0", "Fehler 93"}, {mfDemultiplexer, "x", "Fehler 93"}};
    for (const Row& row : rows) {
        sink.Messages.clear();
        TDlgMux dialog(*block);
        dialog.RadioGroup1->button(row.function)->click();
        dialog.Edit2->setText(row.count);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << row.count;
        ASSERT_EQ(sink.Messages.size(), 1u) << row.count;
        EXPECT_EQ(sink.Messages[0].Heading, row.heading);
        // After a refusal the block keeps its default count of 2 and stays a multiplexer.
        EXPECT_EQ(block->Count, 2);
        EXPECT_FALSE(block->IsDemultiplexer());
    }
}

TEST_F(MuxDialog, OkWritesNameCountFunctionAndWidth)
{
    TDlgMux dialog(*block);
    dialog.Edit1->setText("ROUTE");
    dialog.Edit2->setText("16");
    dialog.RadioGroup1->button(mfDemultiplexer)->click();
    dialog.RadioGroup2->button(3)->click();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(sink.Messages.empty());
    EXPECT_EQ(block->Name, "ROUTE");
    EXPECT_EQ(block->Count, 16);
    EXPECT_TRUE(block->IsDemultiplexer());
    EXPECT_EQ(block->DataWidth, 3);

    // A second dialog reads back what the first one stored, including the name field limit of 40.
    TDlgMux again(*block);
    EXPECT_EQ(again.Edit2->text(), "16");
    EXPECT_EQ(again.RadioGroup1->checkedId(), mfDemultiplexer);
    EXPECT_EQ(again.RadioGroup2->checkedId(), 3);
    EXPECT_EQ(again.Edit1->maxLength(), 40);
}
