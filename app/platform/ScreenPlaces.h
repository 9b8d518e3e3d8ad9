#pragma once
// Where a top-level window may go: wholly on a screen's usable area (less
// panels and task bars), with its frame.

#include <QMargins>
#include <QRect>

class QWidget;

// Whether frame lies wholly within the usable area of one screen.
bool WhollyOnAScreen(const QRect& frame);
// The frame margins window has, or, before it was ever framed, those of the
// framed window like; none when neither is framed.
QMargins FrameMarginsOf(const QWidget& window, const QWidget* like);
// A frame of that size centred over the frame of over (the primary screen
// without one), moved and cut down to lie wholly within the usable area of
// that screen.
QRect CentredOver(const QWidget* over, QSize frameSize);
