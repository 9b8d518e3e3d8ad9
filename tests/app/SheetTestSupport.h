#pragma once
// A clean plan, settings file and message sink for the sheet window's tests,
// with a main window stand-in that records what the sheet asks of it, and
// mouse and wheel events sent at sheet coordinates.

#include "app/sheet/SheetCommands.h"
#include "app/sheet/WorkWin.h"
#include "blocks/logic/OKnoten.h"
#include "model/Dialogs.h"
#include "model/Settings.h"
#include "support/RecordingSink.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <vector>

// An error with that number was reported (its heading ends in the number).
bool HasError(const TRecordingSink& sink, int number);

// A mouse event at a sheet point of window (converted through its mapping).
void SendSheetMouse(TWorkWin& window, QEvent::Type type, QPoint sheet, Qt::MouseButton button,
                    Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {});
// Press and release of button at a sheet point.
void ClickSheet(TWorkWin& window, QPoint sheet, Qt::MouseButton button = Qt::LeftButton);
// Left press at from, move to to, release there.
void DragOnSheet(TWorkWin& window, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {});

class TRecordingCommands : public TSheetCommands {
public:
    // Repaints only: the plan stays as the gesture left it.
    void ProjectRefresh() override;
    void OpenSheetWindow(int page) override { OpenedPages.push_back(page); }

    int Refreshes = 0;
    std::vector<int> OpenedPages;
};

class TRecordingOpener : public TDialogOpener {
public:
    bool EditElement(TOBauteil& element) override
    {
        Edited.push_back(&element);
        return Answer;
    }
    bool AskPassword(std::string&) override { return false; }

    std::vector<TOBauteil*> Edited;
    // The dialogs close with OK (true) or Cancel.
    bool Answer = true;
};

class TSheetTest : public ::testing::Test {
public:
    TSheetTest();
    ~TSheetTest() override;

    // The window of page 0, shown, 800 by 600 pixels.
    TWorkWin& Window();

    // Mouse events at a sheet point (converted through the window's mapping).
    void Press(QPoint sheet, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});
    void Move(QPoint sheet, Qt::MouseButtons buttons = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});
    void Release(QPoint sheet, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});
    // Press, move and release.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {});
    // One notch; up is away from the user.
    void Wheel(bool up, Qt::KeyboardModifiers modifiers);

    TOBauteil* AddGate(int x, int y);
    // A node whose centre lies at (x, y).
    TOKnoten* AddNode(int x, int y);
    std::vector<TOKnoten*> Nodes() const;
    // The point where a wire leaves or meets the pin.
    static QPoint WirePoint(const TOBauteil& pin);
    static QPoint Centre(const TOKnoten& node) { return {node.X + 5, node.Y + 5}; }

    TScopedEnv environment;
    TTempDir configFolder;
    TRecordingSink sink;
    TRecordingCommands commands;
    TRecordingOpener opener;

private:
    void SendMouse(QEvent::Type type, QPoint sheet, Qt::MouseButton button, Qt::MouseButtons buttons,
                   Qt::KeyboardModifiers modifiers);

    TColorSettings savedColors_;
    TEnvironmentSettings savedEnvironment_;
    QPointer<TWorkWin> window_;
};
