#include "blocks/logic/DTimer.h"

#include "blocks/logic/OTimer.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "support/ElementFixture.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class TimerDialog : public TTimedElementTest {
protected:
    void SetUp() override
    {
        TTimedElementTest::SetUp();
        timer = static_cast<TOTimer*>(CreateObjectByType(otTimer, 0, 0));
        timer->Name = "TR1";
    }

    TOTimer* timer = nullptr;
};

} // namespace

TEST_F(TimerDialog, ShowsThePeriodAndItsRange)
{
    timer->HalfPeriod = 50;
    TDlgTimer fixed(*timer);
    EXPECT_EQ(fixed.Edit2->text().toStdString(), "100");
    EXPECT_EQ(fixed.RangeLabel->text().toStdString(), "(2 - 32760)");

    timer->Mode = tmVariable;
    timer->PeriodName = "SPEED";
    TDlgTimer variable(*timer);
    EXPECT_EQ(variable.Edit2->text().toStdString(), "SPEED");
}

TEST_F(TimerDialog, PeriodEntries)
{
    struct Row {
        const char* entry;
        uint8_t mode;
        uint16_t halfPeriod; // fixed mode
        const char* periodName; // variable mode
        bool clamped;
    } rows[] = {
        {"100", tmFixed, 50, "", false},
        {"101", tmFixed, 50, "", false},  // an odd period rounds down
        {"", tmFixed, 1, "", false},      // empty is the shortest period
        {"1", tmFixed, 1, "", true},
        {"-40", tmFixed, 1, "", true},
        {"32760", tmFixed, 16380, "", false},
        {"40000", tmFixed, 16380, "", true},
        {"99999999999", tmFixed, 16380, "", true}, // beyond 32 bits: still too long
        {"$64", tmFixed, 50, "", false},
        {"20ms", tmFixed, 10, "", false},
        {"SPEED", tmVariable, 77, "SPEED", false},
    };
    for (const Row& row : rows) {
        sink.Messages.clear();
        timer->Mode = tmFixed;
        timer->HalfPeriod = 77;
        timer->PeriodName.clear();
        TDlgTimer dialog(*timer);
        dialog.Edit2->setText(row.entry);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << row.entry;
        EXPECT_EQ(timer->Mode, row.mode) << row.entry;
        EXPECT_EQ(timer->HalfPeriod, row.halfPeriod) << row.entry;
        EXPECT_EQ(timer->PeriodName, row.periodName) << row.entry;
        ASSERT_EQ(sink.Messages.size(), row.clamped ? 1u : 0u) << row.entry;
        if (row.clamped) {
            EXPECT_EQ(sink.Messages[0].Heading, "Fehler 34");
        }
    }
}

TEST_F(TimerDialog, OkRenamesTheTimer)
{
    TDlgTimer dialog(*timer);
    dialog.Edit1->setText("Blink");
    dialog.accept();
    EXPECT_EQ(timer->Name, "Blink");
}
