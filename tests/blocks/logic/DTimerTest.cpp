/*
 * Tests the timer's edit dialog. It checks how the period is shown, how typed entries become
 * either a stored half-period or a named period, how OK renames the timer, and how odd periods are
 * handled. Each test builds a fresh TDlgTimer on the fixture's timer, fills its line edits and
 * calls accept(). It then checks the timer's fields, the dialog result and the messages caught by
 * the sink. The fixture keeps the global Language and restores it in TearDown, because one test
 * switches it row by row.
 */
#include "blocks/logic/DTimer.h"

#include "blocks/logic/OTimer.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/Settings.h"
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
    void TearDown() override
    {
        Language = savedLanguage_;
        TTimedElementTest::TearDown();
    }

    TOTimer* timer = nullptr;

private:
    // Initialised from the global when the fixture object is built, before SetUp runs, so TearDown
    // can put back the language a row changed.
    int savedLanguage_ = Language;
};

} // namespace

TEST_F(TimerDialog, ShowsThePeriodAndItsRange)
{
    // The field shows the full period, twice the stored half-period: 50 is shown as 100.
    timer->HalfPeriod = 50;
    TDlgTimer fixed(*timer);
    EXPECT_EQ(fixed.Edit2->text().toStdString(), "100");
    // The range is given as full periods: 2 and 32760 are twice the half-periods 1 and 16380 that
    // the PeriodEntries rows clamp to.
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
    // Each row starts from fixed mode, half-period 77 and no name. A variable entry such as SPEED
    // then leaves HalfPeriod at 77. Numeric rows halve the entry: "100" and "$64" both give 50,
    // "20ms" gives 10. Too-long entries, such as "40000" or one past 32 bits, are clamped to 16380
    // with "Fehler 34". Too-short entries, such as "1" or "-40", become 1 with the same message.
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
        // ASSERT rather than EXPECT, so Messages[0] is only read when a message was recorded.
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

// An odd period cannot be stored: OK says so, puts the stored period into
// the field and keeps the dialog open with nothing changed; a second OK
// takes it. Beside the field the period the PIC makes of the number is shown
// while it is typed, in every language, with the tick's rounding at odd clocks.
TEST_F(TimerDialog, OddPeriodIsToldAndThePeriodMadeIsShown)
{
    struct Row {
        int language; // 1 German, 2 English, 3 Italian
        uint32_t fosc;
        const char* entry;
        const char* made;
        const char* told; // the message's line
    } rows[] = {
        {1, 4000000, "101", "Periode auf dem PIC: 100 ms",
         "Blink: 101 ms -> 100 ms (eingegeben -> gespeichert): die Periode wird in Schritten von 2 ms gespeichert. "
         "Das Feld zeigt jetzt die gespeicherte Periode, mit OK wird sie übernommen."},
        {2, 4000000, "3", "Period on the PIC: 2 ms",
         "Blink: 3 ms -> 2 ms (entered -> stored): the period is stored in steps of 2 ms. The field now shows the "
         "stored period; OK takes it."},
        {3, 500000, "3", "Periodo sul PIC: 4 ms",
         "Blink: 3 ms -> 2 ms (inserito -> memorizzato): il periodo viene memorizzato a passi di 2 ms. Il campo "
         "mostra ora il periodo memorizzato; OK lo accetta."},
        {2, 3686400, "2", "Period on the PIC: 2.17 ms", nullptr},
        {1, 32768, "10", "Periode auf dem PIC: 0 ms", nullptr},
    };
    for (const Row& row : rows) {
        Language = row.language;
        ProjectSettings.OscFrequency = row.fosc;
        sink.Messages.clear();
        timer->Name = "TR1";
        // 77 is a marker: after a refused first OK it must still be there, proving nothing was
        // written.
        timer->HalfPeriod = 77;
        TDlgTimer dialog(*timer);
        dialog.Edit1->setText("Blink");
        dialog.Edit2->setText(row.entry);
        // The label follows the text as it is set, before any accept(). Rows with no message line
        // expect the first OK to be accepted silently.
        EXPECT_EQ(dialog.MadeLabel->text().toStdString(), row.made) << row.entry;
        dialog.accept();
        if (!row.told) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << row.entry;
            EXPECT_TRUE(sink.Messages.empty()) << row.entry;
            continue;
        }
        EXPECT_NE(dialog.result(), QDialog::Accepted) << row.entry;
        ASSERT_EQ(sink.Messages.size(), 1u) << row.entry;
        EXPECT_EQ(sink.Messages[0].Text, row.told);
        EXPECT_EQ(timer->Name, "TR1");
        EXPECT_EQ(timer->HalfPeriod, 77);
        // Every row with a message has an odd entry, and the stored period is one less: 101
        // becomes 100 and 3 becomes 2.
        const std::string stored = std::to_string(std::stoi(row.entry) - 1);
        EXPECT_EQ(dialog.Edit2->text().toStdString(), stored);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << row.entry;
        EXPECT_EQ(timer->Name, "Blink");
        // The second OK stores half the corrected field, for example 100 gives HalfPeriod 50.
        EXPECT_EQ(2 * timer->HalfPeriod, std::stoi(stored));
    }
}
