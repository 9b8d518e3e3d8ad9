#include "app/platform/NormalPlace.h"

#include "app/platform/ScreenPlaces.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

QRect PlaceOf(const QWidget& window) { return {window.pos(), window.size()}; }

// A child window of the window area reports no normal geometry of its own.
class TNormalPlaceTracker : public QObject {
public:
    explicit TNormalPlaceTracker(QWidget& window) : QObject(&window), window_(window)
    {
        if (!InSizeState(window))
            place_ = PlaceOf(window);
        window.installEventFilter(this);
    }

    std::optional<QRect> Place() const { return place_; }

    // The window is given its place now (it may still be hidden, so that
    // its move and resize events come later, when it may be maximized).
    void Note(const QRect& place) { place_ = place; }

    void Give(const QRect& place)
    {
        place_ = place;
        pending_ = true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &window_)
            return false;
        const QEvent::Type type = event->type();
        if ((type == QEvent::Move || type == QEvent::Resize) && !InSizeState(window_) && !pending_)
            place_ = PlaceOf(window_);
        else if (type == QEvent::WindowStateChange && pending_ && !InSizeState(window_)) {
            // The window puts back the place it had before; the given one
            // follows once that is done.
            QPointer<QWidget> window = &window_;
            const QRect place = *place_;
            pending_ = false;
            QTimer::singleShot(0, this, [window, place] {
                if (window && !InSizeState(*window))
                    window->setGeometry(place);
            });
        }
        return false;
    }

private:
    QWidget& window_;
    std::optional<QRect> place_;
    // Given while maximized or minimized, not taken yet.
    bool pending_ = false;
};

TNormalPlaceTracker* TrackerOf(const QWidget& window)
{
    for (QObject* child : window.children())
        if (auto* tracker = dynamic_cast<TNormalPlaceTracker*>(child))
            return tracker;
    return nullptr;
}

} // namespace

void TrackNormalPlace(QWidget& window)
{
    // A top-level window knows its normal geometry itself.
    if (!window.isWindow() && !TrackerOf(window))
        new TNormalPlaceTracker(window);
}

std::optional<QRect> NormalPlace(const QWidget& window)
{
    // A child window changing its state is hidden on the way, when its state
    // may already be normal while it still fills the area: what it noted counts.
    if (const TNormalPlaceTracker* tracker = TrackerOf(window))
        return tracker->Place();
    if (!InSizeState(window))
        return PlaceOf(window);
    return std::nullopt;
}

void PlaceWhenNormal(QWidget& window, const QRect& place)
{
    TrackNormalPlace(window);
    TNormalPlaceTracker* tracker = TrackerOf(window);
    if (!InSizeState(window)) {
        window.setGeometry(place);
        if (tracker)
            tracker->Note(place);
    } else if (tracker) {
        tracker->Give(place);
    }
}
