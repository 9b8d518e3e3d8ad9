/*
 * Checks the UART dialog and the UART data dialog at a 4 MHz oscillator, on a device given two
 * UARTs with their pins. For the UART dialog it checks the time-out limit, the baud rate and its
 * error, and the interface, half-duplex and check choices, along with what OK writes or refuses.
 * The data dialog's frame list is edited and written in order, and the last test shows a renamed
 * UART carried into its data block. Shown matches message numbers by the end of the heading, and
 * the oscillator and the device are restored after each test.
 */
#include "blocks/periph/DUData.h"
#include "blocks/periph/DUart.h"

#include "blocks/periph/OUData.h"
#include "blocks/periph/OUart.h"
#include "app/platform/QtDialogOpener.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "model/Settings.h"
#include "support/RecordingSink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class UartDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearProject();
        CurrentPage = 0;
        savedFosc_ = ProjectSettings.OscFrequency;
        savedDevice_ = PicDevice;
        // The time-out limit of 63 and the baud figures checked below follow from this 4 MHz.
        ProjectSettings.OscFrequency = 4000000;
        PicDevice.HasUart = true;
        PicDevice.UartCount = 2;
        // The second entry's first pin is the RG.1 that the Tx label shows once interface 1 is
        // chosen.
        PicDevice.Uart[0] = {"RC.6", "RC.7", "1"};
        PicDevice.Uart[1] = {"RG.1", "RG.2", "3"};
        uart = static_cast<TOUart*>(CreateObjectByType(otUart, 0, 0));
        uart->Name = "UA1";
    }
    void TearDown() override
    {
        ClearProject();
        ProjectSettings.OscFrequency = savedFosc_;
        PicDevice = savedDevice_;
    }
    // A heading such as "Fehler 542" matches n = 542, and the leading space keeps n = 42 from
    // matching it.
    bool Shown(int n) const
    {
        for (const TRecordedMessage& m : sink.Messages)
            if (m.Heading.ends_with(" " + std::to_string(n)))
                return true;
        return false;
    }

    TOUart* uart = nullptr;
    TRecordingSink sink;

private:
    uint32_t savedFosc_ = 0;
    TPicDevice savedDevice_;
};

// At 4 MHz 63 ms are 252 ticks and 64 ms already 256, which the 8-bit
// counter could never pass: such entries are refused and change nothing, as
// are a time-out that is no number and a name the source cannot carry.
TEST_F(UartDialogs, TimeOutsTheCounterCannotReachAndBadEntriesAreRefused)
{
    // Refused rows keep the time-out at 7 and the name UA1. 64, 255 and -1 give 271, empty or
    // non-numeric entries give 12, and a name with a space or a leading digit gives 542. 0 and 63
    // are accepted.
    struct Row {
        const char* Entry;
        const char* Name;
        int Message; // 0: accepted
        uint8_t TimeoutMs;
    } rows[] = {{"63", "LINK", 0, 63},   {"64", "LINK", 271, 7}, {"255", "LINK", 271, 7}, {"0", "LINK", 0, 0},
                {"", "LINK", 12, 7},     {"abc", "LINK", 12, 7}, {"-1", "LINK", 271, 7},  {"5", "my link", 542, 7},
                {"5", "1LINK", 542, 7}};
    for (const Row& row : rows) {
        // The time-out is reset before each row so a refused row can be shown to leave it at 7.
        // The name is reset at the end of the row for the same reason.
        uart->TimeoutMs = 7;
        sink.Messages.clear();
        TDlgUART dialog(*uart);
        EXPECT_EQ(dialog.TimeoutMaxLabel->text().toStdString(), "(max. = 63)");
        dialog.TimeoutEdit->setText(row.Entry);
        dialog.NameEdit->setText(row.Name);
        dialog.accept();
        const bool accepted = row.Message == 0;
        EXPECT_EQ(dialog.result() == QDialog::Accepted, accepted) << row.Entry;
        EXPECT_TRUE(accepted ? sink.Messages.empty() : Shown(row.Message)) << row.Entry << " " << row.Name;
        EXPECT_EQ(uart->TimeoutMs, row.TimeoutMs) << row.Entry;
        EXPECT_EQ(uart->Name, accepted ? "LINK" : "UA1") << row.Entry;
        uart->Name = "UA1";
    }
}

// With four UARTs to choose from and in every language, the dialog and its
// window frame fit a screen 768 pixels high.
TEST_F(UartDialogs, UartDialogFitsAScreen768PixelsHigh)
{
    // 768 - 80 leaves 688 pixels for the dialog's own height, checked for both its preferred and
    // its minimum size.
    constexpr int frameAndPanel = 80; // title bar, borders and a task bar
    const uint16_t savedUarts = PicDevice.UartCount;
    // Language is saved and restored in the test itself because TearDown restores only the
    // oscillator and the device.
    const int savedLanguage = Language;
    PicDevice.UartCount = 4;
    for (int language = 1; language <= 3; ++language) {
        Language = language;
        TDlgUART dialog(*uart);
        EXPECT_LE(dialog.sizeHint().height(), 768 - frameAndPanel) << "language " << language;
        EXPECT_LE(dialog.minimumSizeHint().height(), 768 - frameAndPanel) << "language " << language;
    }
    Language = savedLanguage;
    PicDevice.UartCount = savedUarts;
}

TEST_F(UartDialogs, UartDialogShowsTheBaudErrorAndWritesEveryChoice)
{
    uart->BaudIndex = 2;
    TDlgUART dialog(*uart);
    // Index 2 gives 9615 baud with a small error shown in green, and index 6 gives 125000 with a
    // large one shown in red.
    EXPECT_EQ(dialog.BaudLabel->text().toStdString(), "9615");
    EXPECT_EQ(dialog.ErrorLabel->text().toStdString(), "0.1563");
    EXPECT_NE(dialog.ErrorLabel->styleSheet().indexOf("green"), -1);
    dialog.BaudGroup->button(6)->click();
    EXPECT_EQ(dialog.BaudLabel->text().toStdString(), "125000");
    EXPECT_EQ(dialog.ErrorLabel->text().toStdString(), "8.5070");
    EXPECT_NE(dialog.ErrorLabel->styleSheet().indexOf("red"), -1);

    EXPECT_TRUE(dialog.InterfaceGroup->button(1)->isEnabled());
    dialog.InterfaceGroup->button(1)->click();
    EXPECT_EQ(dialog.TxPinLabel->text().toStdString(), "Tx-Pin: RG.1");
    // The direction pin is editable only with half duplex on, and the lower-case rd.2 is stored as
    // RD.2.
    EXPECT_FALSE(dialog.DirPinEdit->isEnabled());
    dialog.HalfDuplexBox->setChecked(true);
    EXPECT_TRUE(dialog.DirPinEdit->isEnabled());
    dialog.DirPinEdit->setText("rd.2");
    dialog.CheckGroup->button(ucmCrc)->click();
    dialog.Bit9Group->button(ub9Even)->click();
    dialog.BaudGroup->button(3)->click();
    dialog.accept();
    EXPECT_EQ(uart->BaudIndex, 3);
    // UartNumber takes the index of the interface button clicked, here the second UART.
    EXPECT_EQ(uart->UartNumber, 1);
    EXPECT_EQ(uart->HalfDuplex, 1);
    EXPECT_EQ(uart->DirectionPin, "RD.2");
    EXPECT_EQ(uart->CheckMode, ucmCrc);
    EXPECT_EQ(uart->Bit9, ub9Even);
}

TEST_F(UartDialogs, DataDialogEditsTheFrameInOrder)
{
    // The declared signals are what the variable list offers. The block starts with X in its frame
    // and CRC checking.
    for (const char* name : {"A", "B", "C"})
        DeclareSignal(name, 1, false, 0);
    auto* data = static_cast<TOUData*>(CreateObjectByType(otUData, 100, 0));
    data->InterfaceName = "UA1";
    data->Items = {"X"};
    data->CheckMode = ucmCrc;
    TDlgUData dialog(*data);
    EXPECT_EQ(dialog.InterfaceBox->currentText().toStdString(), "UA1");
    EXPECT_TRUE(dialog.TextBox->isEnabled());
    // The count label is expected to show the entry count and four less than the largest free RAM
    // block, and the figure stays the same after the edits below.
    const int free = LargestFreeRamBlock() - 4;
    EXPECT_EQ(dialog.CountLabel->text().toStdString(), "1 - (max. available " + std::to_string(free) + ")");

    for (int row = 0; row < dialog.VariableList->count(); ++row)
        dialog.VariableList->item(row)->setSelected(dialog.VariableList->item(row)->text() != "B");
    dialog.AddButton->click(); // X A C
    dialog.DataList->clearSelection();
    dialog.DataList->item(2)->setSelected(true);
    dialog.UpButton->click(); // X C A
    dialog.UpButton->click(); // C X A
    dialog.UpButton->click(); // first entry selected: nothing moves
    dialog.DataList->clearSelection();
    dialog.DataList->item(1)->setSelected(true);
    dialog.RemoveButton->click(); // C A
    // Choosing receive locks the text box, which was enabled before.
    dialog.FunctionGroup->button(udReceive)->click();
    EXPECT_FALSE(dialog.TextBox->isEnabled());
    EXPECT_EQ(dialog.CountLabel->text().toStdString(), "2 - (max. available " + std::to_string(free) + ")");
    dialog.accept();
    EXPECT_EQ(data->Items, (std::vector<std::string>{"C", "A"}));
    EXPECT_EQ(data->Function, udReceive);
    EXPECT_EQ(data->InterfaceName, "UA1");
}

// Through the dialog opener, as a release of the right button over the block
// opens it: the UART is renamed, its data block follows and shows its number.
TEST_F(UartDialogs, EditingThroughTheOpenerRenamesTheUartForItsDataBlocks)
{
    // The data block names its UART by the name UA1, and OK on the UART dialog renames the UART to
    // BUS; the data block's name follows.
    auto* data = static_cast<TOUData*>(CreateObjectByType(otUData, 100, 0));
    data->InterfaceName = "UA1";
    TQtDialogOpener opener(nullptr);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<TDlgUART*>(QApplication::activeModalWidget())) {
            shown = true;
            dialog->NameEdit->setText("BUS");
            dialog->InterfaceGroup->button(1)->click();
            dialog->accept();
        }
    });
    uart->Edit();
    ASSERT_TRUE(shown);
    EXPECT_EQ(uart->Name, "BUS");
    EXPECT_EQ(data->InterfaceName, "BUS");

    shown = false;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<TDlgUData*>(QApplication::activeModalWidget())) {
            shown = true;
            EXPECT_EQ(dialog->InterfaceBox->currentText().toStdString(), "BUS");
            dialog->accept();
        }
    });
    data->Edit();
    ASSERT_TRUE(shown);
    // The UART now uses interface index 1, which the data block shows as number 2.
    EXPECT_EQ(data->UartNumberText, "2");
}

} // namespace
