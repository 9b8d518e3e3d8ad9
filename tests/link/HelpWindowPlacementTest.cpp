// Where the help window comes up and how it goes away. Off screen these run
// without frames; under a window manager (ctest help_window_under_wm) the
// frames, the focus and the close button are the real ones.

#include "link/HelpSystem.h"

#include "MainFormFixture.h"
#include "app/mainwindow/FormPositions.h"
#include "app/platform/ScreenPlaces.h"
#include "app/platform/SettingsAccess.h"
#include "blocks/logic/OMacro.h"
#include "model/ObjList.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A title bar and a border: the frame of a dialog that has just come up is
// not always known yet, and the help window's frame is then placed as if it
// had none.
constexpr int centreTolerance = 24;

bool UnderWindowManager() { return QGuiApplication::platformName() == "xcb"; }

// Under a window manager the key goes to whatever window has the focus, as a
// user's key does.
void PressKey(QWidget* target, Qt::Key key, const char* xName)
{
    if (UnderWindowManager())
        QProcess::execute("xdotool", {"key", "--clearmodifiers", xName});
    else
        QTest::keyClick(target, key);
}

bool Framed(const QWidget& window) { return window.geometry().top() > window.frameGeometry().top(); }

// The X window with the keyboard focus.
WId FocusedWindow()
{
    QProcess xdotool;
    xdotool.start("xdotool", {"getwindowfocus", "-f"});
    xdotool.waitForFinished();
    return xdotool.readAllStandardOutput().trimmed().toULongLong();
}

std::string Describe(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
           + std::to_string(r.height());
}

class HelpWindowPlacement : public TMainFormTest {
protected:
    HelpWindowPlacement()
    {
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        OpenExample();
    }
    ~HelpWindowPlacement() override { HHCloseAll(); }

    // Opens the dialog of action, presses F1 in it and runs check with the
    // dialog while both are open; the dialog is then cancelled.
    void F1InDialog(const std::function<void()>& action, const std::function<void(QDialog&)>& check)
    {
        ASSERT_TRUE(WithDialog(action, [&](QWidget* dialog) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            if (UnderWindowManager()) {
                // As a user's click would: the dialog opened without a user's input.
                QProcess::execute("xdotool", {"windowactivate", "--sync", QString::number(dialog->winId())});
                EXPECT_TRUE(QTest::qWaitFor([&] { return FocusedWindow() == dialog->winId(); }))
                    << "the window manager does not focus the dialog";
            }
            PressKey(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_F1, "F1");
            EXPECT_TRUE(QTest::qWaitFor([] { return HelpBrowser() && QApplication::activeWindow() == HelpBrowser(); }))
                << "the help window is not the active window in front of the dialog";
            if (HelpBrowser())
                check(*static_cast<QDialog*>(dialog));
            static_cast<QDialog*>(dialog)->reject();
        }));
    }

    // The help window is framed (under a window manager) and wholly on the screen.
    static void ExpectFramedOnTheScreen()
    {
        QTextBrowser* help = HelpBrowser();
        const QRect frame = help->frameGeometry();
        EXPECT_TRUE(WhollyOnAScreen(frame)) << Describe(frame) << " on " << Describe(help->screen()->availableGeometry());
        if (UnderWindowManager()) {
            EXPECT_TRUE(Framed(*help)) << "no title bar";
        }
    }

    static void ExpectCentredOver(const QWidget& asker)
    {
        const QRect help = HelpBrowser()->geometry();
        EXPECT_LE((help.center() - asker.geometry().center()).manhattanLength(), centreTolerance)
            << Describe(help) << " over " << Describe(asker.geometry());
    }

    static void ExpectClosedBy(Qt::Key key, const char* xName)
    {
        PressKey(HelpBrowser(), key, xName);
        EXPECT_TRUE(QTest::qWaitFor([] { return HelpBrowser() == nullptr; })) << xName << " does not close it";
    }
};

TEST_F(HelpWindowPlacement, FromEveryKindOfDialogItComesUpFramedCentredOverItInFrontAndEscapeClosesIt)
{
    TOBauteil* gate = CreateObjectByType(otGatter, 100, 100);
    const struct {
        const char* Dialog;
        std::function<void()> Open;
    } dialogs[] = {
        {"block", [&] { gate->Edit(); }},
        {"processor", [&] { form->Action("AcMicro")->trigger(); }},
        {"object order", [&] { form->Action("AcObjectOrder")->trigger(); }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.Dialog);
        WithSettingsFile([](TInfFile& ini) { ini.IniEraseSection("Default"); });
        F1InDialog(d.Open, [](QDialog& dialog) {
            ExpectFramedOnTheScreen();
            ExpectCentredOver(dialog);
            ExpectClosedBy(Qt::Key_Escape, "Escape");
            EXPECT_TRUE(dialog.isVisible()) << "Escape went past the help window to the dialog";
        });
    }
}

TEST_F(HelpWindowPlacement, ComesBackWhereItWasLeftWhileThatIsOnAScreen)
{
    form->Action("AcContent")->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(HelpBrowser()));
    const QRect usable = HelpBrowser()->screen()->availableGeometry();
    const QPoint left = usable.topLeft() + QPoint(120, 90);
    HelpBrowser()->move(left);
    EXPECT_TRUE(QTest::qWaitFor([&] { return HelpBrowser()->pos() == left; }));
    ExpectClosedBy(Qt::Key_Escape, "Escape");

    F1InDialog([&] { form->Action("AcMicro")->trigger(); }, [&](QDialog&) {
        ExpectFramedOnTheScreen();
        EXPECT_EQ(HelpBrowser()->pos(), left);
    });
    HHCloseAll();

    // A place on a screen that is gone: centred over the window that asks.
    WithSettingsFile([&](TInfFile& ini) { ini.IniWriteInteger("Default", "HelpWindowLeft", usable.right() + 500); });
    F1InDialog([&] { form->Action("AcMicro")->trigger(); }, [&](QDialog& dialog) {
        ExpectFramedOnTheScreen();
        ExpectCentredOver(dialog);
    });
}

TEST_F(HelpWindowPlacement, ItsCloseButtonClosesIt)
{
    if (!UnderWindowManager())
        GTEST_SKIP() << "needs a window manager's frame";
    F1InDialog([&] { form->Action("AcMicro")->trigger(); }, [&](QDialog& dialog) {
        const QRect frame = HelpBrowser()->frameGeometry();
        const int titleHeight = HelpBrowser()->geometry().top() - frame.top();
        // The close button sits at the right end of the title bar.
        const QPoint button(frame.right() - titleHeight / 2, frame.top() + titleHeight / 2);
        QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(button.x()), QString::number(button.y()),
                                      "click", "1"});
        EXPECT_TRUE(QTest::qWaitFor([] { return HelpBrowser() == nullptr; })) << "clicked at " << button.x() << ","
                                                                               << button.y();
        EXPECT_TRUE(dialog.isVisible());
    });
}

} // namespace
