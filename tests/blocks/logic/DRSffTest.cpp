/*
 * Tests the RS flip-flop dialog on a block named RS1. Its priority choice decides which input is
 * drawn on top. It also checks the dialog captions in three languages. The fixture restores the
 * language setting after each test.
 */
#include "blocks/logic/DRSff.h"

#include "blocks/logic/ORSFF.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"
#include "support/RecordingSink.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

class RSFlipFlopDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearProject();
        CurrentPage = 0;
        flipFlop = static_cast<TORSFF*>(CreateObjectByType(otRSFF, 0, 0));
        flipFlop->Name = "RS1";
    }
    void TearDown() override
    {
        ClearProject();
        Language = savedLanguage_;
    }

    TORSFF* flipFlop = nullptr;
    TRecordingSink sink;

private:
    // Initialised when the fixture is built, before any test changes Language, so TearDown can
    // restore it.
    int savedLanguage_ = Language;
};

} // namespace

TEST_F(RSFlipFlopDialog, OkWritesNameAndPriorityAndRelabelsTheInputs)
{
    TDlgRSFF dialog(*flipFlop);
    // A new flip-flop starts with priority button 0 checked.
    EXPECT_TRUE(dialog.RadioGroup1->button(0)->isChecked());
    dialog.Edit1->setText("Latch");
    dialog.RadioGroup1->button(1)->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(flipFlop->Name, "Latch");
    // Button 1 selects set priority and puts S on the upper input and R on the lower one.
    EXPECT_EQ(flipFlop->Priority, rpSetDominant);
    EXPECT_EQ(flipFlop->Upper->Description, "S");
    EXPECT_EQ(flipFlop->Lower->Description, "R");

    TDlgRSFF again(*flipFlop);
    EXPECT_TRUE(again.RadioGroup1->button(1)->isChecked());
    again.RadioGroup1->button(0)->setChecked(true);
    again.accept();
    // Switching back to button 0 swaps the labels again, leaving R on top.
    EXPECT_EQ(flipFlop->Upper->Description, "R");
    EXPECT_EQ(flipFlop->Lower->Description, "S");
    EXPECT_TRUE(sink.Messages.empty());
}

TEST_F(RSFlipFlopDialog, CaptionsInEachLanguage)
{
    struct Row {
        int language;
        const char* title;
        const char* first;
    } rows[] = {{1, "Flip-Flop-Info", "R-Eingang"}, {2, "Flip-Flop-Info", "R-Input"},
                {3, "Modulo memoria Flip-Flop", "R-Ingresso"}};
    for (const Row& row : rows) {
        Language = row.language;
        TDlgRSFF dialog(*flipFlop);
        EXPECT_EQ(dialog.windowTitle().toStdString(), row.title);
        EXPECT_EQ(dialog.RadioGroup1->button(0)->text().toStdString(), row.first);
    }
}
