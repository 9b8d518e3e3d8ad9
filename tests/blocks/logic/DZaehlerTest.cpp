/*
 * Tests the counter dialog. On OK it refuses output counts of 0 or 9, a non-number and an empty
 * field with "Fehler 48", leaving the counter's name and count as they were. A count of 8 is
 * written back together with the new name.
 */
#include "blocks/logic/DZaehler.h"

#include "blocks/logic/OZaehler.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "support/ElementFixture.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class CounterDialog : public TElementTest {
protected:
    void SetUp() override
    {
        TElementTest::SetUp();
        counter = static_cast<TOZaehler*>(CreateObjectByType(otZaehler, 0, 0));
        counter->Name = "ZR1";
    }

    TOZaehler* counter = nullptr;
};

} // namespace

TEST_F(CounterDialog, OutputCountsOutsideOneToEightAreRefused)
{
    // 0 and 9 lie just outside 1 to 8, and "x" and "" are not numbers. Each gets a fresh dialog,
    // so the count 1 checked afterwards shows that nothing was written.
    for (const char* count : {"0", "9", "x", ""}) {
        sink.Messages.clear();
        TDlgZaehler dialog(*counter);
        dialog.Edit1->setText("Other");
        dialog.Edit2->setText(count);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << count;
        ASSERT_EQ(sink.Messages.size(), 1u) << count;
        EXPECT_EQ(sink.Messages[0].Heading, "Fehler 48");
        EXPECT_EQ(counter->OutputCount, 1);
        EXPECT_EQ(counter->Name, "ZR1");
    }
}

TEST_F(CounterDialog, OkWritesTheFieldsBack)
{
    TDlgZaehler dialog(*counter);
    // A new counter opens with one output.
    EXPECT_EQ(dialog.Edit2->text(), "1");
    dialog.Edit1->setText("Pieces");
    dialog.Edit2->setText("8");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(sink.Messages.empty());
    EXPECT_EQ(counter->Name, "Pieces");
    EXPECT_EQ(counter->OutputCount, 8);
}
