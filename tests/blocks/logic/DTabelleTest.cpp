/*
 * Tests the table dialog on an 8-entry table named TAB1. The dialog edits the entries in a grid or
 * as text, and its length field resizes the grid within set limits. Cells are checked on OK, and
 * names must be free valid labels, or the dialog stays open. Tables can be loaded from and saved
 * to text files. The call dialog offers every table and takes the chosen table's name and width.
 */
#include "blocks/logic/DTabelle.h"

#include "blocks/logic/DCall.h"
#include "blocks/logic/OCall.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "support/ElementFixture.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <fstream>

namespace {

class TableDialog : public TElementTest {
protected:
    void SetUp() override
    {
        TElementTest::SetUp();
        table = static_cast<TOTabelle*>(CreateObjectByType(otTabelle, 0, 0));
        table->Name = "TAB1";
    }

    // Column 1 of the grid holds the entry values.
    static void TypeCell(TDlgTabelle& dialog, int row, const char* text) { dialog.Grid->item(row, 1)->setText(text); }
    static void Choose(QButtonGroup* group, int id) { group->button(id)->click(); }
    // setText does not emit textEdited, so the signal is sent by hand to run the dialog's length
    // handling as a user edit would.
    static void TypeLength(TDlgTabelle& dialog, const QString& text)
    {
        dialog.EditLength->setText(text);
        emit dialog.EditLength->textEdited(text);
    }
    // Finds message n by looking for " n" in any heading recorded so far.
    bool HasMessage(int n) const
    {
        for (const TRecordedMessage& m : sink.Messages)
            if (m.Heading.find(" " + std::to_string(n)) != std::string::npos)
                return true;
        return false;
    }

    TOTabelle* table = nullptr;
};

} // namespace

TEST_F(TableDialog, ShowsTheTableAndWritesItBackOnOk)
{
    TDlgTabelle dialog(*table);
    EXPECT_EQ(dialog.Grid->rowCount(), 8);
    // A new table holds its own index in each entry, so row 7 shows 7.
    EXPECT_EQ(dialog.Grid->item(7, 1)->text(), "7");
    EXPECT_EQ(dialog.EditLength->text(), "8");
    TypeCell(dialog, 0, "$1FF");
    TypeCell(dialog, 1, "%11");
    // $ marks hex, % marks binary and ' marks a character, so the three cells read 511, 3 and 65.
    TypeCell(dialog, 2, "'A");
    dialog.Edit1->setText("SINE");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(table->Entries[0], 255); // 8-bit: the low byte
    EXPECT_EQ(table->Entries[1], 3);
    EXPECT_EQ(table->Entries[2], 65);
    EXPECT_EQ(table->Name, "SINE");
    EXPECT_TRUE(sink.Messages.empty());
}

TEST_F(TableDialog, SixteenBitTypeKeepsTheWholeValue)
{
    TDlgTabelle dialog(*table);
    // Type 1 is 16 bits, so 511 is kept whole. In hex display it shows as four digits, $01FF.
    Choose(dialog.TypeGroup, 1);
    TypeCell(dialog, 0, "$1FF");
    Choose(dialog.DisplayGroup, tdHex);
    EXPECT_EQ(dialog.Grid->item(0, 1)->text(), "$01FF");
    dialog.accept();
    EXPECT_EQ(table->Entries[0], 511);
    EXPECT_EQ(table->Is16Bit, 1);
}

TEST_F(TableDialog, TextDisplayMakesAZeroTerminatedString)
{
    TDlgTabelle dialog(*table);
    // Text display hides the grid and edits the entries as one string.
    Choose(dialog.DisplayGroup, tdText);
    EXPECT_TRUE(dialog.Grid->isHidden());
    dialog.TextEdit->setText("AB");
    emit dialog.TextEdit->textEdited("AB");
    // Two characters plus the terminating zero give length 3.
    EXPECT_EQ(dialog.EditLength->text(), "3");
    dialog.accept();
    EXPECT_EQ(table->Length, 3u);
    EXPECT_EQ(table->Entries[0], 65);
    EXPECT_EQ(table->Entries[1], 66);
    EXPECT_EQ(table->Entries[2], 0);
}

TEST_F(TableDialog, LengthOutsideTheLimitsIsRefused)
{
    struct Row {
        const char* text;
        uint32_t length;
        const char* field;
    } rows[] = {{"0", 2048, "2048"}, {"3000", 2048, "2048"}, {"x", 8, "x"}, {"300", 300, "300"}};
    for (const Row& row : rows) {
        sink.Messages.clear();
        TDlgTabelle dialog(*table);
        TypeLength(dialog, row.text);
        EXPECT_EQ(dialog.Length(), row.length) << row.text;
        EXPECT_EQ(dialog.EditLength->text(), row.field) << row.text;
        EXPECT_EQ(HasMessage(44), row.length != 300) << row.text;
        // The grid follows the new length. The added rows show the table's stored entries, so the
        // last row of 2048 shows 2047 % 256 = 255.
        EXPECT_EQ(dialog.Grid->rowCount(), static_cast<int>(row.length));
        // Rows that come back show the entries the table holds.
        EXPECT_EQ(dialog.Grid->item(static_cast<int>(row.length) - 1, 1)->text(),
                  QString::number((row.length - 1) % 256));
    }
    // Resizing in the dialog is not written to the table without OK.
    EXPECT_EQ(table->Length, 8u);
}

TEST_F(TableDialog, CellThatIsNoNumberKeepsTheDialogOpen)
{
    TDlgTabelle dialog(*table);
    TypeCell(dialog, 3, "$XY");
    dialog.accept();
    // A cell that does not parse raises 43, and OK does not close the dialog.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(HasMessage(43));
    EXPECT_EQ(dialog.Grid->item(3, 1)->text(), "0");
    // The table keeps its old entry 3 while the cell is shown as 0.
    EXPECT_EQ(table->Entries[3], 3);
}

TEST_F(TableDialog, NamesThatAreNoLabelOrTakenAreRefused)
{
    // A second table claims OTHER, so using that name for TAB1 is refused with 14.
    static_cast<TOTabelle*>(CreateObjectByType(otTabelle, 0, 200))->Name = "OTHER";
    // 542 names a character no name may hold.
    const std::pair<const char*, int> rows[] = {{"1ST", 542}, {"A B", 542}, {"OTHER", 14}, {"MY-TAB", 542}};
    for (const auto& [name, message] : rows) {
        sink.Messages.clear();
        TDlgTabelle dialog(*table);
        dialog.Edit1->setText(name);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << name;
        EXPECT_TRUE(HasMessage(message)) << name;
        EXPECT_EQ(table->Name, "TAB1");
    }
}

TEST_F(TableDialog, CancelChangesNothing)
{
    TDlgTabelle dialog(*table);
    TypeCell(dialog, 0, "99");
    TypeLength(dialog, "20");
    dialog.reject();
    // Cancel drops both the cell edit and the new length.
    EXPECT_EQ(table->Entries[0], 0);
    EXPECT_EQ(table->Length, 8u);
}

TEST_F(TableDialog, LoadTakesTheFileAndAHostileFileChangesNothing)
{
    TTempDir dir;
    const std::string good = dir.File("good.txt");
    // Blank lines are skipped, so the five lines give three entries: 10, $20 = 32 and 'a = 97.
    std::ofstream(good, std::ios::binary) << "10\r\n\r\n$20\r\n\r\n'a\r\n";
    const std::string bad = dir.File("bad.txt");
    // Control bytes are no number, so loading stops with 43 and the three values loaded before
    // stay.
    std::ofstream(bad, std::ios::binary) << "1\n2\n\x01\x02\x03\n";

    TDlgTabelle dialog(*table);
    dialog.LoadFile(QString::fromStdString(good));
    EXPECT_EQ(dialog.EditLength->text(), "3");
    EXPECT_EQ(dialog.Grid->rowCount(), 3);
    EXPECT_EQ(dialog.Grid->item(1, 1)->text(), "32");
    EXPECT_TRUE(sink.Messages.empty());

    dialog.LoadFile(QString::fromStdString(bad));
    EXPECT_TRUE(HasMessage(43));
    EXPECT_EQ(dialog.Length(), 3u);
    EXPECT_EQ(dialog.Grid->item(2, 1)->text(), "97");

    const std::string saved = dir.File("saved.txt");
    dialog.SaveFile(QString::fromStdString(saved));
    std::ifstream in(saved, std::ios::binary);
    // Saving writes one decimal value per line, each ending in CR LF.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "10\r\n32\r\n97\r\n");
}

TEST_F(TableDialog, CallDialogListsTheTablesAndPicksOne)
{
    auto* words = static_cast<TOTabelle*>(CreateObjectByType(otTabelle, 0, 200));
    words->Name = "WORDS";
    words->Is16Bit = 1;
    words->Length = 400;
    auto* call = static_cast<TOCall*>(CreateObjectByType(otCall, 300, 0));
    // The call dialog lists both tables, TAB1 first and then WORDS.
    TDlgCall dialog(*call);
    ASSERT_EQ(dialog.TableList->count(), 2);
    EXPECT_EQ(dialog.TableList->itemText(1), "WORDS");
    // The call's width button 1 is disabled in the dialog.
    EXPECT_FALSE(dialog.TypeGroup->button(1)->isEnabled());
    dialog.TableList->setCurrentIndex(1);
    dialog.accept();
    // Layout rebuilds the pins, so afterwards they carry the 16-bit kind of the chosen table.
    call->Layout();
    EXPECT_EQ(call->Name, "WORDS");
    EXPECT_EQ(call->Is16Bit, 1);
    EXPECT_EQ(call->In->Kind, pk16);
    EXPECT_EQ(call->Out->Kind, pk16);
}
