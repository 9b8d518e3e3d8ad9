// The Settings menu as a new user meets it: a new project already carries
// its device's configuration, the processor dialog switches the device, and
// F10 builds a HEX for it; the project dialog edits version and password.

#include "MainFormFixture.h"

#include "app/dialogs/NewProjectDialog.h"
#include "app/dialogs/ProcessorDialog.h"
#include "app/dialogs/ProjectDialog.h"
#include "model/DeviceConfig.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/Utils.h"
#include "support/FileText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Looks up a device option by key. A key missing from DeviceOptions gives 0xFFFF, so the
// comparisons below then only pass if the config word is 0xFFFF too.
uint16_t OptionValue(const std::string& key)
{
    for (const TDeviceOption& option : DeviceOptions)
        if (option.Key == key)
            return option.Value;
    return 0xFFFF;
}

class SettingsMenuTest : public TMainFormTest {
protected:
    // Settings -> the menu item with this object name.
    QAction* SettingsItem(const char* name) const
    {
        // Searches only the menu named MenuSettings. An item that is not there gives null.
        for (QAction* item : form->findChild<QMenu*>("MenuSettings")->actions())
            if (item->objectName() == name)
                return item;
        return nullptr;
    }
};

} // namespace

TEST_F(SettingsMenuTest, NewProjectGetsItsDeviceDefaultsAndBuildsForThePicChosenInTheDialog)
{
    // The new project must arrive with the config words of its default device, PIC16F887, as that
    // device's option table gives them.
    ASSERT_TRUE(WithDialog([&] { form->Action("AcNeu")->trigger(); }, [](QWidget* dialog) {
        auto* neu = qobject_cast<TDlgNeu*>(dialog);
        ASSERT_NE(neu, nullptr);
        neu->ProjectName()->setText("first");
        static_cast<QDialog*>(neu)->accept();
    }));
    ASSERT_EQ(PicDevice.Name, "PIC16F887");
    EXPECT_EQ(GetConfigWord(1), OptionValue("CD1"));
    EXPECT_EQ(GetConfigWord(2), OptionValue("CD2"));

    QAction* micro = SettingsItem("AcMicro");
    ASSERT_NE(micro, nullptr);
    // Picks the device by its text in the combo box and accepts. Both the project setting and the
    // loaded device must then follow.
    ASSERT_TRUE(WithDialog([&] { micro->trigger(); }, [](QWidget* dialog) {
        auto* pic = qobject_cast<TDlgPIC*>(dialog);
        ASSERT_NE(pic, nullptr);
        pic->Device()->setCurrentText("PIC18F4520");
        pic->accept();
    }));
    EXPECT_EQ(ProjectSettings.DeviceName, "PIC18F4520");
    EXPECT_TRUE(Core16Bit) << "the project's device is loaded after the dialog";

    // F10 is sent as a key press, so the main window has to be active. The build must leave a HEX,
    // an empty .err file and an .asm that names the new processor.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_F10);
    const std::string stem = ExtractFileNameNoExt(ProjectFileName);
    ASSERT_TRUE(fs::is_regular_file(stem + ".hex")) << FileText(stem + ".err");
    EXPECT_EQ(FileText(stem + ".err"), "");
    EXPECT_NE(FileText(stem + ".asm").find("PROCESSOR 18F4520"), std::string::npos);
}

TEST_F(SettingsMenuTest, CancelledProcessorDialogLeavesTheProjectAsItWas)
{
    // A copy taken before the dialog. Choosing another device and then rejecting must leave the
    // device name, the config words and the loaded device as they were.
    const TProjectSettings before = ProjectSettings;
    ASSERT_TRUE(WithDialog([&] { SettingsItem("AcMicro")->trigger(); }, [](QWidget* dialog) {
        auto* pic = qobject_cast<TDlgPIC*>(dialog);
        ASSERT_NE(pic, nullptr);
        pic->Device()->setCurrentText("PIC12F509");
        pic->reject();
    }));
    EXPECT_EQ(ProjectSettings.DeviceName, before.DeviceName);
    EXPECT_EQ(ProjectSettings.ConfigWords, before.ConfigWords);
    EXPECT_EQ(PicDevice.Name, before.DeviceName);
}

TEST_F(SettingsMenuTest, ProjectDialogClampsVersionFieldsAndWritesOnOkOnly)
{
    // Known starting values 2.5.9, so the test can see refused input keep the old minor version,
    // and the major version stay 2 until an OK succeeds.
    ProjectSettings.VersionMajor = 2;
    ProjectSettings.VersionMinor = 5;
    ProjectSettings.VersionBuild = 9;
    // The fraction 0.5 of a day is noon, and 14 / 1440 adds 14 of a day's 1440 minutes, so the
    // time field must read 12:14.
    ProjectSettings.Created = 45000.5 + 14.0 / 1440; // 12:14 of a day in 2023
    ProjectUnchanged = 1;
    ASSERT_TRUE(WithDialog([&] { SettingsItem("AcProject")->trigger(); }, [&](QWidget* dialog) {
        auto* project = qobject_cast<TDlgProjekt*>(dialog);
        ASSERT_NE(project, nullptr);
        EXPECT_EQ(project->DateField(1)->text(), "12:14");
        EXPECT_TRUE(project->DateField(0)->isReadOnly());
        project->VersionField(0)->clear();
        // Typing 260 is clamped to 255, the largest value the field keeps.
        QTest::keyClicks(project->VersionField(0), "260");
        EXPECT_EQ(project->VersionField(0)->text(), "255");
        project->VersionField(1)->clear();
        // After the field was cleared, a non-digit does not stick and the field shows the stored 5
        // again. Shown(12) must report true afterwards.
        QTest::keyClicks(project->VersionField(1), "x");
        EXPECT_EQ(project->VersionField(1)->text(), "5");
        EXPECT_TRUE(Shown(12));
        project->VersionField(2)->clear();
        // OK with an empty build field keeps the dialog open and writes nothing yet, as the
        // unchanged major version shows.
        project->accept();
        EXPECT_TRUE(project->isVisible()) << "an empty field is refused on OK";
        EXPECT_EQ(ProjectSettings.VersionMajor, 2);
        QTest::keyClicks(project->VersionField(2), "300");
        EXPECT_EQ(project->VersionField(2)->text(), "255");
        project->AutoIncrement()->setChecked(false);
        project->VersionAsUserId()->setChecked(true);
        project->Password()->setText("secret");
        // The second OK succeeds and writes every field, including those edited before the refused
        // OK. The project then counts as changed.
        project->accept();
    }));
    EXPECT_EQ(ProjectSettings.VersionMajor, 255);
    EXPECT_EQ(ProjectSettings.VersionMinor, 5);
    EXPECT_EQ(ProjectSettings.VersionBuild, 255);
    EXPECT_EQ(ProjectSettings.AutoIncrement, 0);
    EXPECT_EQ(ProjectInfo.VersionAsUserId, 1);
    EXPECT_EQ(ProjectSettings.Password, "secret");
    EXPECT_EQ(ProjectUnchanged, 0);
}
