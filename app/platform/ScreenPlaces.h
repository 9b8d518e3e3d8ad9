#pragma once
// Where a window may go: a top-level one wholly on a screen's usable area
// (less panels and task bars), with its frame.

#include <QMargins>
#include <QRect>

class QWidget;

// Whether frame lies wholly within the usable area of one screen.
bool WhollyOnAScreen(const QRect& frame);
// The frame margins window has, or, before it was ever framed, those of the
// framed window like; none when neither is framed.
QMargins FrameMarginsOf(const QWidget& window, const QWidget* like);
// Returns once window is shown maximized, at another size than its normal
// one: a window manager maximizes a while after it is asked to. Gives up
// after two seconds.
void AwaitMaximized(const QWidget& window, QSize normalSize);
// Whether window is maximized or minimized.
bool InSizeState(const QWidget& window);
// A frame of that size centred over the window over (the primary screen
// without one), moved and cut down to lie wholly within the usable area of
// that screen.
QRect CentredOver(const QWidget* over, QSize frameSize);
