/*
 * Tests the arithmetic dialog and the up/down counter dialog. The arithmetic part checks the
 * default function and width, and what OK stores. The counter part checks that output counts and
 * reset values outside the counter type are refused with a set heading. It also checks that a
 * valid OK renames the counter and its Count sub-object together.
 */
#include "blocks/logic/DMathe.h"
#include "blocks/logic/DVRZaehl.h"

#include "blocks/logic/OMathe.h"
#include "blocks/logic/OVRZaehl.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "support/ElementFixture.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class ArithmeticDialogs : public TElementTest {
protected:
    void SetUp() override
    {
        TElementTest::SetUp();
        // The counter is named ZV1 through SetName, so the refusal rows can check that the name is
        // unchanged.
        counter = static_cast<TOVRZaehl*>(CreateObjectByType(otVRZaehl, 0, 0));
        counter->SetName("ZV1");
    }

    TOVRZaehl* counter = nullptr;
};

} // namespace

TEST_F(ArithmeticDialogs, ArithmeticOkStoresFunctionAndWidth)
{
    auto* block = static_cast<TOMathe*>(CreateObjectByType(otMathe, 0, 0));
    TDlgMathe dialog(*block);
    EXPECT_EQ(dialog.windowTitle(), "Arithmetik Info");
    // A new arithmetic block starts at addition with width 0.
    EXPECT_EQ(dialog.RadioGroup1->checkedId(), mfAdd);
    EXPECT_EQ(dialog.RadioGroup2->checkedId(), 0);
    dialog.RadioGroup1->button(mfDivide)->setChecked(true);
    dialog.RadioGroup2->button(2)->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(block->Function, mfDivide);
    EXPECT_EQ(block->DataWidth, 2);
    EXPECT_TRUE(sink.Messages.empty());
}

TEST_F(ArithmeticDialogs, CounterRefusesOutputsAndResetValuesBeyondItsType)
{
    struct Row {
        uint8_t type;
        const char* outputs;
        const char* resetValue;
        const char* heading;
    } rows[] = {
        {vzt8Bit, "9", "0", "Fehler 49"},       {vzt8Bit, "x", "0", "Fehler 49"},
        {vzt8Bit, "8", "256", "Fehler 57"},     {vzt8Bit, "8", "-1", "Fehler 57"},
        {vzt16Bit, "17", "0", "Fehler 50"},     {vzt16Bit, "16", "65536", "Fehler 58"},
    };
    for (const Row& row : rows) {
        sink.Messages.clear();
        TDlgVRZaehler dialog(*counter);
        dialog.Edit1->setText("Other");
        dialog.RadioGroup1->button(row.type)->setChecked(true);
        dialog.Edit2->setText(row.outputs);
        dialog.Edit3->setText(row.resetValue);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << row.outputs << " " << row.resetValue;
        ASSERT_EQ(sink.Messages.size(), 1u);
        EXPECT_EQ(sink.Messages[0].Heading, row.heading);
        // A refused dialog writes nothing, not even the name typed into Edit1, and the type stays
        // 8-bit.
        EXPECT_EQ(counter->Name, "ZV1");
        EXPECT_EQ(counter->CounterType, vzt8Bit);
    }
}

TEST_F(ArithmeticDialogs, CounterOkWritesBackAndRenamesTheCount)
{
    TDlgVRZaehler dialog(*counter);
    // The outputs label shows the maximum for the current type and follows a click on the type.
    EXPECT_EQ(dialog.OutputsLabel->text(), "Ausgänge (0...8)");
    EXPECT_EQ(dialog.Edit1->maxLength(), 30);
    dialog.RadioGroup1->button(vzt16Bit)->click();
    EXPECT_EQ(dialog.OutputsLabel->text(), "Ausgänge (0...16)");
    dialog.Edit1->setText("PIECES");
    dialog.Edit2->setText("16");
    dialog.Edit3->setText("65535");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(sink.Messages.empty());
    EXPECT_EQ(counter->Name, "PIECES");
    // Renaming the counter also renames its Count object.
    EXPECT_EQ(counter->Count->Name, "PIECES");
    EXPECT_EQ(counter->CounterType, vzt16Bit);
    EXPECT_EQ(counter->OutputCount, 16);
    // 65535, the largest 16-bit value, is accepted as the reset value.
    EXPECT_EQ(counter->ResetValue, 65535);
}
