/*
 * Drives the copy block's dialog through its widgets and checks what it shows and what OK stores.
 * The fixture gives every test an empty project, the signals T0 to T3 and SRC, and one new block.
 * Most tests build the dialog on that block directly; the first opens it through Edit(), where a
 * queued callback works the modal dialog. Each row pairs a target in column 0 with a source in
 * column 1, and OK writes the rows to the block's Entries only when every source passes its check.
 */
#include "blocks/periph/DUniCopy.h"

#include "app/platform/QtDialogOpener.h"
#include "blocks/periph/OUniCopy.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "support/RecordingSink.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class CopyDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts from an empty project so that objects and signals left by an earlier test cannot
        // show up in the list.
        ClearProject();
        CurrentPage = 0;
        for (const char* name : {"T0", "T1", "T2", "T3", "SRC"})
            DeclareSignal(name, 1, false, 0);
        block = static_cast<TOUniCopy*>(CreateObjectByType(otUNICOPY, 0, 0));
    }
    void TearDown() override
    {
        ClearProject();
        // Drops the signals declared in SetUp as well, so the next SetUp declares them again from
        // nothing.
        SignalList.clear();
    }
    static void Select(QListWidget* list, std::initializer_list<const char*> names)
    {
        // Clears the selection first, so only the given names end up selected; a name that is not
        // in the list selects nothing.
        list->clearSelection();
        for (const char* name : names)
            for (QListWidgetItem* item : list->findItems(name, Qt::MatchExactly))
                item->setSelected(true);
    }
    static std::string Cell(QTableWidget* grid, int row, int column)
    {
        // A cell that was never filled has no item, and it reads as the empty string, the same as
        // an emptied cell.
        const QTableWidgetItem* item = grid->item(row, column);
        return item ? item->text().toStdString() : "";
    }

    TOUniCopy* block = nullptr;
    TRecordingSink sink;
};

// Through the dialog opener: targets picked from the list, the text's codes
// fill the sources, the count turns red while the rows are too few.
TEST_F(CopyDialog, TextFillsTheSourcesAndOkStoresTheRowsWithTargets)
{
    TQtDialogOpener opener(nullptr);
    bool shown = false;
    // Edit() blocks in the modal dialog, so the checks run from a zero-delay timer fired by the
    // dialog's event loop. If no copy dialog is active, shown stays false and the assertion after
    // Edit() fails.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TDlgUniCopy*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = true;
        dialog->RadioGroup1->button(cmOnClock)->click();
        Select(dialog->ListBox1, {"T0", "T1", "T2"});
        // The grid starts with one empty row, which takes the first selected target, so three
        // targets give three rows, not four.
        dialog->Button3->click();
        EXPECT_EQ(dialog->StringGrid1->rowCount(), 3) << "the empty first row is used";
        dialog->CheckBox1->setChecked(true);
        dialog->Edit1->setText("AB");
        dialog->CheckBox2->setChecked(true);
        // With the text on, "AB", the CR and the end mark need four codes (65, 66, 13 and 0), but
        // there are only three rows, so the count is flagged.
        EXPECT_EQ(dialog->Label3->text().toStdString(), "4 (max. 3) Error");
        EXPECT_NE(dialog->Label3->styleSheet().indexOf("red"), -1);
        Select(dialog->ListBox1, {"T3"});
        dialog->Button3->click();
        dialog->Edit1->setText("AB"); // the text check runs on every change
        // Switching the box off and on again makes the count run with the fourth row in place.
        dialog->CheckBox2->setChecked(false);
        dialog->CheckBox2->setChecked(true);
        EXPECT_EQ(dialog->Label3->text().toStdString(), "4 (max. 4)");
        // The fourth row, added after the text was entered, gets the end mark's code 0.
        EXPECT_EQ(Cell(dialog->StringGrid1, 3, 1), "0");
        dialog->accept();
    });
    // Returns once the callback has called accept().
    block->Edit();
    ASSERT_TRUE(shown);
    EXPECT_EQ(block->Mode, cmOnClock);
    EXPECT_EQ(block->Clk->Visible, 1) << "laid out after the dialog";
    EXPECT_TRUE(block->CopyText);
    EXPECT_EQ(block->Text, "AB");
    EXPECT_TRUE(block->WithCR);
    EXPECT_TRUE(block->EndMark);
    EXPECT_EQ(block->Entries, (std::vector<TCopyEntry>{{"65", "T0"}, {"66", "T1"}, {"13", "T2"}, {"0", "T3"}}));
}

TEST_F(CopyDialog, TypedCharactersAbove127BecomeTheirWindows1252Codes)
{
    // Four rows are ready, so the three typed characters fit and a fourth row remains.
    block->Entries = {{"0", "T0"}, {"0", "T1"}, {"0", "T2"}, {"0", "T3"}};
    TDlgUniCopy dialog(*block);
    dialog.CheckBox1->setChecked(true);
    // A is 65; ä and ° lie above 127 and are stored as the single codes 228 and 176, not as their
    // UTF-8 bytes.
    dialog.Edit1->setText(QString::fromUtf8("A\u00E4\u00B0"));
    EXPECT_EQ(dialog.Label3->text().toStdString(), "4 (max. 4)");
    dialog.accept();
    EXPECT_EQ(block->Entries, (std::vector<TCopyEntry>{{"65", "T0"}, {"228", "T1"}, {"176", "T2"}, {"0", "T3"}}));
}

// Each row copies one byte: a value it cannot hold is refused at OK, never cut.
TEST_F(CopyDialog, ValueOutsideOneByteOrNoNumberIsRefusedAndTheRowsStay)
{
    // Message 0 means the source must be taken. 43 is for numbers outside 0..255, with or without
    // the % prefix, such as 256 or %100000000. 21 is for text that is neither a number nor a
    // signal name like SRC.
    struct Row {
        const char* Source;
        int Message; // 0: accepted
    } rows[] = {{"300", 43},  {"-1", 43},       {"99999999999", 43}, {"256", 43},     {"%100000000", 43},
                {"12x", 21},  {"%102", 21},     {"+5", 21},          {"-", 21},       {"255", 0},
                {"0", 0},     {"-0", 0},        {"007", 0},          {"%11111111", 0}, {"SRC", 0},
                {"", 0}};
    for (const Row& row : rows) {
        block->Entries = {{"1", "T0"}};
        sink.Messages.clear();
        // Each case gets a fresh dialog on a one-row block, with the messages cleared, so it is
        // judged alone.
        TDlgUniCopy dialog(*block);
        dialog.StringGrid1->setItem(0, 1, new QTableWidgetItem(row.Source));
        dialog.accept();
        SCOPED_TRACE(row.Source);
        if (row.Message) {
            EXPECT_TRUE(sink.Shows(row.Message));
            // A refusal keeps the dialog from closing and leaves the block's rows as they were.
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(block->Entries, (std::vector<TCopyEntry>{{"1", "T0"}}));
        } else {
            EXPECT_TRUE(sink.Messages.empty());
            // A taken source is stored as typed, so 007 and -0 keep their form; only an empty
            // source becomes 0.
            EXPECT_EQ(block->Entries.at(0).Source, *row.Source ? row.Source : "0");
        }
    }
}

TEST_F(CopyDialog, ValuesFillFromTheSelectedRowAndRemovingTheLastRowClearsIt)
{
    block->Entries = {{"1", "T0"}, {"2", "T1"}};
    TDlgUniCopy dialog(*block);
    dialog.StringGrid1->setCurrentCell(1, 0);
    Select(dialog.ListBox1, {"SRC", "T3"});
    // Two names are selected, but from the current row 1 only one row remains. So only row 1 is
    // filled, and no row is added.
    dialog.Button5->click();
    EXPECT_EQ(Cell(dialog.StringGrid1, 0, 1), "1");
    EXPECT_EQ(Cell(dialog.StringGrid1, 1, 1), "SRC") << "not beyond the last row";
    dialog.StringGrid1->setCurrentCell(0, 0);
    dialog.Button4->click();
    ASSERT_EQ(dialog.StringGrid1->rowCount(), 1);
    dialog.StringGrid1->setCurrentCell(0, 0);
    // Removing the only row leaves one empty row rather than none.
    dialog.Button4->click();
    EXPECT_EQ(dialog.StringGrid1->rowCount(), 1);
    EXPECT_EQ(Cell(dialog.StringGrid1, 0, 0), "");
    dialog.StringGrid1->setItem(0, 0, new QTableWidgetItem("T2"));
    dialog.accept();
    EXPECT_EQ(block->Entries, (std::vector<TCopyEntry>{{"0", "T2"}})) << "an empty source becomes 0";
}

} // namespace
