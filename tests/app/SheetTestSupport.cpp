/*
 * Helpers for the sheet window's tests. HasError reads a recording sink, and the free functions
 * turn sheet points into mouse events sent straight to a window's viewport. TSheetTest points the
 * sheet's command and dialog hooks at recording objects, clears the global plan and restores the
 * saved colour and environment settings on destruction. Its window is made on the first Window
 * call, which every mouse helper goes through, so the first event also creates the window.
 */
#include "SheetTestSupport.h"

#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

bool HasError(const TRecordingSink& sink, int number)
{
    // The number must end the heading after a space: for 12 the suffix is " 12", so "Error 12"
    // matches and "Error 112" does not.
    const std::string suffix = " " + std::to_string(number);
    for (const TRecordedMessage& m : sink.Messages)
        if (m.Heading.size() >= suffix.size() && m.Heading.ends_with(suffix))
            return true;
    return false;
}

void TRecordingCommands::ProjectRefresh()
{
    // Refreshes lets a test count how often the sheet asked for a refresh.
    ++Refreshes;
    RepaintAllSheets();
}

// The colour and environment settings are copied in the initializers, before any step below or any
// test can change them.
TSheetTest::TSheetTest() : savedColors_(ColorSettings), savedEnvironment_(EnvSettings)
{
    environment.Set("XDG_CONFIG_HOME", configFolder.Path().string());
    SetSheetCommands(&commands);
    SetDialogOpener(&opener);
    ObjList.Clear();
    CurrentPage = 0;
    InsertType = 0;
    SimRunning = false;
    ProjectUnchanged = 1;
}

TSheetTest::~TSheetTest()
{
    // QPointer turns null once the window is deleted elsewhere, and deleting null does nothing.
    // The window goes before the plan it shows is cleared, and only then are the hooks detached.
    delete window_.data();
    ObjList.Clear();
    CurrentPage = -1;
    InsertType = 0;
    SetDialogOpener(nullptr);
    SetSheetCommands(nullptr);
    ColorSettings = savedColors_;
    EnvSettings = savedEnvironment_;
}

TWorkWin& TSheetTest::Window()
{
    // The window is created on the first call, for page 0. processEvents lets the show and resize
    // take effect before any event is mapped through its geometry.
    if (!window_) {
        window_ = new TWorkWin(0);
        window_->resize(800, 600);
        window_->show();
        QApplication::processEvents();
    }
    return *window_;
}

void SendSheetMouse(TWorkWin& window, QEvent::Type type, QPoint sheet, Qt::MouseButton button,
                    Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // The scroll offset is taken off before SheetLPtoDP maps the point. sendEvent delivers the
    // event synchronously, so it is handled before the call returns.
    const QPointF device = window.SheetLPtoDP(sheet - window.ScrollOffset());
    QMouseEvent event(type, device, window.viewport()->mapToGlobal(device), button, buttons, modifiers);
    QApplication::sendEvent(window.viewport(), &event);
}

void ClickSheet(TWorkWin& window, QPoint sheet, Qt::MouseButton button)
{
    // The press reports the button as held and the release reports none held, as a real click
    // does.
    SendSheetMouse(window, QEvent::MouseButtonPress, sheet, button, button);
    SendSheetMouse(window, QEvent::MouseButtonRelease, sheet, button, Qt::NoButton);
}

void DragOnSheet(TWorkWin& window, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers)
{
    SendSheetMouse(window, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
    // A single move straight to the end point, with the left button held.
    SendSheetMouse(window, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
    SendSheetMouse(window, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
}

void TSheetTest::SendMouse(QEvent::Type type, QPoint sheet, Qt::MouseButton button, Qt::MouseButtons buttons,
                           Qt::KeyboardModifiers modifiers)
{
    SendSheetMouse(Window(), type, sheet, button, buttons, modifiers);
}

void TSheetTest::Press(QPoint sheet, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    SendMouse(QEvent::MouseButtonPress, sheet, button, button, modifiers);
}

void TSheetTest::Move(QPoint sheet, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    SendMouse(QEvent::MouseMove, sheet, Qt::NoButton, buttons, modifiers);
}

void TSheetTest::Release(QPoint sheet, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    SendMouse(QEvent::MouseButtonRelease, sheet, button, Qt::NoButton, modifiers);
}

void TSheetTest::Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers)
{
    Press(from, Qt::LeftButton, modifiers);
    Move(to, Qt::LeftButton, modifiers);
    Release(to, Qt::LeftButton, modifiers);
}

void TSheetTest::Wheel(bool up, Qt::KeyboardModifiers modifiers)
{
    TWorkWin& w = Window();
    const QPointF middle(w.viewport()->width() / 2.0, w.viewport()->height() / 2.0);
    // 120 is one standard notch: angleDelta counts eighths of a degree, so 120 is 15 degrees. The
    // event is aimed at the viewport's centre and its pixel delta is empty.
    QWheelEvent event(middle, w.viewport()->mapToGlobal(middle), QPoint(), QPoint(0, up ? 120 : -120),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.viewport(), &event);
}

TOBauteil* TSheetTest::AddGate(int x, int y) { return CreateObjectByType(otGatter, x, y); }

// The result is null when the created element is not a TOKnoten.
TOKnoten* TSheetTest::AddNode(int x, int y) { return dynamic_cast<TOKnoten*>(CreateObjectByType(otKnoten, x, y)); }

std::vector<TOKnoten*> TSheetTest::Nodes() const
{
    std::vector<TOKnoten*> nodes;
    // Every node in list order, on every page.
    for (const auto& element : ObjList)
        if (auto* node = dynamic_cast<TOKnoten*>(element.get()))
            nodes.push_back(node);
    return nodes;
}

QPoint TSheetTest::WirePoint(const TOBauteil& pin)
{
    int x = 0, y = 0;
    pin.AbsolutePos(x, y);
    // Right-hand pins meet wires 20 to the right of their position and other pins at it, 5 down in
    // both cases: a right pin at (100, 40) gives (120, 45).
    return {x + (pin.Flag == psRight ? 20 : 0), y + 5};
}
