// Another project starts clean: nothing of the previous one can come back
// through Undo, and its messages are gone.

#include "MainFormFixture.h"

#include "app/dialogs/NewProjectDialog.h"
#include "app/output/FehlerWindow.h"
#include "app/sheet/UndoRing.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>

#include <filesystem>
#include <functional>
#include <vector>

namespace {

using TProjectSwitchTest = TMainFormTest;

bool AnySnapshotFile()
{
    for (int slot = 0; slot < UndoRingSize; ++slot)
        if (std::filesystem::exists(UndoFileName(slot)))
            return true;
    return false;
}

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
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"New", [&] { WithDialog([&] { form->AcNeuExecute(); }, AcceptNewProject); }},
        {"Open", [&] { WithDialog([&] { form->AcOpenExecute(); }, [&](QWidget* d) { ChooseFile(d, plan); }); }},
        {"Close", [&] { form->CloseProject(); }},
    };
    for (const auto& [action, run] : cases) {
        SCOPED_TRACE(action);
        OpenExample();
        UndoSnapshot();
        AddGate(0, 700, 700);
        ProjectUnchanged = 1;
        form->ProjectRefresh();
        ASSERT_TRUE(form->Action("AcRueckgaengig")->isEnabled());
        run();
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
    ShowFehlerWindow()->AppendLine("Error 53", Qt::red);
    WithDialog([&] { form->AcNeuExecute(); }, AcceptNewProject);
    EXPECT_TRUE(!FehlerWindow || FehlerWindow->Text().isEmpty());

    ProjectUnchanged = 1;
    ShowFehlerWindow()->AppendLine("Error 53", Qt::red);
    const QString plan = QString::fromStdString(folder.File("gates.pic"));
    WithDialog([&] { form->AcOpenExecute(); }, [&](QWidget* d) { ChooseFile(d, plan); });
    EXPECT_TRUE(!FehlerWindow || FehlerWindow->Text().isEmpty());
}

} // namespace
