#pragma once
// Where a window may go: a top-level one wholly on a screen's usable area
// (less panels and task bars), with its frame; a child window of the main
// window's area only while it is not maximized or minimized.

#include <QMargins>
#include <QRect>

#include <optional>

class QWidget;

// Whether frame lies wholly within the usable area of one screen.
bool WhollyOnAScreen(const QRect& frame);
// The frame margins window has, or, before it was ever framed, those of the
// framed window like; none when neither is framed.
QMargins FrameMarginsOf(const QWidget& window, const QWidget* like);
// Gives window that place while it is in the normal state. A maximized or
// minimized window keeps its state and fills the area or stays an icon; the
// place becomes its normal place, taken when it is restored the first time.
void PlaceWhenNormal(QWidget& window, const QRect& place);
// From now on notes where the child window stands while it is in the normal
// state, so that its normal place is known while it is maximized or minimized.
void TrackNormalPlace(QWidget& window);
// Where window stands in the normal state (position of its frame, its size):
// for a tracked child window the place last noted or given, for another
// window where it stands when normal; nothing when that is not known.
std::optional<QRect> NormalPlace(const QWidget& window);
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
