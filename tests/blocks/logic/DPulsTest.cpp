/*
 * Tests the pulse dialog on a timed element named MF1. It checks that the dialog shows the
 * element's mode, delay settings and allowed length range, and that the function choice swaps the
 * visible option boxes. Lengths outside 1 to 16382 are refused without changing the element. An
 * accepted dialog stores either a fixed length or a variable name, together with the delay and
 * retrigger options.
 */
#include "blocks/logic/DPuls.h"

#include "blocks/logic/OPuls.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "support/ElementFixture.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class PulsDialog : public TTimedElementTest {
protected:
    void SetUp() override
    {
        TTimedElementTest::SetUp();
        puls = static_cast<TOPuls*>(CreateObjectByType(otPuls, 0, 0));
        puls->Name = "MF1";
    }

    TOPuls* puls = nullptr;
};

} // namespace

TEST_F(PulsDialog, ShowsTheRangeAndTheFieldsOfTheElement)
{
    // In variable mode the length field shows LengthName rather than a number, and IsDelay selects
    // function 1.
    puls->Mode = pmVariable;
    puls->LengthName = "LEN";
    puls->IsDelay = true;
    puls->DelayKind = dkOffDelay;
    TDlgPuls dialog(*puls);
    EXPECT_EQ(dialog.Label3->text(), "(1 - 16382)");
    EXPECT_EQ(dialog.Edit2->text(), "LEN");
    EXPECT_EQ(dialog.RadioGroup2->checkedId(), 1);
    EXPECT_EQ(dialog.RadioGroup1->checkedId(), dkOffDelay);
}

TEST_F(PulsDialog, FunctionChoiceShowsItsOptions)
{
    TDlgPuls dialog(*puls);
    EXPECT_TRUE(dialog.DelayBox->isHidden());
    EXPECT_FALSE(dialog.GroupBox1->isHidden());
    // Function 1 shows the delay box and hides GroupBox1. Function 0 swaps them back.
    dialog.RadioGroup2->button(1)->setChecked(true);
    EXPECT_FALSE(dialog.DelayBox->isHidden());
    EXPECT_TRUE(dialog.GroupBox1->isHidden());
    dialog.RadioGroup2->button(0)->setChecked(true);
    EXPECT_TRUE(dialog.DelayBox->isHidden());
}

TEST_F(PulsDialog, LengthsOutsideTheRangeAreRefused)
{
    // Zero, a negative number, one past 16382 and a number too large for any integer are all
    // refused.
    for (const char* length : {"0", "-5", "16383", "99999999999"}) {
        sink.Messages.clear();
        TDlgPuls dialog(*puls);
        dialog.Edit1->setText("Other");
        dialog.Edit2->setText(length);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << length;
        ASSERT_EQ(sink.Messages.size(), 1u) << length;
        EXPECT_EQ(sink.Messages[0].Heading, "Fehler 30");
        // A refused dialog keeps the default length of 20 and the old name.
        EXPECT_EQ(puls->Length, 20) << length;
        EXPECT_EQ(puls->Name, "MF1") << length;
    }
}

TEST_F(PulsDialog, OkWritesTheFieldsBack)
{
    struct Row {
        const char* length;
        uint8_t mode;
        uint16_t value;
        const char* name;
    } rows[] = {{"250", pmFixed, 250, ""}, {"", pmFixed, 1, ""}, {"16382", pmFixed, 16382, ""}, {"WAIT", pmVariable, 20, "WAIT"}};
    for (const Row& row : rows) {
        // The element is reset before each row because an accepted dialog changes it.
        puls->Length = 20;
        puls->LengthName.clear();
        TDlgPuls dialog(*puls);
        dialog.Edit1->setText("Blink");
        dialog.Edit2->setText(row.length);
        dialog.RadioGroup2->button(1)->setChecked(true);
        dialog.RadioGroup1->button(dkOffDelay)->setChecked(true);
        dialog.Checkbox1->setChecked(true);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << row.length;
        EXPECT_TRUE(sink.Messages.empty()) << row.length;
        EXPECT_EQ(puls->Name, "Blink");
        EXPECT_EQ(puls->Mode, row.mode) << row.length;
        EXPECT_EQ(puls->Length, row.value) << row.length;
        EXPECT_EQ(puls->LengthName, row.name) << row.length;
        EXPECT_TRUE(puls->IsDelay);
        EXPECT_EQ(puls->DelayKind, dkOffDelay);
        EXPECT_TRUE(puls->Retrigger);
    }
}
