#pragma once
// A child window of the main window's area gets a place only while it is not
// maximized or minimized, and its normal place is kept while it is: Qt tells
// it for top-level windows alone.

#include <QRect>

#include <optional>

class QWidget;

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
