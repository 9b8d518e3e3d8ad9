#include "app/platform/TitleRoom.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QWidget>

#include <algorithm>

namespace {

// Title bars write in bold; beside the title they hold the window's icon and
// the buttons to minimize, maximize and close, with the frame's padding.
constexpr int titleBarRoom = 112;

// Dialogs and small tool windows; a main window's title (with a project's
// path) must not keep the user from making it narrow.
bool SmallFramedWindow(const QWidget& window)
{
    const Qt::WindowType type = window.windowType();
    return (type == Qt::Dialog || type == Qt::Tool) && !window.windowFlags().testFlag(Qt::FramelessWindowHint);
}

class TTitleKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange)
            if (auto* window = qobject_cast<QWidget*>(watched); window && window->isWindow() && SmallFramedWindow(*window))
                WideEnoughForTitle(*window);
        return false;
    }
};

} // namespace

int TitleWidth(const QString& title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + titleBarRoom;
}

void WideEnoughForTitle(QWidget& window)
{
    const int needed = TitleWidth(window.windowTitle());
    if (window.minimumWidth() == window.maximumWidth()) {
        // A window of fixed size grows in width alone.
        if (window.width() < needed)
            window.setFixedWidth(needed);
        return;
    }
    const int wanted = std::max(needed, window.minimumSizeHint().width());
    if (window.minimumWidth() < wanted)
        window.setMinimumWidth(wanted);
}

void KeepTitlesWhole(QObject& owner)
{
    qApp->installEventFilter(new TTitleKeeper(&owner));
}
