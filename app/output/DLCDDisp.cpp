/*
 * TQtLCDViewHost registers itself as the core's LCD view host and opens one TLCDDisplay for each
 * request. For each window it returns a TLCDWindowHandle, which the core owns. The handle holds
 * its window through a QPointer, so repaint and position calls made after Qt has freed the window
 * do nothing. Deleting the handle deletes the window if the window still exists. Each display
 * sizes its cells from the LCD font metrics plus the configured offsets, and it paints the
 * referenced screen's characters whenever it repaints.
 */
#include "app/output/DLCDDisp.h"

#include "app/platform/TitleRoom.h"
#include "app/sheet/QtCanvas.h"
#include "model/Cp1252.h"
#include "model/Settings.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include <algorithm>

namespace {

QSize ScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, 1024 by 768 is assumed both for placing windows and for the host's
    // screen size.
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

QFont LCDFont()
{
    QFont font(QString::fromStdString(EnvSettings.LCDFontName));
    font.setStyleHint(QFont::Monospace);
    // A negative height is the character height in pixels, a positive one the cell height.
    font.setPixelSize(std::max(std::abs(EnvSettings.LCDFontHeight), 1));
    return font;
}

// The core's handle on a window that Qt may already have freed with the main
// window.
class TLCDWindowHandle : public TLCDView {
public:
    explicit TLCDWindowHandle(TLCDDisplay* window) : window_(window) {}
    // data() is null once Qt has freed the window, and deleting null does nothing, so the window
    // is never deleted twice.
    ~TLCDWindowHandle() override { delete window_.data(); }
    void Repaint() override
    {
        if (window_)
            window_->Repaint();
    }
    void Position(int& left, int& top) const override
    {
        if (window_)
            window_->Position(left, top);
    }

private:
    QPointer<TLCDDisplay> window_;
};

} // namespace

// Columns and lines are clamped to 1..the screen's size, so paintEvent stays within the screen's
// lines; e.g. 0 columns gives 1.
TLCDDisplay::TLCDDisplay(const TLCDScreen& screen, const TLCDViewSetup& setup, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), screen_(screen),
      columns_(std::clamp(setup.Columns, 1, TLCDScreen::LineLength)),
      lines_(std::clamp(setup.Lines, 1, TLCDScreen::LineCount))
{
    setObjectName("LCDDisplay");
    // Closing only hides the window, which stays alive for its handle; the handle deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QString::fromStdString(setup.Caption));
    setFont(LCDFont());
    const QFontMetrics metrics(font());
    // The advance of 'W' plus 1 plus an offset that is never negative; e.g. an advance of 8 with
    // offset 2 gives 11, and with offset -3 gives 9.
    cellWidth_ = metrics.horizontalAdvance('W') + 1 + std::max(EnvSettings.LCDXOffset, 0);
    cellHeight_ = metrics.height() + 1 + std::max(EnvSettings.LCDYOffset, 0);
    // Wide enough for every cell plus a 1-pixel border, and for the title; e.g. 16 columns of 11
    // pixels give 177 unless the title needs more.
    setFixedSize(std::max(cellWidth_ * columns_ + 1, TitleWidth(windowTitle())), cellHeight_ * lines_ + 1);
    const QSize screenSize = ScreenSize();
    // A stored position beyond the screen's width or height falls back to 0 on that axis only;
    // negative positions are kept.
    const int left = setup.Left >= screenSize.width() ? 0 : setup.Left;
    const int top = setup.Top >= screenSize.height() ? 0 : setup.Top;
    move(left, top);
}

void TLCDDisplay::Repaint() { update(); }

void TLCDDisplay::Position(int& left, int& top) const
{
    left = x();
    top = y();
}

void TLCDDisplay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(ColorSettings.LCDBackColor));
    painter.setPen(ToQColor(ColorSettings.LCDTextColor));
    painter.setFont(font());
    for (int k = 0; k < lines_; ++k) {
        const std::string& line = screen_.Line(k);
        for (int i = 0; i < columns_; ++i) {
            const QRect cell(1 + i * cellWidth_, 1 + k * cellHeight_, cellWidth_, cellHeight_);
            // Each column's byte is converted from Windows-1252 on its own and drawn at the top
            // left of its cell.
            const QString character = QString::fromStdString(Cp1252ToUtf8(line.substr(static_cast<size_t>(i), 1)));
            painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop, character);
        }
    }
}

// Construction registers the host with the core. Destruction unregisters it only while it is still
// the registered one.
TQtLCDViewHost::TQtLCDViewHost(QWidget* owner) : owner_(owner) { SetLCDViewHost(this); }

TQtLCDViewHost::~TQtLCDViewHost()
{
    if (LCDViewHost() == this)
        SetLCDViewHost(nullptr);
}

std::unique_ptr<TLCDView> TQtLCDViewHost::OpenView(const TLCDScreen& screen, const TLCDViewSetup& setup)
{
    // Parented to the owner, so Qt frees the window along with the main window; this is why the
    // handle watches it through a QPointer.
    auto* window = new TLCDDisplay(screen, setup, owner_);
    window->show();
    return std::make_unique<TLCDWindowHandle>(window);
}

int TQtLCDViewHost::ScreenWidth() const { return ScreenSize().width(); }
int TQtLCDViewHost::ScreenHeight() const { return ScreenSize().height(); }
