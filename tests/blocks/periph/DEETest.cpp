// The EEPROM block's dialog, opened through the real dialog opener: what the
// internal and external choice show and lock, the free bytes, what OK
// writes; and a renamed or deleted I2C base followed by its EEPROM blocks.

#include "SheetTestSupport.h"

#include "app/platform/QtDialogOpener.h"
#include "blocks/periph/DEE.h"
#include "blocks/periph/OEE.h"
#include "blocks/periph/OIIBase.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "support/RecordingSink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test starts and ends on an empty project on page 0. The device's EEPROM size is fixed at
// 128 so the internal choice shows a known number, and the device's own value is put back in
// TearDown.
class EEDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearProject();
        CurrentPage = 0;
        savedSize_ = PicDevice.EepromSize;
        PicDevice.EepromSize = 128;
    }
    void TearDown() override
    {
        ClearProject();
        PicDevice.EepromSize = savedSize_;
    }

    // Runs the block's own Edit, which opens the dialog through the opener. The zero-delay timer
    // is queued first so that it fires inside the dialog's modal loop, where it fills the dialog
    // and presses OK. Returns false when no TDlgEE was the active modal widget at that moment, so
    // the callers' ASSERT fails instead of the fill checks being skipped unnoticed.
    bool Edit(TOEE& block, const std::function<void(TDlgEE&)>& fill)
    {
        TQtDialogOpener opener(nullptr);
        bool shown = false;
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<TDlgEE*>(QApplication::activeModalWidget())) {
                shown = true;
                fill(*dialog);
                dialog->accept();
            }
        });
        block.Edit();
        return shown;
    }

    TOEE* NewBlock() { return static_cast<TOEE*>(CreateObjectByType(otEE, 300, 0)); }

    uint16_t savedSize_ = 0;
};

// Offers the names in the variable list, selects every row and presses Add, so all of them reach
// the data list in the order given. The variable list is emptied afterwards so the next call adds
// only its own names.
void AddEntries(TDlgEE& dialog, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        dialog.VariableList->addItem(name);
    for (int row = 0; row < dialog.VariableList->count(); ++row)
        dialog.VariableList->item(row)->setSelected(true);
    dialog.AddButton->click();
    dialog.VariableList->clear();
}

TEST_F(EEDialog, InternalLocksTheBusFieldsAndShowsTheDeviceSize)
{
    TOEE* block = NewBlock();
    // The block's own 4096 differs from the device's 128, which shows that the internal choice
    // displays the device size and not the block's.
    block->Size = 4096;
    ASSERT_TRUE(Edit(*block, [](TDlgEE& dialog) {
        EXPECT_EQ(dialog.KindGroup->checkedId(), eeInternal);
        EXPECT_EQ(dialog.SizeEdit->text(), "128");
        EXPECT_EQ(dialog.InterfaceBox->currentText(), "INTERNAL");
        for (QWidget* w : {static_cast<QWidget*>(dialog.SizeEdit), static_cast<QWidget*>(dialog.InterfaceBox),
                           static_cast<QWidget*>(dialog.BusEdit)})
            EXPECT_FALSE(w->isEnabled());
        EXPECT_EQ(dialog.FreeBytes(), 128);
        AddEntries(dialog, {"A", "B", "C"});
        dialog.ChecksumBox->setChecked(true);
        // Three entries and the checksum take 4 of the 128 bytes, and with one entry fewer below
        // it is 125, so each entry and the checksum count one byte here.
        EXPECT_EQ(dialog.FreeBytes(), 124);
        EXPECT_TRUE(dialog.FreeLabel->text().endsWith("124"));
        // Remove takes the first selected entry only.
        dialog.DataList->item(0)->setSelected(true);
        dialog.DataList->item(2)->setSelected(true);
        dialog.RemoveButton->click();
        ASSERT_EQ(dialog.DataList->count(), 2);
        EXPECT_EQ(dialog.DataList->item(0)->text(), "B");
        EXPECT_EQ(dialog.FreeBytes(), 125);
    }));
    EXPECT_EQ(block->Kind, eeInternal);
    EXPECT_EQ(block->Checksum, 1);
    EXPECT_EQ(block->Items, (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(block->InterfaceName, "INTERNAL");
}

TEST_F(EEDialog, ExternalOffersTheBaseBlocksAndWritesSizeBaseAndAddress)
{
    auto* base = static_cast<TOIIBase*>(CreateObjectByType(otIIBase, 0, 0));
    base->Name = "BUS";
    CreateObjectByType(otSPIBase, 0, 200)->Name = "SPI";
    TOEE* block = NewBlock();
    block->Size = 2048;
    ASSERT_TRUE(Edit(*block, [](TDlgEE& dialog) {
        QStringList offered;
        for (int i = 0; i < dialog.InterfaceBox->count(); ++i)
            offered << dialog.InterfaceBox->itemText(i);
        EXPECT_EQ(offered, (QStringList{"BUS", "SPI"}));
        // Switching to external unlocks size and bus, puts the base choice on its placeholder and
        // shows the block's own 2048 instead of the device size.
        dialog.KindGroup->button(eeExternal)->click();
        EXPECT_TRUE(dialog.SizeEdit->isEnabled() && dialog.BusEdit->isEnabled());
        EXPECT_EQ(dialog.InterfaceBox->currentText(), "<Select a II2-Base>");
        EXPECT_EQ(dialog.SizeEdit->text(), "2048");
        AddEntries(dialog, {"X"});
        EXPECT_EQ(dialog.FreeBytes(), 2047);
        // With one entry, a typed size of 256 leaves 255, so the free bytes follow the size field
        // at once.
        dialog.SizeEdit->setText("256");
        EXPECT_EQ(dialog.FreeBytes(), 255);
        EXPECT_EQ(dialog.SizeEdit->maxLength(), 5);
        EXPECT_EQ(dialog.BusEdit->maxLength(), 1);
        dialog.InterfaceBox->setCurrentText("BUS");
        dialog.BusEdit->setText("5");
    }));
    EXPECT_EQ(block->Kind, eeExternal);
    EXPECT_EQ(block->Size, 256u);
    EXPECT_EQ(block->BusAddress, 5u);
    EXPECT_EQ(block->InterfaceName, "BUS");

    // Reopened: the external choice and its base come back.
    ASSERT_TRUE(Edit(*block, [](TDlgEE& dialog) {
        EXPECT_EQ(dialog.KindGroup->checkedId(), eeExternal);
        EXPECT_EQ(dialog.InterfaceBox->currentText(), "BUS");
        EXPECT_EQ(dialog.SizeEdit->text(), "256");
    }));

    // Renaming through SetName, not by writing Name, carries the new name into the EEPROM block,
    // and deleting the base leaves the block marked as not connected.
    base->SetName("EEBUS");
    EXPECT_EQ(block->InterfaceName, "EEBUS");
    DeleteObject(base);
    EXPECT_EQ(block->InterfaceName, "NOT CONNECTED");
}

// A variable added a second time is refused at once; an external size or
// bus address the routines cannot use is refused at OK and nothing changes.
TEST_F(EEDialog, SecondCopyOfAVariableAndUnusableSizeOrBusAddressAreRefused)
{
    TRecordingSink sink;
    TOEE* block = NewBlock();
    {
        TDlgEE dialog(*block);
        AddEntries(dialog, {"A", "B"});
        // B is already in the list, so message 69 is shown, yet C from the same batch is still
        // added: a duplicate is refused per name, not per batch.
        AddEntries(dialog, {"B", "C"});
        EXPECT_TRUE(sink.Shows(69));
        ASSERT_EQ(dialog.DataList->count(), 3);
        EXPECT_EQ(dialog.DataList->item(2)->text(), "C");
        // The dialog is built directly, without the opener, and accept() is called without it ever
        // being shown; that is enough for OK to write the items.
        dialog.accept();
        EXPECT_EQ(block->Items, (std::vector<std::string>{"A", "B", "C"}));
    }
    // Each row spoils only one field, so the message tells which check fired. Sizes that are no
    // number, zero, empty or 65537 give 483, and bus addresses 8, x or empty give 55. 65536 with
    // bus 7 is the one accepted row.
    struct Row {
        const char* Size;
        const char* Bus;
        int Message; // 0: accepted
    } rows[] = {{"abc", "1", 483}, {"0", "1", 483},  {"65537", "1", 483}, {"", "1", 483},
                {"256", "8", 55},  {"256", "x", 55}, {"256", "", 55},     {"65536", "7", 0}};
    for (const Row& row : rows) {
        // The block is reset before each row so that a refused row can be shown to leave kind,
        // size and bus address unchanged.
        block->Size = 512;
        block->BusAddress = 2;
        block->Kind = eeInternal;
        sink.Messages.clear();
        TDlgEE dialog(*block);
        dialog.KindGroup->button(eeExternal)->click();
        dialog.SizeEdit->setText(row.Size);
        dialog.BusEdit->setText(row.Bus);
        dialog.accept();
        SCOPED_TRACE(std::string(row.Size) + " / " + row.Bus);
        if (row.Message) {
            EXPECT_TRUE(sink.Shows(row.Message));
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(block->Kind, eeInternal);
            EXPECT_EQ(block->Size, 512u);
            EXPECT_EQ(block->BusAddress, 2u);
        } else {
            EXPECT_TRUE(sink.Messages.empty());
            EXPECT_EQ(block->Size, 65536u);
            EXPECT_EQ(block->BusAddress, 7u);
        }
    }
}

class EEOnSheet : public TSheetTest {};

// The palette's EEPROM choice places the block on the sheet, and a
// right-button release over it asks for its dialog.
TEST_F(EEOnSheet, PlacedFromThePaletteChoiceAndEditedByRightClick)
{
    Window();
    // With InsertType set, a press and release on the sheet places an EEPROM block; InsertType is
    // set back to 0 before the right click.
    InsertType = otEE;
    Press({203, 207});
    Release({203, 207});
    InsertType = 0;
    ASSERT_EQ(ObjList.size(), 1u);
    ASSERT_EQ(ObjList.at(0)->Typ, otEE);
    // (230, 230) lies over the block just placed, and the right-button release hands that block to
    // the opener, which records it in Edited.
    Press({230, 230}, Qt::RightButton);
    Release({230, 230}, Qt::RightButton);
    ASSERT_EQ(opener.Edited.size(), 1u);
    EXPECT_EQ(opener.Edited[0], ObjList.at(0));
}

} // namespace
