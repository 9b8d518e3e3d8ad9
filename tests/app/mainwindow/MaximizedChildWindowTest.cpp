// A maximized child window fills the main window's area whatever other child
// opens, closes or comes up maximized. Off screen and, in ctest
// windows_under_wm, under a real window manager.

#include "MainFormFixture.h"

#include "app/ChildWindows.h"
#include "app/output/AsmErrWindow.h"
#include "app/output/FehlerWindow.h"
#include "app/output/IncludeEditor.h"
#include "app/output/SourceView.h"
#include "app/output/VarWindow.h"
#include "app/platform/SettingsAccess.h"
#include "app/sheet/SheetWindows.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

class MaximizedChildWindow : public TMainFormTest {
protected:
    MaximizedChildWindow()
    {
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        OpenExample();
    }
    ~MaximizedChildWindow() override { EnvSettings.AutoFenster = true; }

    QMdiArea& Area() const { return *form->SheetArea(); }

    // The maximized children that do not cover the whole area, with where they are.
    std::string Offenders() const
    {
        QApplication::processEvents();
        std::string offenders;
        const QRect area = Area().viewport()->rect();
        for (QMdiSubWindow* frame : Area().subWindowList())
            if (frame->isMaximized() && frame->geometry() != area)
                offenders += frame->windowTitle().toStdString() + " at " + std::to_string(frame->x()) + ","
                             + std::to_string(frame->y()) + " " + std::to_string(frame->width()) + "x"
                             + std::to_string(frame->height()) + "; ";
        return offenders;
    }

    void CloseAllChildren() const
    {
        for (QMdiSubWindow* frame : Area().subWindowList())
            CloseChildWindow(frame->widget());
        QApplication::processEvents();
    }

    static QMdiSubWindow* MaximizeSheet(int page)
    {
        OpenSheetWindow(page);
        QMdiSubWindow* frame = FrameOf(SheetWindow(page));
        frame->showMaximized();
        QApplication::processEvents();
        EXPECT_TRUE(frame->isMaximized());
        return frame;
    }

    std::string AssemblerErrorFile() const
    {
        const std::string file = folder.File("gates.err");
        std::ofstream(file) << "Error[113]   " << folder.File("gates.asm") << " 42 : Symbol not previously defined\n";
        return file;
    }
};

TEST_F(MaximizedChildWindow, FillsTheAreaWhenAnotherChildOpens)
{
    const struct {
        const char* Child;
        std::function<QWidget*()> Open;
    } children[] = {
        {"messages", [] { return ShowFehlerWindow(); }},
        {"assembler errors", [&] { AsmErrorsShow(AssemblerErrorFile()); return static_cast<QWidget*>(AssErrWindow); }},
        {"source view", [&] { form->Action("AcViewSource")->trigger(); return static_cast<QWidget*>(SourceViewWindow); }},
        {"used variables", [&] { form->Action("AcUsedVars")->trigger(); return static_cast<QWidget*>(VarWindow); }},
        {"include editor", [] { return static_cast<QWidget*>(OpenEditorWindow()); }},
        {"new sheet page", [] { OpenSheetWindow(1); return SheetWindow(1); }},
        {"sheet page with a remembered place", [] {
             WithSettingsFile([](TInfFile& ini) {
                 for (const auto& [key, value] : {std::pair{"WindowX2", 30}, {"WindowY2", 20}, {"WindowW2", 228}, {"WindowH2", 190}})
                     ini.IniWriteInteger("Windows", key, value);
             });
             OpenSheetWindow(2);
             return SheetWindow(2);
         }},
    };
    for (const bool autoArrange : {true, false})
        for (const auto& c : children) {
            SCOPED_TRACE(std::string(c.Child) + (autoArrange ? ", arranged automatically" : ""));
            EnvSettings.AutoFenster = autoArrange;
            CloseAllChildren();
            MaximizeSheet(0);
            QWidget* opened = c.Open();
            ASSERT_NE(opened, nullptr);
            EXPECT_EQ(Offenders(), "");
            EXPECT_EQ(Area().activeSubWindow(), FrameOf(opened)) << "the new child is not in front";
            EXPECT_TRUE(FrameOf(opened)->isMaximized()) << "a child opened over a maximized one comes up maximized";
        }
}

TEST_F(MaximizedChildWindow, FillsTheAreaWhenAChildCloses)
{
    QMdiSubWindow* sheet = MaximizeSheet(0);
    ShowFehlerWindow();
    form->Action("AcViewSource")->trigger();
    form->Action("AcUsedVars")->trigger();
    for (QWidget* closing : {static_cast<QWidget*>(SourceViewWindow), static_cast<QWidget*>(VarWindow),
                             static_cast<QWidget*>(FehlerWindow)}) {
        CloseChildWindow(closing);
        EXPECT_EQ(Offenders(), "");
        ASSERT_NE(Area().activeSubWindow(), nullptr);
        EXPECT_TRUE(Area().activeSubWindow()->isMaximized());
    }
    EXPECT_EQ(Area().activeSubWindow(), sheet);
}

TEST_F(MaximizedChildWindow, FillsTheAreaThroughANewProjectAndItsBuild)
{
    MaximizeSheet(0);
    ShowFehlerWindow();
    ProjectUnchanged = 1;
    ASSERT_TRUE(WithDialog([&] { form->AcNeuExecute(); }, [](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); }));
    EXPECT_EQ(Offenders(), "");
    ASSERT_NE(SheetWindow(0), nullptr);
    EXPECT_TRUE(FrameOf(SheetWindow(0))->isMaximized());
    form->Action("AcBuild")->trigger();
    EXPECT_EQ(Offenders(), "");
}

TEST_F(MaximizedChildWindow, FillsTheAreaWhenCreatedMaximized)
{
    // The messages window was left maximized; the sheet is in the normal state.
    WithSettingsFile([](TInfFile& ini) { ini.IniWriteInteger("Default", "FehlerWindowState", 2); });
    ShowFehlerWindow();
    EXPECT_TRUE(FrameOf(FehlerWindow)->isMaximized());
    EXPECT_EQ(Offenders(), "");
    CloseChildWindow(FehlerWindow);
    EXPECT_EQ(Offenders(), "");

    // The source view takes the state of the current sheet.
    MaximizeSheet(0);
    form->Action("AcViewSource")->trigger();
    EXPECT_TRUE(FrameOf(SourceViewWindow)->isMaximized());
    EXPECT_EQ(Offenders(), "");
}

} // namespace
