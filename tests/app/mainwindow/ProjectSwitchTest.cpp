// Another project starts clean: nothing of the previous one can come back
// through Undo, and its messages are gone.

#include "MainFormFixture.h"

#include "app/dialogs/NewProjectDialog.h"
#include "app/output/FehlerWindow.h"
#include "app/sheet/UndoRing.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "support/ProjectBytes.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace {

using TProjectSwitchTest = TMainFormTest;

// Checks every one of the UndoRingSize slots, so a leftover snapshot file in any slot is caught.
bool AnySnapshotFile()
{
    for (int slot = 0; slot < UndoRingSize; ++slot)
        if (std::filesystem::exists(UndoFileName(slot)))
            return true;
    return false;
}

// ASSERT_NE in a void helper only returns from the helper; the project gets the name Fresh before
// the dialog is accepted.
void AcceptNewProject(QWidget* dialog)
{
    auto* neu = qobject_cast<TDlgNeu*>(dialog);
    ASSERT_NE(neu, nullptr);
    neu->ProjectName()->setText("Fresh");
    static_cast<QDialog*>(neu)->accept();
}

TEST_F(TProjectSwitchTest, NewOpenAndCloseEmptyTheUndoRing)
{
    const QString plan = QString::fromStdString(folder.File("gates.pic"));
    // Each case switches project in its own way: New through its dialog, Open by choosing the
    // copied example, and Close directly.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"New", [&] { WithDialog([&] { form->AcNeuExecute(); }, AcceptNewProject); }},
        {"Open", [&] { WithDialog([&] { form->AcOpenExecute(); }, [&](QWidget* d) { ChooseFile(d, plan); }); }},
        {"Close", [&] { form->CloseProject(); }},
    };
    for (const auto& [action, run] : cases) {
        SCOPED_TRACE(action);
        OpenExample();
        // A snapshot plus a gate at 700,700 on page 0 give Undo something to restore;
        // ProjectRefresh then updates the action's enabled state, which is checked before the
        // switch.
        UndoSnapshot();
        AddGate(0, 700, 700);
        ProjectUnchanged = 1;
        form->ProjectRefresh();
        ASSERT_TRUE(form->Action("AcRueckgaengig")->isEnabled());
        run();
        // Object count after the switch; Undo is run anyway and must not change it.
        const size_t after = ObjList.size();
        EXPECT_FALSE(form->Action("AcRueckgaengig")->isEnabled());
        EXPECT_FALSE(AnySnapshotFile());
        form->AcRueckgaengigExecute();
        EXPECT_EQ(ObjList.size(), after) << "nothing of the previous project comes back";
        ProjectUnchanged = 1;
    }
}

TEST_F(TProjectSwitchTest, NewAndOpenClearTheMessagesWindow)
{
    OpenExample();
    // A red line is appended before each switch; after it, the window must be gone or empty.
    ShowFehlerWindow()->AppendLine("Error 53", Qt::red);
    WithDialog([&] { form->AcNeuExecute(); }, AcceptNewProject);
    EXPECT_TRUE(!FehlerWindow || FehlerWindow->Text().isEmpty());

    ProjectUnchanged = 1;
    ShowFehlerWindow()->AppendLine("Error 53", Qt::red);
    const QString plan = QString::fromStdString(folder.File("gates.pic"));
    WithDialog([&] { form->AcOpenExecute(); }, [&](QWidget* d) { ChooseFile(d, plan); });
    EXPECT_TRUE(!FehlerWindow || FehlerWindow->Text().isEmpty());
}

// A predecessor file stores neither the device nor the user-ID flag: it takes
// the new project's, not those of the project open before.
TEST_F(TProjectSwitchTest, APredecessorFileOpensWithTheNewProjectDefaults)
{
    OpenExample();
    ProjectSettings.DeviceName = "PIC16F628A";
    ProjectSettings.OscFrequency = 20000000;
    ProjectInfo.VersionAsUserId = 1;
    // The device is loaded from the changed settings and saved, then reopened to check that the
    // file keeps the device and the user-ID flag.
    LoadProjectDevice();
    form->AcSaveExecute();
    const QString current = QString::fromStdString(ProjectFileName);
    WithDialog([&] { form->AcOpenExecute(); }, [&](QWidget* d) { ChooseFile(d, current); });
    ASSERT_EQ(ProjectInfo.VersionAsUserId, 1);
    ASSERT_EQ(PicDevice.Name, "PIC16F628A");

    const std::string old = folder.File("old.pic");
    // The predecessor-format bytes are written in binary mode, so no line-end translation changes
    // them.
    const std::vector<uint8_t> bytes = V20File(4712);
    std::ofstream(old, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    WithDialog([&] { form->AcOpenExecute(); }, [&](QWidget* d) { ChooseFile(d, QString::fromStdString(old)); });
    EXPECT_EQ(ProjectFileName, old);
    EXPECT_EQ(ProjectInfo.VersionAsUserId, 0);
    // The device, its loaded name, the oscillator value and the user-ID flag must be the
    // new-project values asserted here, not the PIC16F628A, 20000000 and 1 set above.
    EXPECT_EQ(ProjectSettings.DeviceName, "PIC16F887");
    EXPECT_EQ(PicDevice.Name, "PIC16F887");
    EXPECT_EQ(ProjectSettings.OscFrequency, 4000000u);
    // The predecessor bytes give two objects.
    EXPECT_EQ(ObjList.size(), 2u);
}

TEST_F(TProjectSwitchTest, ANewProjectWritesNoVersionIntoTheIdLocations)
{
    OpenExample();
    ProjectInfo.VersionAsUserId = 1;
    ProjectUnchanged = 1;
    WithDialog([&] { form->AcNeuExecute(); }, AcceptNewProject);
    // Although the flag was set on the previous project, the new project starts with it off.
    EXPECT_EQ(ProjectInfo.VersionAsUserId, 0);
}

} // namespace
