#include "app/platform/ScreenPlaces.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// None while the frame is not known: a window that has just come up can
// report a frame that does not even hold its inside.
QMargins MarginsOf(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect inside = window.geometry();
    if (!frame.contains(inside))
        return {};
    return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
            frame.bottom() - inside.bottom()};
}

} // namespace

bool WhollyOnAScreen(const QRect& frame)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&](const QScreen* screen) { return screen->availableGeometry().contains(frame); });
}

QMargins FrameMarginsOf(const QWidget& window, const QWidget* like)
{
    const QMargins own = MarginsOf(window);
    if (!own.isNull() || !like)
        return own;
    return MarginsOf(*like);
}

void AwaitMaximized(const QWidget& window, QSize normalSize)
{
    const QDeadlineTimer deadline(2000);
    auto maximized = [&] {
        const QWindow* handle = window.windowHandle();
        return handle && handle->isExposed() && window.isMaximized() && window.size() != normalSize;
    };
    while (!maximized() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
}

bool InSizeState(const QWidget& window)
{
    return window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
}

QRect CentredOver(const QWidget* over, QSize frameSize)
{
    const QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
    const QRect usable = screen->availableGeometry();
    QRect frame(QPoint(), frameSize.boundedTo(usable.size()));
    // By the inside: the frame of a window that has just come up is not
    // always known yet.
    frame.moveCenter(over ? over->geometry().center() : usable.center());
    frame.moveLeft(std::clamp(frame.left(), usable.left(), usable.right() + 1 - frame.width()));
    frame.moveTop(std::clamp(frame.top(), usable.top(), usable.bottom() + 1 - frame.height()));
    return frame;
}
