/*
 * Behaviour of the help window. It deletes itself when closed and takes the title of each page it
 * shows. It can be moved under a new owner without moving on screen. It stores its place whenever
 * the program hides it, so Place can restore that place next time.
 */
#include "link/HelpWindow.h"

#include "app/mainwindow/FormPositions.h"
#include "app/platform/ScreenPlaces.h"

#include <QKeyEvent>

namespace {

const QString placeName = QStringLiteral("HelpWindow");
constexpr QSize firstSize(640, 560);

} // namespace

THelpWindow::THelpWindow()
{
    setObjectName(placeName);
    // Each close destroys the window; the next help request builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setOpenLinks(true);
    // The size used when no stored place can be used.
    resize(firstSize);
    connect(this, &QTextBrowser::sourceChanged, this, [this] { setWindowTitle(documentTitle()); });
}

void THelpWindow::OwnBy(QWidget* owner)
{
    if (parentWidget() == owner)
        return;
    const bool shown = isVisible();
    // A window's position is that of its frame, which the new parent keeps.
    const QPoint at = pos();
    // setParent hides a widget, which is why visibility is noted first and the window is shown
    // again afterwards.
    setParent(owner, Qt::Window);
    if (shown) {
        move(at);
        show();
    }
}

void THelpWindow::ShowFor(const QWidget* asker)
{
    // A window already on show stays where the user moved it.
    if (!isVisible())
        Place(asker);
    show();
    raise();
    activateWindow();
}

void THelpWindow::Place(const QWidget* asker)
{
    const QMargins margins = FrameMarginsOf(*this, asker);
    if (const std::optional<QRect> stored = StoredPlace(placeName)) {
        // The stored rectangle is the client area; adding the margins gives the frame that must
        // fit on a screen.
        const QRect frame(stored->topLeft(), stored->size().grownBy(margins));
        if (WhollyOnAScreen(frame)) {
            move(frame.topLeft());
            resize(stored->size());
            return;
        }
    }
    // For example, with margins of 8 on each side and 31 on top, the first 640x560 is centred as a
    // 656x599 frame.
    const QRect frame = CentredOver(asker, size().grownBy(margins));
    move(frame.topLeft());
    resize(frame.size().shrunkBy(margins));
}

void THelpWindow::keyPressEvent(QKeyEvent* event)
{
    // Only Escape without a modifier closes the window; with a modifier the key goes to the
    // browser.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

void THelpWindow::hideEvent(QHideEvent* event)
{
    // Hides caused by the window system, such as minimizing, do not overwrite the stored place.
    if (!event->spontaneous())
        StorePlace(*this, placeName);
    QTextBrowser::hideEvent(event);
}
