#pragma once
// The output windows and the editor live as child windows in the main
// window's area, like the sheet windows: created on demand and freed when
// closed. These helpers host, place and close them.

#include <QFont>

#include <functional>

class QMdiSubWindow;
class QWidget;

// Puts content into the main window's area in a frame; content and frame
// are freed when either is closed. Without a main window the content
// stands alone.
void AddChildWindow(QWidget* content);
// The frame around content; nil when it stands alone.
QMdiSubWindow* FrameOf(QWidget* content);
// The widget that is moved and sized for content: its frame, or itself.
QWidget* OuterOf(QWidget* content);
// Shows content's window at the right edge of the main window's client area:
// top 0, the given width, its full height. Over a maximized child it comes
// up maximized and fills the area.
void PlaceAtRightEdge(QWidget* content, int width);
// Shows content's window where the user left it before, or, when no place
// was stored yet, as firstPlacement puts it; the place is stored again when
// the window closes (keys named after content's object name).
void ShowAtRememberedPlace(QWidget* content, const std::function<void()>& firstPlacement);
// Shows content in front and makes it the active child window.
void BringToFront(QWidget* content);
// The window state of the current sheet window (normal without one).
void ShowLikeCurrentSheet(QWidget* content);
// Closes content's window; when it agreed, it is freed before this returns.
void CloseChildWindow(QWidget* content);
// Lets the main window lay out its windows once the current event is done
// (a window being freed must be gone first).
void RearrangeLater();
// Runs action on every left click released on widget.
void OnClick(QWidget* widget, std::function<void()> action);
// The font of the text windows (source view, used variables, include
// editor) as the environment options set it.
QFont TextWindowFont();
