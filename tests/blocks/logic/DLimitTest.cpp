/*
 * Tests the limiter dialog on a block named LM1. It checks that the range labels follow the chosen
 * data width, and that crossed numeric limits are stored but raise a hint. It also checks that a
 * variable name as a limit is stored with no warning.
 */
#include "blocks/logic/DLimit.h"

#include "blocks/logic/OLimit.h"
#include "model/DFehler.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "support/ElementFixture.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class LimiterDialog : public TElementTest {
protected:
    void SetUp() override
    {
        TElementTest::SetUp();
        block = static_cast<TOLimit*>(CreateObjectByType(otLimit, 0, 0));
        block->Name = "LM1";
    }

    TOLimit* block = nullptr;
};

} // namespace

TEST_F(LimiterDialog, RangeLabelsFollowTheWidth)
{
    TDlgLimit dialog(*block);
    // Width button 0 is the default, and its range is 0...255.
    EXPECT_TRUE(dialog.UpperLabel->text().endsWith("(0...255)"));
    dialog.RadioGroup1->button(3)->click();
    // Width 3 gives both labels the 32-bit range, and width 1 gives the 16-bit range.
    EXPECT_TRUE(dialog.UpperLabel->text().endsWith("(0...4294967295)"));
    EXPECT_TRUE(dialog.LowerLabel->text().endsWith("(0...4294967295)"));
    dialog.RadioGroup1->button(1)->click();
    EXPECT_TRUE(dialog.LowerLabel->text().endsWith("(0...65535)"));
    EXPECT_EQ(dialog.Edit2->maxLength(), 30);
    EXPECT_EQ(dialog.Edit3->maxLength(), 30);
}

// An upper limit below the lower one does not block OK. It raises one hint and both values are
// stored as typed.
TEST_F(LimiterDialog, CrossedNumericLimitsAreWarnedOfAndStored)
{
    TDlgLimit dialog(*block);
    dialog.Edit2->setText("10");
    dialog.Edit3->setText("200");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Kind, mkHint);
    EXPECT_NE(sink.Messages[0].Text.find("Untergrenze ist größer"), std::string::npos);
    EXPECT_EQ(block->UpperLimit, "10");
    EXPECT_EQ(block->LowerLimit, "200");
}

TEST_F(LimiterDialog, OkWritesTheFieldsBackWithoutWarningForVariables)
{
    TDlgLimit dialog(*block);
    // A new block starts with the limits 255 and 0.
    EXPECT_EQ(dialog.Edit2->text(), "255");
    EXPECT_EQ(dialog.Edit3->text(), "0");
    dialog.Edit1->setText("Clamp");
    // An upper limit that is a name cannot be compared, so even a lower limit of 300 draws no
    // warning.
    dialog.Edit2->setText("MAXV");
    dialog.Edit3->setText("300");
    dialog.RadioGroup1->button(2)->click();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(sink.Messages.empty());
    EXPECT_EQ(block->Name, "Clamp");
    EXPECT_EQ(block->UpperLimit, "MAXV");
    EXPECT_EQ(block->LowerLimit, "300");
    EXPECT_EQ(block->DataWidth, 2);
}
