/*
 * Hosts the output and editor windows in the installed main window's child-window area, and
 * places, shows and closes them through their outer widget. The outer widget is the frame when
 * hosted and the content itself otherwise. The single host set by SetChildWindowHost decides every
 * branch: without it, content stands alone and placement falls back to plain resizing. Frames and
 * contents delete themselves on close, so callers keep them only through guarded pointers or find
 * the frame again with FrameOf.
 */
#include "app/ChildWindows.h"

#include "app/ChildWindowHost.h"
#include "app/mainwindow/FormPositions.h"
#include "app/platform/NormalPlace.h"
#include "app/sheet/SheetWindows.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace {

// Read again inside deferred work, so a host removed in the meantime is seen as nil.
TChildWindowHost* installedHost = nullptr;

class TClickFilter : public QObject {
public:
    TClickFilter(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}

protected:
    // Every event is passed on to the base filter after the action runs, so the widget still gets
    // the release it was clicked with.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            action_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

} // namespace

void SetChildWindowHost(TChildWindowHost* host) { installedHost = host; }

TChildWindowHost* ChildWindowHost() { return installedHost; }

void AddChildWindow(QWidget* content)
{
    // Set before the host check, so content standing alone is also freed when closed.
    content->setAttribute(Qt::WA_DeleteOnClose);
    if (!installedHost)
        return;
    QMdiSubWindow* frame = installedHost->SheetArea()->addSubWindow(content);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    TrackNormalPlace(*frame);
    // Content that closes itself takes its frame along.
    QObject::connect(content, &QObject::destroyed, frame, &QObject::deleteLater);
}

QMdiSubWindow* FrameOf(QWidget* content)
{
    // When hosted, addSubWindow made the frame the content's parent; a standalone content's parent
    // is no subwindow and gives nil.
    return content ? qobject_cast<QMdiSubWindow*>(content->parentWidget()) : nullptr;
}

QWidget* OuterOf(QWidget* content)
{
    QMdiSubWindow* frame = FrameOf(content);
    return frame ? static_cast<QWidget*>(frame) : content;
}

void PlaceAtRightEdge(QWidget* content, int width)
{
    QWidget* outer = OuterOf(content);
    // Example: a client area 1000 wide and width 300 give a rectangle at x 700, y 0, 300 wide and
    // as tall as the client area.
    if (installedHost)
        PlaceWhenNormal(*outer, QRect(installedHost->MainClientWidth() - width, 0, width, installedHost->MainClientHeight()));
    else
        outer->resize(width, outer->height());
    outer->show();
}

void ShowAtRememberedPlace(QWidget* content, const std::function<void()>& firstPlacement)
{
    QWidget* outer = OuterOf(content);
    const QString name = content->objectName();
    if (HasStoredPlace(name)) {
        new TSavePos(outer, name); // restores as the window is shown
        outer->show();
        return;
    }
    firstPlacement();
    new TSavePos(outer, name);
}

void BringToFront(QWidget* content)
{
    QWidget* outer = OuterOf(content);
    outer->show();
    outer->raise();
    // A frame is activated through its area; a standalone window is activated through the window
    // system.
    if (QMdiSubWindow* frame = FrameOf(content))
        frame->mdiArea()->setActiveSubWindow(frame);
    else
        outer->activateWindow();
}

void ShowLikeCurrentSheet(QWidget* content)
{
    const QWidget* sheet = SheetWindow(CurrentPage);
    const QWidget* sheetFrame = sheet ? OuterOf(const_cast<QWidget*>(sheet)) : nullptr;
    QWidget* outer = OuterOf(content);
    if (sheetFrame && sheetFrame->isMaximized())
        outer->showMaximized();
    else if (sheetFrame && sheetFrame->isMinimized())
        outer->showMinimized();
    else
        outer->showNormal();
}

void CloseChildWindow(QWidget* content)
{
    if (!content)
        return;
    // Guarded pointers, because close may delete either widget, or leave both alive when the close
    // is refused.
    QPointer<QWidget> inner = content;
    QPointer<QWidget> frame = FrameOf(content);
    OuterOf(content)->close();
    // Both free themselves later; the callers need them gone now.
    if (inner)
        QCoreApplication::sendPostedEvents(inner, QEvent::DeferredDelete);
    if (frame)
        QCoreApplication::sendPostedEvents(frame, QEvent::DeferredDelete);
}

void OnClick(QWidget* widget, std::function<void()> action)
{
    widget->installEventFilter(new TClickFilter(widget, std::move(action)));
}

void RearrangeLater()
{
    if (installedHost)
        QTimer::singleShot(0, installedHost->MainWindow(), [] {
            if (installedHost)
                installedHost->ArrangeWindows();
        });
}

QFont TextWindowFont()
{
    QFont font(QString::fromStdString(EnvSettings.Font));
    // The absolute value takes negative settings heights as pixel heights, and the floor of 1
    // keeps a zero setting usable: -13 gives 13 pixels.
    font.setPixelSize(std::max(1, std::abs(EnvSettings.FontHeight)));
    return font;
}
