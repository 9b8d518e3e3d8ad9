/*
 * Drives the main window's settings and general actions through their real dialogs and shortcuts,
 * then checks the effect on the global settings, the menus, the files on disk and the open
 * windows. Dialogs are answered by WithDialog callbacks from the fixture. A dialog opened from
 * inside another modal dialog is answered by WhenShown, whose polling timer must be armed before
 * the click that opens it. Signature folds what a user can see into one string, so the catch-all
 * test can call an action silent when that string stays the same and no window appeared. The tools
 * test empties the global tool list before and after its run, since it would otherwise carry into
 * later tests.
 */
#include "MainFormFixture.h"

#include "app/ChildWindows.h"
#include "app/dialogs/EnvironmentDialog.h"
#include "app/dialogs/NewProjectDialog.h"
#include "app/dialogs/ToolsDialog.h"
#include "app/mainwindow/AboutBox.h"
#include "app/output/SourceView.h"
#include "app/sheet/Clipboard.h"
#include "app/sheet/WorkWin.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/Settings.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

using TSettingsActionsTest = TMainFormTest;
namespace fs = std::filesystem;

// Reads a whole file into a string. A file that does not exist or cannot be opened gives an empty
// string, which the tools test polls on as "not written yet".
std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each of these names leads out of the base folder or into a subfolder through "..", a slash or a
// backslash. "x..y" is refused as well, while "Plant.v2", with a single dot, passes.
TEST_F(TSettingsActionsTest, ANewProjectNameThatLeavesTheBaseFolderIsRefused)
{
    for (const char* name : {"../Plant", "a/b", "a\\b", "..", "x..y"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ProjectNameStaysInBase(name));
        sink->Messages.clear();
        bool stayedOpen = false;
        // OK on a refused name must keep the dialog open and leave the project unset. The callback
        // records visibility right after accept, then rejects the dialog so that WithDialog can
        // return.
        WithDialog([&] { form->AcNeuExecute(); },
                   [&](QWidget* dialog) {
                       auto* neu = qobject_cast<TDlgNeu*>(dialog);
                       ASSERT_NE(neu, nullptr);
                       neu->ProjectName()->setText(name);
                       static_cast<QDialog*>(neu)->accept();
                       stayedOpen = neu->isVisible();
                       neu->reject();
                   });
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(Shown(350));
        EXPECT_TRUE(ProjectFileName.empty());
    }
    // Checks on disk that no folder was created beside the base folder, where "../Plant" would
    // have led.
    EXPECT_FALSE(fs::exists(folder.Path().parent_path() / "Plant"));
    EXPECT_TRUE(ProjectNameStaysInBase("Plant.v2"));
}

// Language, the right-mouse option and the font chosen in the environment dialog must act at once
// on the running window and its open child windows.
TEST_F(TSettingsActionsTest, EnvironmentOptionsTakeEffectInTheRunningWindow)
{
    OpenExample();
    form->AcViewSourceExecute();
    ASSERT_NE(SourceViewWindow, nullptr);
    // Moved off the corner, so the later y() == 0 check can only pass if accepting the dialog
    // arranged the windows again.
    OuterOf(SourceViewWindow)->move(5, 5);
    EXPECT_TRUE(WithDialog([&] { form->AcEnvironmentExecute(); },
                           [&](QWidget* dialog) {
                               auto* options = qobject_cast<TDlgDiverse*>(dialog);
                               ASSERT_NE(options, nullptr);
                               options->LanguageItem(0)->click();
                               options->Option(TDlgDiverse::opRechteMaus)->setChecked(false);
                               QFont font("DejaVu Sans Mono");
                               font.setPointSize(16);
                               options->TakeFont(font);
                               options->accept();
                           }));
    // Item 0 of the language list leads to Language 1. The German texts of the existing menu and
    // action show that the translation reached widgets that were already built.
    EXPECT_EQ(Language, 1);
    EXPECT_EQ(form->menuBar()->actions().first()->text(), "&Datei");
    EXPECT_EQ(form->Action("AcEnvironment")->text(), "Umgebung...");
    EXPECT_FALSE(EnvSettings.RechteMaus);
    EXPECT_EQ(SourceViewWindow->font().pixelSize(), 21);
    EXPECT_EQ(OuterOf(SourceViewWindow)->y(), 0) << "windows are arranged again";

    // Cancelling the dialog afterwards must not undo the language that the previous OK stored.
    WithDialog([&] { form->AcEnvironmentExecute(); }, Cancel);
    EXPECT_EQ(Language, 1);
}

// Waits (letting events run) for a modal dialog of type D, then lets work
// handle it.
template <class D>
void WhenShown(const std::function<void(D*)>& work)
{
    // The timer has no parent and deletes itself once it has found the dialog. It must start
    // before the click that opens the dialog, because that click blocks in the dialog's own event
    // loop while the timer keeps firing.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, work] {
        // Only a modal window of type D matches. Until one appears, each tick does nothing.
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            work(dialog);
        }
    });
    poll->start();
}

TEST_F(TSettingsActionsTest, ToolsAddedInTheDialogRunFromTheMenuWithTheirShortcutsAndExpandedParameters)
{
    OpenExample();
    const std::string script = folder.File("tool.sh");
    {
        std::ofstream out(script);
        // The script writes every argument after the first, one per line, into the file named by
        // the first argument, so each output file shows how that tool's parameter line was
        // expanded.
        out << "#!/bin/sh\nout=\"$1\"\nshift\nprintf '%s\\n' \"$@\" > \"$out\"\n";
    }
    // owner_all gives the owner read, write and execute rights, so the script can be started as a
    // program.
    fs::permissions(script, fs::perms::owner_all);
    // Equal titles: each entry keeps its own command.
    const std::vector<std::pair<QString, QString>> added = {
        {"Writer", QString::fromStdString(folder.File("first.txt")) + " $HEX $PATH"},
        {"Writer", QString::fromStdString(folder.File("second.txt")) + " $asm"},
        {"Third", QString::fromStdString(folder.File("third.txt"))},
    };
    // Starting from an empty list makes the three new tools the only tool entries, which fixes
    // their places in the menu checked below.
    ToolSettings.Tools.clear();
    EXPECT_TRUE(WithDialog([&] { form->AcToolsExecute(); },
                           [&](QWidget* dialog) {
                               auto* tools = qobject_cast<TDlgTools*>(dialog);
                               ASSERT_NE(tools, nullptr);
                               for (const auto& [title, params] : added) {
                                   // Armed anew before each click on Add. The click opens the
                                   // entry dialog modally and only returns after the timer has
                                   // filled in the fields and accepted.
                                   WhenShown<TDlgTools2>([&, title, params](TDlgTools2* tool) {
                                       tool->Title()->setText(title);
                                       tool->Program()->setText(QString::fromStdString(script));
                                       tool->Params()->setText(params);
                                       tool->accept();
                                   });
                                   tools->AddButton()->click();
                               }
                               EXPECT_EQ(tools->List()->count(), 3);
                               tools->accept();
                           }));

    const QList<QAction*> items = form->ToolsMenu()->actions();
    // Five items: the three tools follow two other entries. The function keys go to the tools in
    // order, F11 to the first, F12 to the second, and the third tool gets none.
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[2]->text(), "Writer");
    EXPECT_EQ(items[2]->shortcut(), QKeySequence(Qt::Key_F11));
    EXPECT_EQ(items[3]->shortcut(), QKeySequence(Qt::Key_F12));
    EXPECT_TRUE(items[4]->shortcut().isEmpty());

    // Drops the last four characters of the project file name, a dot and extension such as ".pic",
    // so that stem + ".HEX" names the output as the tool receives it.
    const std::string stem = ProjectFileName.substr(0, ProjectFileName.size() - 4);
    // The shortcuts as the user presses them.
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_F12);
    QTest::keyClick(form.get(), Qt::Key_F11);
    // The tools run as separate processes, so the test waits up to five seconds for each file
    // instead of reading it at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FileText(folder.File("first.txt")).empty(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FileText(folder.File("second.txt")).empty(); }, 5000));
    // The extension keeps the case of the placeholder as typed: $HEX gives the stem with ".HEX"
    // and $asm gives the stem with ".asm". $PATH gives the project folder with a trailing slash.
    EXPECT_EQ(FileText(folder.File("first.txt")), stem + ".HEX\n" + folder.Path().string() + "/\n");
    EXPECT_EQ(FileText(folder.File("second.txt")), stem + ".asm\n");
    // Empties the global tool list again so that it does not carry into the next test.
    ToolSettings.Tools.clear();
}

// What a user can see of the main window and the project: an action that
// changes none of it and shows no window did nothing.
std::string Signature(const TMainForm& form)
{
    std::ostringstream out;
    out << form.windowTitle().toStdString() << '|' << form.isVisible() << '|' << ObjList.size() << '|'
        << ProjectUnchanged << '|' << SimRunning << '|' << EnvSettings.DisplayMode() << EnvSettings.Nodes
        << EnvSettings.Grid << '|' << InMacro << '|';
    // Selection is held in each element's Value, so selecting or deselecting changes the string
    // even when nothing else does.
    for (const auto& element : ObjList)
        out << int(element->Value) << element->Page;
    for (const QMdiSubWindow* window : form.SheetArea()->subWindowList()) {
        out << window->windowTitle().toStdString() << window->geometry().x() << ',' << window->geometry().y() << ','
            << window->width() << ',' << window->height() << int(window->windowState()) << ';';
        if (const auto* sheet = qobject_cast<const TWorkWin*>(window->widget()))
            out << sheet->Zoom();
    }
    if (form.SheetArea()->activeSubWindow())
        out << "active:" << form.SheetArea()->activeSubWindow()->windowTitle().toStdString();
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window != &form && window->isVisible())
            out << "|window:" << window->windowTitle().toStdString();
    // The error_code overloads keep a missing clipboard file or project folder from throwing; the
    // failed call adds nothing or false.
    std::error_code error;
    out << '|' << fs::exists(ClipboardFileName(), error);
    // Every file in the project folder is listed with its modification time, so an action that
    // only writes a file, such as save or build, still changes the signature.
    if (!ProjectFileName.empty())
        for (const auto& entry : fs::directory_iterator(fs::path(ProjectFileName).parent_path(), error))
            out << entry.path().filename().string() << fs::last_write_time(entry.path(), error).time_since_epoch().count();
    return out.str();
}

// Every named action from the menus and tool bars is triggered once on the example project. Each
// must either show a window or change the signature.
TEST_F(TSettingsActionsTest, EveryMenuAndToolBarActionDoesSomething)
{
    OpenExample();
    const std::string seen = Signature(*form);
    std::vector<QAction*> actions;
    for (QAction* menu : form->menuBar()->actions())
        for (QAction* action : menu->menu()->actions())
            if (!action->isSeparator() && !action->objectName().isEmpty())
                actions.push_back(action);
    // Tool bar actions that are not also in a menu are added. Ones already collected are skipped,
    // so no action is triggered twice.
    for (const QToolBar* bar : form->findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (!action->isSeparator() && !action->objectName().isEmpty()
                && std::find(actions.begin(), actions.end(), action) == actions.end())
                actions.push_back(action);
    // The file actions close the example, so they come last, and closing ends the walk.
    const QList<QAction*> fileActions = form->menuBar()->actions().first()->menu()->actions();
    // The first stable_partition moves the File menu's actions behind all others. The second moves
    // AcClose to the very end. Both keep the order of the rest, so every other action runs while
    // the example is still open.
    std::stable_partition(actions.begin(), actions.end(), [&](QAction* a) { return !fileActions.contains(a); });
    std::stable_partition(actions.begin(), actions.end(), [](QAction* a) { return a->objectName() != "AcClose"; });
    ASSERT_GT(actions.size(), 40u);

    // An action that acts on something gets it first.
    TMainForm& main = *form;
    // Sets or clears Value on every element of the current page and refreshes. Value carries the
    // selection, so cut and delete then have something to act on.
    const auto selectPage = [&main](bool selected) {
        for (const auto& element : ObjList)
            if (element->Page == CurrentPage)
                element->Value = selected ? 1 : 0;
        main.ProjectRefresh();
    };
    // AcCopy inserts, selects and removes the clipboard file, so the copy must write that file
    // anew and the signature sees it appear. AcSelectAll reopens the example with nothing
    // selected, so selecting everything changes the signature. New, open and close start from a
    // project marked unchanged.
    const std::map<QString, std::function<void()>> preparations = {
        {"AcCut", [&] { selectPage(true); }},
        {"AcCopy", [&] { main.AcInsertExecute(); selectPage(true); fs::remove(ClipboardFileName()); }},
        {"AcDelete", [&] { selectPage(true); }},
        {"AcSelectAll", [&] { OpenExample(); selectPage(false); }},
        {"AcSpecial", [&] { main.AcCascadeExecute(); }},
        // Minimized windows already come to rest in a row; one dragged away
        // must go back.
        {"AcArrangeIcon", [&] { main.AcMinimizeExecute(); main.SheetArea()->subWindowList().first()->move(40, 40); }},
        {"AcNeu", [] { ProjectUnchanged = 1; }},
        {"AcOpen", [] { ProjectUnchanged = 1; }},
        {"AcClose", [] { ProjectUnchanged = 1; }},
        {"AcMinimize", [&] { for (QMdiSubWindow* window : main.SheetArea()->subWindowList()) window->showNormal(); }},
    };
    form->show();

    std::vector<std::string> silent;
    for (QAction* action : actions) {
        // Disabled actions are skipped rather than reported as silent.
        if (!action->isEnabled())
            continue;
        const QString name = action->objectName();
        if (const auto prepare = preparations.find(name); prepare != preparations.end())
            prepare->second();
        const std::string before = Signature(*form);
        bool windowShown = false;
        // A fresh timer for each action watches for any modal dialog or the info window. It notes
        // that a window appeared and closes it, so a dialog cannot block the walk.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                windowShown = true;
                modal->close();
            }
            if (DlgInfo) {
                windowShown = true;
                DlgInfo->close();
            }
        });
        poll.start();
        action->trigger();
        // 20 ms of event processing gives the action time to finish and the timer time to fire.
        QTest::qWait(20);
        poll.stop();
        if (!windowShown && Signature(*form) == before)
            silent.push_back(name.toStdString());
        // A simulation started by an action is stopped at once, because while it runs many other
        // actions are disabled.
        if (SimRunning)
            form->AcSimExecute();
    }
    EXPECT_EQ(silent, std::vector<std::string>{});
    // The walk as a whole must also have left the window different from the freshly opened
    // example.
    EXPECT_NE(seen, Signature(*form));
}

} // namespace
