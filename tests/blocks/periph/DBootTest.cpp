#include "blocks/periph/DBoot.h"
#include "model/UartBaud.h"

#include "MainFormFixture.h"

#include "app/dialogs/ProcessorDialog.h"
#include "app/mainwindow/Palette.h"
#include "app/platform/QtDialogOpener.h"
#include "app/sheet/SheetWindows.h"
#include "blocks/periph/OBoot.h"
#include "model/DeviceConfig.h"
#include "model/DeviceLacks.h"
#include "model/MessageCatalogue.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "model/PlanGlobals.h"
#include "SheetTestSupport.h"
#include "support/PlanFixture.h"

#include <QApplication>
#include <QButtonGroup>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class BootDialog : public TPlanTest {
protected:
    TOBoot* NewBoot() { return static_cast<TOBoot*>(CreateObjectByType(otBoot, 100, 100)); }
};

} // namespace

// The block's Edit opens the dialog through the registered opener; OK takes
// the fields as typed (pins upper-cased while typing).
TEST_F(BootDialog, EditThroughTheOpenerWritesEveryField)
{
    TOBoot* boot = NewBoot();
    TQtDialogOpener opener(nullptr);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TDlgBoot*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = true;
        EXPECT_TRUE(dialog->CheckBox1->isChecked());
        EXPECT_EQ(dialog->Edit2->text(), "RE.3");
        EXPECT_EQ(dialog->RadioGroup1->checkedId(), 0);
        EXPECT_EQ(dialog->RadioGroup2->checkedId(), 3);
        dialog->CheckBox1->setChecked(false);
        EXPECT_FALSE(dialog->Edit1->isEnabled());
        dialog->Edit2->clear();
        QTest::keyClicks(dialog->Edit2, "rc.1");
        dialog->RadioGroup1->button(1)->click();
        dialog->RadioGroup2->button(6)->click();
        dialog->CheckBox2->setChecked(true);
        dialog->accept();
    });
    boot->Edit();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(boot->LedUsed);
    EXPECT_EQ(boot->LedPin, "RB.0");
    EXPECT_EQ(boot->ActivationPin, "RC.1");
    EXPECT_TRUE(boot->ActivationHigh);
    EXPECT_EQ(boot->BaudIndex, 6);
    EXPECT_EQ(boot->IgnoreEeprom, 1);
}

// At 4 MHz 19200 baud comes out as 19231 (0.1615 %, green); 115200 baud as
// 125000 (8.5 %, red). The frequency is shown with thousands separators.
TEST_F(BootDialog, ShowsTheResultingBaudRateAndItsError)
{
    ProjectSettings.OscFrequency = 4000000;
    TOBoot* boot = NewBoot();
    TDlgBoot dialog(*boot);
    const QString group = QLocale().groupSeparator();
    EXPECT_EQ(dialog.Edit4->text(), group.size() == 1 ? "4" + group + "000" + group + "000" : "4.000.000");
    EXPECT_EQ(dialog.Edit6->text(), "19231");
    EXPECT_EQ(dialog.Edit5->text(), "0.1615");
    EXPECT_NE(dialog.Edit5->palette().color(QPalette::Text), QColor(Qt::red));
    dialog.RadioGroup2->button(6)->click();
    EXPECT_EQ(dialog.Edit6->text(), "125000");
    EXPECT_EQ(dialog.Edit5->palette().color(QPalette::Text), QColor(Qt::red));
    dialog.reject();
    EXPECT_EQ(boot->BaudIndex, 3) << "Cancel keeps the block";
}

// Red exactly where Check refuses the rate.
TEST(BootDialogText, ErrorShowsFourSignificantDigitsAndTurnsRedAboveTwoAndAHalfPercent)
{
    EXPECT_EQ(BaudErrorText(3.0), "3.0000");
    EXPECT_EQ(BaudErrorText(0.16025), "0.1603");
    EXPECT_EQ(BaudErrorText(-8.50694), "-8.5070");
    EXPECT_FALSE(BaudErrorTooLarge(2.5));
    EXPECT_FALSE(BaudErrorTooLarge(-2.5));
    EXPECT_TRUE(BaudErrorTooLarge(2.51));
    EXPECT_TRUE(BaudErrorTooLarge(-2.51));
    EXPECT_EQ(GroupedNumber(20000000, '.'), "20.000.000");
    EXPECT_EQ(GroupedNumber(999, ','), "999");
}

class BootOnSheet : public TSheetTest {};

// The palette's boot loader choice places the block on the sheet, and a
// right-button release over it asks for its dialog.
TEST_F(BootOnSheet, PlacedFromThePaletteChoiceAndEditedByRightClick)
{
    Window();
    InsertType = otBoot;
    Press({203, 207});
    Release({203, 207});
    InsertType = 0;
    ASSERT_EQ(ObjList.size(), 1u);
    ASSERT_EQ(ObjList.at(0)->Typ, otBoot);
    EXPECT_EQ(ObjList.at(0)->Name, "Boot-Loader");
    Press({250, 230}, Qt::RightButton);
    Release({250, 230}, Qt::RightButton);
    ASSERT_EQ(opener.Edited.size(), 1u);
    EXPECT_EQ(opener.Edited[0], ObjList.at(0));
}

namespace {

// A saved project on the main window, for device, with its first sheet open.
class BootOnMainWindow : public TMainFormTest {
protected:
    void StartProject(const std::string& device)
    {
        ProjectSettings.DeviceName = device;
        LoadProjectDevice();
        SetDefaultConfigWords();
        ProjectFileName = folder.File("boot.pic");
        OpenSheetWindow(0);
        form->ProjectRefresh();
    }

    // Placed as a user does it: the palette's button, then a click on the sheet.
    TOBoot* PlaceBoot()
    {
        form->Palette()->ButtonForType(otBoot)->click();
        ClickSheet(*WorkWindows[0], {200, 200});
        InsertType = 0;
        for (const auto& element : ObjList)
            if (element->Typ == otBoot)
                return static_cast<TOBoot*>(element.get());
        ADD_FAILURE() << "no boot loader block placed";
        return nullptr;
    }

    std::string Messages() const
    {
        std::string all;
        for (const TRecordedMessage& m : sink->Messages)
            all += m.Text + "\n";
        return all;
    }
};

} // namespace

// The 16F1825 has neither RE.3 nor RB.0, and its default configuration
// gives RA.3 to MCLR and RA.5 to the external clock: the new block takes
// RA.0 and RC.0, and the plan builds without a message.
TEST_F(BootOnMainWindow, ANewBlockTakesPinsOfTheDeviceAndBuildsWithoutAMessage)
{
    StartProject("PIC16F1825");
    TOBoot* boot = PlaceBoot();
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(boot->ActivationPin, "RA.0");
    EXPECT_EQ(boot->Enter->Name, "RA.0");
    EXPECT_EQ(boot->LedPin, "RC.0");
    sink->Messages.clear();
    form->AcBuildExecute();
    EXPECT_EQ(Messages(), "");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.File("boot.hex")));
}

// Made on the 16F887 with RE.3 (MCLR off) and RB.0, moved to the 16F1825 in
// the processor dialog: the build names each missing pin once, and the block
// once.
TEST_F(BootOnMainWindow, ADeviceWithoutThePinsGetsEachReportedOnce)
{
    StartProject("PIC16F887");
    SetConfigWord(1, GetConfigWord(1) & ~0x20u); // MCLRE off: RE3 is an input
    TOBoot* boot = PlaceBoot();
    ASSERT_NE(boot, nullptr);
    EXPECT_EQ(boot->ActivationPin, "RE.3");
    EXPECT_EQ(boot->LedPin, "RB.0");
    ASSERT_TRUE(WithDialog([&] { form->Action("AcMicro")->trigger(); }, [](QWidget* dialog) {
        auto* processor = qobject_cast<TDlgPIC*>(dialog);
        ASSERT_NE(processor, nullptr);
        processor->Device()->setCurrentText("PIC16F1825");
        processor->accept();
    }));
    ASSERT_EQ(PicDevice.Name, "PIC16F1825");
    sink->Messages.clear();
    form->AcBuildExecute();
    const std::string lacks = MessageText(DeviceLacksMessage);
    EXPECT_EQ(Messages(), boot->Name + ": RB.0 (LED-PIN) " + lacks + "\n" + boot->Name + ": RE.3 (ENTER) " + lacks + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder.File("boot.hex")));
}

// Made on the 16F887 with MCLR off, so on RE.3; with MCLR on again a low
// level there would hold the PIC in reset: the build names the block, the
// pin and the setting once and writes no HEX file.
TEST_F(BootOnMainWindow, APinTheConfigurationGivesToMclrIsRefused)
{
    StartProject("PIC16F887");
    SetConfigWord(1, GetConfigWord(1) & ~0x20u);
    TOBoot* boot = PlaceBoot();
    ASSERT_NE(boot, nullptr);
    ASSERT_EQ(boot->ActivationPin, "RE.3");
    SetDefaultConfigWords();
    sink->Messages.clear();
    form->AcBuildExecute();
    EXPECT_EQ(Messages(), boot->Name + ": RE.3 (RE3/MCLR pin function is MCLR) " + MessageText(ConfigurationPinMessage) + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder.File("boot.hex")));
}

// On the 16F887 at 4 MHz the dialog shows what the build makes: 57600 baud
// through the 16-bit generator (58824, +2.125 %, green) builds; 115200 comes
// no nearer than 111111 (-3.549 %, red) and the build refuses the block,
// naming it, the rate and the error, and writes no HEX file.
TEST_F(BootOnMainWindow, TheDialogShowsTheRateTheBuildMakesOrRefuses)
{
    StartProject("PIC16F887");
    ProjectSettings.OscFrequency = 4000000;
    TOBoot* boot = PlaceBoot();
    ASSERT_NE(boot, nullptr);
    const struct {
        int Index;
        const char* Actual;
        const char* Error;
        bool Red;
        const char* Refusal; // empty: built
    } rows[] = {{5, "58824", "2.1250", false, ""}, {6, "111111", "-3.5490", true, "115200 Baud (111111 Baud, -3.55 %)"}};
    for (const auto& row : rows) {
        ASSERT_TRUE(WithDialog([&] { boot->Edit(); }, [&](QWidget* shown) {
            auto* dialog = qobject_cast<TDlgBoot*>(shown);
            ASSERT_NE(dialog, nullptr);
            dialog->RadioGroup2->button(row.Index)->click();
            EXPECT_EQ(dialog->Edit6->text().toStdString(), row.Actual);
            EXPECT_EQ(dialog->Edit5->text().toStdString(), row.Error);
            EXPECT_EQ(dialog->Edit5->palette().color(QPalette::Text) == QColor(Qt::red), row.Red);
            dialog->accept();
        }));
        std::filesystem::remove(folder.File("boot.hex"));
        sink->Messages.clear();
        form->AcBuildExecute();
        if (!*row.Refusal) {
            EXPECT_EQ(Messages(), "");
            EXPECT_TRUE(std::filesystem::is_regular_file(folder.File("boot.hex")));
            continue;
        }
        EXPECT_EQ(Messages(), boot->Name + ": " + row.Refusal + " " + MessageText(BaudErrorMessage) + "\n");
        EXPECT_FALSE(std::filesystem::exists(folder.File("boot.hex")));
    }
}
