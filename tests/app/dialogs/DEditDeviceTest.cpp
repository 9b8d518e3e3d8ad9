// The I2C/SPI device editor over a device file in a temporary folder: what
// it shows, what Save, Delete and OK write, the names it refuses, and the
// round trip of edited commands through the file.

#include "ComboItems.h"

#include "app/dialogs/DEditDevice.h"
#include "model/DeviceFile.h"
#include "model/Paths.h"
#include "support/FileText.h"
#include "support/RecordingSink.h"
#include "support/ScopedDeviceFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Lines = std::vector<std::string>;

class DeviceEditor : public ::testing::Test {
protected:
    TScopedDeviceFile file_{"[I2CDevices]\nCount=3\nDevice0=ZETA_I2C\nDevice1=ALPHA_I2C\nDevice2=ODD\n"
                            "[SPIDevices]\nCount=1\nDevice0=595_SPI\n"
                            "[ALPHA_I2C]\nCC=1010\nCOMMENT=first\nREAD=START,WRITE(CC,BADR,RD),STOP\n"
                            "[ZETA_I2C]\nCC=0100\nPUT=WRITE(DIN1)\n"
                            "[595_SPI]\nOUT=WRITE(DIN1)\n"};
    TRecordingSink sink_;
};

TEST_F(DeviceEditor, ShowsTheSuffixedDevicesSortedWithTheFirstOneOpen)
{
    TDlgEditDevice dialog;
    EXPECT_EQ(dialog.windowTitle(), "I2C/SPI-Device bearbeiten");
    EXPECT_EQ(dialog.Edit1->text().toStdString(), DeviceIniPath);
    EXPECT_EQ(ComboItems(*dialog.ComboBox1), (QStringList{"ALPHA", "ZETA"})); // ODD has no suffix
    EXPECT_EQ(dialog.Edit2->text(), "1010");
    EXPECT_EQ(dialog.Edit4->text(), "first");
    EXPECT_EQ(dialog.ComboBox2->currentText(), "READ");
    EXPECT_EQ(dialog.Memo1->toPlainText(), "START\nWRITE(CC,BADR,RD)\nSTOP");
    EXPECT_FALSE(dialog.Modified());
    EXPECT_TRUE(dialog.OkButton->isEnabled());
    EXPECT_FALSE(dialog.SaveButton->isEnabled());

    dialog.RadioGroup1->button(1)->click();
    EXPECT_EQ(ComboItems(*dialog.ComboBox1), (QStringList{"595"}));
    EXPECT_EQ(dialog.Memo1->toPlainText(), "WRITE(DIN1)");
}

// Edited commands keep OK and the device list closed until Save; what Save
// wrote comes back in a new dialog, which opens where the last one was left.
TEST_F(DeviceEditor, EditedCommandsRoundTripThroughTheFile)
{
    {
        TDlgEditDevice dialog;
        dialog.ComboBox1->setCurrentText("ZETA");
        dialog.ComboBox2->setCurrentText("PUT");
        dialog.Memo1->setPlainText("START\nWRITE(CC,BADR,WR)\n\nWRITE(DIN1)\nERR,STOP");
        EXPECT_TRUE(dialog.Modified());
        EXPECT_FALSE(dialog.OkButton->isEnabled());
        EXPECT_FALSE(dialog.ComboBox1->isEnabled());
        dialog.SaveButton->click();
        EXPECT_FALSE(dialog.Modified());
        EXPECT_TRUE(dialog.OkButton->isEnabled());
        dialog.reject(); // Save already reached the file
    }
    EXPECT_EQ(ReadDeviceFunction("ZETA", bkI2C, "PUT").Script, "START,WRITE(CC,BADR,WR),WRITE(DIN1),ERR,STOP");
    TDlgEditDevice again;
    EXPECT_EQ(again.ComboBox1->currentText(), "ZETA");
    EXPECT_EQ(again.ComboBox2->currentText(), "PUT");
    EXPECT_EQ(again.Memo1->toPlainText(), "START\nWRITE(CC,BADR,WR)\nWRITE(DIN1)\nERR\nSTOP");
}

TEST_F(DeviceEditor, ReservedOrLineBreakingFunctionNamesAreRefused)
{
    for (const char* name : {"CC", "comment", "A]B", "X=Y"}) {
        sink_.Messages.clear();
        TDlgEditDevice dialog;
        dialog.ComboBox2->setCurrentText(name);
        dialog.Memo1->setPlainText("WRITE(1)");
        dialog.Save();
        EXPECT_TRUE(sink_.Shows(BadDeviceNameMessage)) << name;
        EXPECT_TRUE(dialog.Modified()) << name;
        dialog.reject();
    }
    const std::string text = FileText(DeviceIniPath);
    EXPECT_EQ(text.find("WRITE(1)"), std::string::npos);
    EXPECT_EQ(ReadDeviceFunction("ALPHA", bkI2C, "CC").ControlCode, "1010");
}

// A new device is written by Save and enters the list with the next number on OK.
TEST_F(DeviceEditor, NewDeviceIsListedByOk)
{
    TDlgEditDevice dialog;
    dialog.NewDevice("MID");
    EXPECT_TRUE(dialog.Edit2->text().isEmpty());
    dialog.Edit2->setText("1101");
    dialog.ComboBox2->setCurrentText("GET");
    dialog.Memo1->setPlainText("READNAK(DOUT1)");
    dialog.Save();
    EXPECT_EQ(ComboItems(*dialog.ComboBox1), (QStringList{"ALPHA", "MID", "ZETA"}));
    EXPECT_TRUE(ReadDeviceNames(bkI2C) == (Lines{"ZETA", "ALPHA"}));
    dialog.OkButton->click();
    EXPECT_EQ(ReadDeviceNames(bkI2C), (Lines{"ALPHA", "MID", "ZETA"}));
    EXPECT_EQ(ReadDeviceNames(bkSPI), (Lines{"595"}));
    EXPECT_EQ(ReadDeviceFunction("MID", bkI2C, "GET").ControlCode, "1101");

    TDlgNewDevice ask;
    ask.Edit1->setText("BAD]NAME");
    ask.accept();
    EXPECT_NE(ask.result(), QDialog::Accepted);
    EXPECT_TRUE(sink_.Shows(BadDeviceNameMessage));
}

// Deleting erases the section at once; without OK the list keeps the name,
// and readers then find no functions for it.
TEST_F(DeviceEditor, DeletedDeviceWithoutOkStaysListedWithoutFunctions)
{
    sink_.Answers = {mrNo, mrYes, mrYes};
    TDlgEditDevice dialog;
    dialog.DeleteDevice(); // answered no
    EXPECT_EQ(ComboItems(*dialog.ComboBox1), (QStringList{"ALPHA", "ZETA"}));
    dialog.DeleteDevice();
    EXPECT_EQ(ComboItems(*dialog.ComboBox1), (QStringList{"ZETA"}));
    EXPECT_EQ(dialog.ComboBox2->currentText(), "PUT");
    dialog.DeleteFunction();
    EXPECT_EQ(dialog.ComboBox2->count(), 0);
    dialog.reject();
    EXPECT_EQ(ReadDeviceNames(bkI2C), (Lines{"ZETA", "ALPHA"}));
    EXPECT_TRUE(GetDeviceFunctions("ALPHA", bkI2C).empty());
    EXPECT_TRUE(GetDeviceFunctions("ZETA", bkI2C).empty());
}

TEST_F(DeviceEditor, ChoosingAnotherFileShowsIt)
{
    const std::string other = file_.File("Other.ini");
    std::ofstream(other) << "[I2CDevices]\nCount=1\nDevice0=ONLY_I2C\n[ONLY_I2C]\nCC=1\nF=STOP\n";
    TDlgEditDevice dialog;
    dialog.SwitchFile(other);
    EXPECT_EQ(DeviceIniPath, other);
    EXPECT_EQ(dialog.Edit1->text().toStdString(), other);
    EXPECT_EQ(ComboItems(*dialog.ComboBox1), (QStringList{"ONLY"}));
    EXPECT_EQ(dialog.Memo1->toPlainText(), "STOP");
}

// Enter in a field is no click on "...", and a name typed into the device
// box joins the device list only once Save wrote its section.
TEST_F(DeviceEditor, EnterInAFieldOpensNoChooserAndATypedNameIsNotListed)
{
    TDlgEditDevice dialog;
    bool chooserOpened = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            chooserOpened = true;
            chooser->reject();
        }
    });
    poll.start(10);
    dialog.show();
    for (QWidget* field : {static_cast<QWidget*>(dialog.Edit2), static_cast<QWidget*>(dialog.Edit4)})
        QTest::keyClick(field, Qt::Key_Return);
    QLineEdit* typed = dialog.ComboBox1->lineEdit();
    typed->selectAll();
    QTest::keyClicks(typed, "BETA");
    QTest::keyClick(typed, Qt::Key_Return);
    poll.stop();
    EXPECT_FALSE(chooserOpened);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(ComboItems(*dialog.ComboBox1), (QStringList{"ALPHA", "ZETA"}));
    dialog.OkButton->click();
    EXPECT_EQ(ReadDeviceNames(bkI2C), (Lines{"ALPHA", "ZETA"}));
}

// Another file while edits are unsaved: Cancel stays, No drops them, Yes
// saves them first; the last through the "..." button and its chooser.
TEST_F(DeviceEditor, AnotherFileAsksFirstWhileEditsAreUnsaved)
{
    const std::string other = file_.File("Other.ini");
    std::ofstream(other) << "[I2CDevices]\nCount=1\nDevice0=ONLY_I2C\n[ONLY_I2C]\nCC=1\nF=STOP\n";
    const std::string first = DeviceIniPath;
    {
        sink_.Answers = {mrCancel, mrNo};
        TDlgEditDevice dialog;
        dialog.Memo1->setPlainText("STOP");
        dialog.SwitchFile(other);
        EXPECT_TRUE(sink_.Shows(UnsavedDeviceMessage));
        EXPECT_EQ(DeviceIniPath, first);
        EXPECT_EQ(dialog.Memo1->toPlainText(), "STOP");
        dialog.SwitchFile(other);
        EXPECT_EQ(DeviceIniPath, other);
        dialog.reject();
        EXPECT_EQ(ReadDeviceFunction("ONLY", bkI2C, "F").Script, "STOP");
    }
    DeviceIniPath = first;
    sink_.Answers = {mrYes};
    sink_.Messages.clear();
    TDlgEditDevice dialog;
    dialog.show();
    dialog.Memo1->setPlainText("START\nSTOP");
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        chooser->selectFile(QString::fromStdString(other));
        if (auto* name = chooser->findChild<QLineEdit*>("fileNameEdit"))
            name->setText(QString::fromStdString(other));
        static_cast<QDialog*>(chooser)->accept();
    });
    dialog.findChild<QPushButton*>("Button6")->click();
    ASSERT_TRUE(sink_.Shows(UnsavedDeviceMessage));
    EXPECT_EQ(DeviceIniPath, other);
    EXPECT_EQ(ComboItems(*dialog.ComboBox1), (QStringList{"ONLY"}));
    DeviceIniPath = first;
    EXPECT_EQ(ReadDeviceFunction("ALPHA", bkI2C, "READ").Script, "START,STOP");
    DeviceIniPath = other;
}

} // namespace
