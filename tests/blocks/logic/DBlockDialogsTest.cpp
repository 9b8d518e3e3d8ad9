// The property dialogs of the shift register, data block, Schmitt trigger
// and compare: limits refused with their message, OK writing the fields back.

#include "blocks/logic/DData.h"
#include "blocks/logic/DSRegister.h"
#include "blocks/logic/DSTrigg.h"
#include "blocks/logic/DVergl.h"
#include "blocks/logic/OData.h"
#include "blocks/logic/OSRegist.h"
#include "blocks/logic/OStrigg.h"
#include "blocks/logic/OVergl.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "support/ElementFixture.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Creates an element of the given type at the origin; T must be the class that type produces,
// since the cast is unchecked.
class BlockDialogs : public TElementTest {
protected:
    template <typename T>
    T* New(int type)
    {
        return static_cast<T*>(CreateObjectByType(type, 0, 0));
    }
};

} // namespace

TEST_F(BlockDialogs, ShiftRegisterRefusesCountsOutsideOneToEight)
{
    auto* block = New<TOSRegist>(otSRegist);
    // Each try uses a fresh dialog and a cleared sink, so exactly one "Fehler 48" is expected per
    // refused count. A refused OK leaves OutputCount at 1.
    for (const char* count : {"0", "9", "x"}) {
        sink.Messages.clear();
        TDlgSRegister dialog(*block);
        dialog.Edit2->setText(count);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << count;
        ASSERT_EQ(sink.Messages.size(), 1u);
        EXPECT_EQ(sink.Messages[0].Heading, "Fehler 48");
        EXPECT_EQ(block->OutputCount, 1);
    }
    // A valid count of 6 and radio item 1 are written back; item 1 sets ShiftRight.
    TDlgSRegister dialog(*block);
    dialog.Edit1->setText("Chain");
    dialog.Edit2->setText("6");
    dialog.RadioGroup1->button(1)->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(block->Name, "Chain");
    EXPECT_EQ(block->OutputCount, 6);
    EXPECT_TRUE(block->ShiftRight);
}

TEST_F(BlockDialogs, DataBlockLengthFollowsTheTypeAndIsChecked)
{
    auto* block = New<TOData>(otData);
    TDlgData dialog(*block);
    // The length field is only enabled for the user-defined type.
    EXPECT_FALSE(dialog.Edit2->isEnabled());
    dialog.RadioGroup1->button(dtUser)->click();
    EXPECT_TRUE(dialog.Edit2->isEnabled());
    // The same dialog is reused for the refused lengths: zero, non-numeric and 5000 each give one
    // message. DataType stays dt8, so nothing from a refused OK reaches the block, not even the
    // dtUser choice.
    for (const char* length : {"0", "abc", "5000"}) {
        sink.Messages.clear();
        dialog.Edit2->setText(length);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << length;
        EXPECT_EQ(sink.Messages.size(), 1u) << length;
        EXPECT_EQ(block->DataType, dt8);
    }
    // Choosing dt24 fills the length with 3, its byte count. OK then sets the output pin to pk24
    // and names it after the block.
    dialog.RadioGroup1->button(dt24)->click();
    EXPECT_EQ(dialog.Edit2->text(), "3");
    dialog.Edit1->setText("TOTAL");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(block->Name, "TOTAL");
    EXPECT_EQ(block->DataType, dt24);
    EXPECT_EQ(block->ByteLength, 3u);
    EXPECT_EQ(block->Output->Kind, pk24);
    EXPECT_EQ(block->Output->Name, "TOTAL");
}

TEST_F(BlockDialogs, SchmittTriggerAndCompareStoreTheirChoices)
{
    // Radio item 2 of the trigger dialog becomes Resolution 2.
    auto* trigger = New<TOStrigg>(otStrigg);
    TDlgSTrigger triggerDialog(*trigger);
    triggerDialog.Edit1->setText("Level");
    triggerDialog.RadioGroup1->button(2)->setChecked(true);
    triggerDialog.accept();
    EXPECT_EQ(trigger->Name, "Level");
    EXPECT_EQ(trigger->Resolution, 2);

    auto* compare = New<TOVergl>(otVergl);
    TDlgVergleich compareDialog(*compare);
    EXPECT_EQ(compareDialog.windowTitle(), "Vergleichen");
    // The relation is picked by its crNotEqual id and the width by item 3, which is stored as
    // DataWidth 3.
    compareDialog.RadioGroup1->button(crNotEqual)->setChecked(true);
    compareDialog.RadioGroup2->button(3)->setChecked(true);
    compareDialog.accept();
    EXPECT_EQ(compareDialog.result(), QDialog::Accepted);
    EXPECT_EQ(compare->Relation, crNotEqual);
    EXPECT_EQ(compare->DataWidth, 3);
    EXPECT_TRUE(sink.Messages.empty());
}
