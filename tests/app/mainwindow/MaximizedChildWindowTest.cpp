// A maximized child window fills the main window's area whatever other child
// opens, closes or comes up maximized, also after a restart, and keeps its
// normal place for the normal state. Off screen and, in ctest
// windows_under_wm, under a real window manager.

#include "MainFormFixture.h"
#include "BuildPaths.h"

#include "app/ChildWindows.h"
#include "app/mainwindow/AboutBox.h"
#include "app/mainwindow/FormPositions.h"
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

// Every test starts with the main form shown and exposed, and with the example project open.
class MaximizedChildWindow : public TMainFormTest {
protected:
    MaximizedChildWindow()
    {
        form->show();
        // Geometry checks are only meaningful once the window is exposed, so the wait's result is
        // checked.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        OpenExample();
    }
    // The first test switches automatic arrangement off; the setting is a global, so it is set
    // back to true for later tests.
    ~MaximizedChildWindow() override { EnvSettings.AutoFenster = true; }

    QMdiArea& Area() const { return *form->SheetArea(); }

    // The maximized children that do not cover the whole area, with where they are.
    std::string Offenders() const
    {
        // Pending resize and layout events run first, so the frames have their final geometry.
        QApplication::processEvents();
        std::string offenders;
        // A maximized frame must match the viewport's rect exactly. Any that does not is listed,
        // e.g. "title at 0,0 400x300; ", and an empty string means none, so a failing EXPECT_EQ
        // prints the culprits.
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
        // subWindowList returns a copy of the list, so closing children inside the loop does not
        // disturb the iteration.
        for (QMdiSubWindow* frame : Area().subWindowList())
            CloseChildWindow(frame->widget());
        QApplication::processEvents();
    }

    static QMdiSubWindow* MaximizeSheet(int page)
    {
        OpenSheetWindow(page);
        // FrameOf gives the QMdiSubWindow holding the page; maximizing acts on that frame, not on
        // the page widget.
        QMdiSubWindow* frame = FrameOf(SheetWindow(page));
        frame->showMaximized();
        QApplication::processEvents();
        EXPECT_TRUE(frame->isMaximized());
        return frame;
    }

    std::string AssemblerErrorFile() const
    {
        const std::string file = folder.File("gates.err");
        // Writes a single error line naming gates.asm in the fixture's folder, for AsmErrorsShow
        // to read.
        std::ofstream(file) << "Error[113]   " << folder.File("gates.asm") << " 42 : Symbol not previously defined\n";
        return file;
    }
};

TEST_F(MaximizedChildWindow, FillsTheAreaWhenAnotherChildOpens)
{
    // Each row names a child and opens it, returning its widget; the rows that use form capture
    // the fixture by reference.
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
             // Stores a normal-state place for page 2 in section Windows, 30,20 with 228 by 190,
             // before the page opens; that place must not win over the maximized state.
             WithSettingsFile([](TInfFile& ini) {
                 for (const auto& [key, value] : {std::pair{"WindowX2", 30}, {"WindowY2", 20}, {"WindowW2", 228}, {"WindowH2", 190}})
                     ini.IniWriteInteger("Windows", key, value);
             });
             OpenSheetWindow(2);
             return SheetWindow(2);
         }},
    };
    // Both arrangement settings times seven children give fourteen runs, each starting from no
    // children and sheet 0 maximized.
    for (const bool autoArrange : {true, false})
        for (const auto& c : children) {
            SCOPED_TRACE(std::string(c.Child) + (autoArrange ? ", arranged automatically" : ""));
            EnvSettings.AutoFenster = autoArrange;
            CloseAllChildren();
            MaximizeSheet(0);
            QWidget* opened = c.Open();
            ASSERT_NE(opened, nullptr);
            EXPECT_EQ(Offenders(), "");
            // The new child opens over a maximized sheet, so it must be both the active frame and
            // maximized.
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
    // Closed in this order: source view, used variables, messages. After each close, the frame
    // that becomes active must still be maximized and fill the area.
    for (QWidget* closing : {static_cast<QWidget*>(SourceViewWindow), static_cast<QWidget*>(VarWindow),
                             static_cast<QWidget*>(FehlerWindow)}) {
        CloseChildWindow(closing);
        EXPECT_EQ(Offenders(), "");
        ASSERT_NE(Area().activeSubWindow(), nullptr);
        EXPECT_TRUE(Area().activeSubWindow()->isMaximized());
    }
    // With all three closed, the sheet maximized first is active again.
    EXPECT_EQ(Area().activeSubWindow(), sheet);
}

TEST_F(MaximizedChildWindow, FillsTheAreaThroughANewProjectAndItsBuild)
{
    MaximizeSheet(0);
    ShowFehlerWindow();
    ProjectUnchanged = 1;
    // The result of WithDialog is asserted before anything else is checked.
    ASSERT_TRUE(WithDialog([&] { form->AcNeuExecute(); }, [](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); }));
    EXPECT_EQ(Offenders(), "");
    ASSERT_NE(SheetWindow(0), nullptr);
    EXPECT_TRUE(FrameOf(SheetWindow(0))->isMaximized());
    // The build runs right after the new project, with the messages window open, and must leave no
    // maximized child out of place.
    form->Action("AcBuild")->trigger();
    EXPECT_EQ(Offenders(), "");
}

TEST_F(MaximizedChildWindow, FillsTheAreaWhenCreatedMaximized)
{
    // The messages window was left maximized; the sheet is in the normal state.
    WithSettingsFile([](TInfFile& ini) { ini.IniWriteInteger("Default", "FehlerWindowState", 2); });
    // FehlerWindowState 2 was written before the window exists; it comes up maximized while the
    // sheet behind it is in the normal state.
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

// The messages window opened maximized over a maximized sheet stores the
// place it has in the normal state: at the right edge, not the whole area.
TEST_F(MaximizedChildWindow, TheMessagesWindowKeepsItsNormalPlaceWhileMaximized)
{
    QMdiSubWindow* sheet = MaximizeSheet(0);
    ShowFehlerWindow();
    ASSERT_TRUE(FrameOf(FehlerWindow)->isMaximized());
    // The right-edge place is 500 wide and full height: for a client area of 1200 by 800 that is
    // 700,0,500,800.
    const QRect rightEdge(form->MainClientWidth() - 500, 0, 500, form->MainClientHeight());
    CloseChildWindow(FehlerWindow);
    // The ASSERT checks StoredPlace before its result is dereferenced.
    ASSERT_TRUE(StoredPlace("FehlerWindow"));
    EXPECT_EQ(*StoredPlace("FehlerWindow"), rightEdge);

    // Second round with the sheet in the normal state: the messages window, once normal, must
    // stand at the stored place.
    sheet->showNormal();
    ShowFehlerWindow();
    QMdiSubWindow* messages = FrameOf(FehlerWindow);
    messages->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(messages->geometry(), rightEdge) << "in the normal state it stands at the right edge";
    CloseChildWindow(FehlerWindow);
    EXPECT_EQ(*StoredPlace("FehlerWindow"), rightEdge);
}

// A sheet closed maximized comes back maximized; restored, it takes half the
// width of the maximized main window's area.
TEST_F(MaximizedChildWindow, AMaximizedSheetComesBackMaximizedAfterARestart)
{
    MaximizeSheet(0);
    ProjectUnchanged = 1;
    ASSERT_TRUE(form->close());
    // The form goes before the sink, and both go before the settings are edited, so the first
    // instance is fully gone.
    form.reset();
    sink.reset();
    // A sheet that was never in the normal state has no place of its own.
    WithSettingsFile([](TInfFile& ini) {
        // Without these four keys, the normal size of page 0 can only come from the default
        // checked at the end.
        for (const char* key : {"WindowX0", "WindowY0", "WindowW0", "WindowH0"})
            ini.IniDeleteKey("Windows", key);
    });

    // Repeats the fixture's start: build, Start with the build folder, close the splash, make a
    // new recording sink, then wait for exposure.
    form = std::make_unique<TMainForm>();
    form->Start(TOVIRA_BINARY_DIR, {});
    if (DlgInfo)
        DlgInfo->close();
    sink = std::make_unique<TRecordingSink>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_TRUE(form->isMaximized());
    ASSERT_NE(SheetWindow(0), nullptr) << "the last project is open again";
    QMdiSubWindow* sheet = FrameOf(SheetWindow(0));
    EXPECT_TRUE(sheet->isMaximized());
    EXPECT_EQ(Offenders(), "");

    sheet->showNormal();
    QApplication::processEvents();
    // The default normal size is half the client width at full height, e.g. 1600 by 900 gives 800
    // by 900; integer division drops an odd pixel.
    EXPECT_EQ(sheet->size(), QSize(form->MainClientWidth() / 2, form->MainClientHeight()));
}

} // namespace
