/*
 * Tests TDlgGND on a TOGND block: the dialog shows the block's type and pin direction, and OK
 * writes both back. The fixture clears the project and selects page 0 before creating the block,
 * and clears it again afterwards.
 */
#include "blocks/logic/DGND.h"
#include "blocks/logic/OGND.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include <gtest/gtest.h>

namespace {

class PowerDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearProject();
        CurrentPage = 0;
        block = static_cast<TOGND*>(CreateObjectByType(otGND, 0, 0));
    }
    void TearDown() override { ClearProject(); }

    TOGND* block = nullptr;
};

} // namespace

// The direction items are right, left: item = 1 - the pin's side flag.
TEST_F(PowerDialog, ShowsAndWritesTypeAndDirection)
{
    TDlgGND dialog(*block);
    EXPECT_EQ(dialog.windowTitle(), "GND und Vcc");
    EXPECT_EQ(dialog.RadioGroup1->checkedId(), ptGnd);
    EXPECT_EQ(dialog.RadioGroup2->checkedId(), 1);
    // Choosing Vcc and direction item 0 gives side flag psRight, the flag for item 0 by the rule
    // above. The block reports Vcc, and after Layout() it is named VCC with its output at X 10.
    dialog.RadioGroup1->button(ptVcc)->click();
    dialog.RadioGroup2->button(0)->click();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(block->IsVcc());
    EXPECT_EQ(block->Output->Flag, psRight);
    block->Layout();
    EXPECT_EQ(block->Name, "VCC");
    EXPECT_EQ(block->Output->X, 10);

    // A second dialog reads the written choices back: Vcc and item 0.
    TDlgGND again(*block);
    EXPECT_EQ(again.RadioGroup1->checkedId(), ptVcc);
    EXPECT_EQ(again.RadioGroup2->checkedId(), 0);
}
