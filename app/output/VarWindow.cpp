/*
 * Shows UsedVariableLines in a single scrollable window. Each entry takes two line heights and has
 * a white and a grey rule under it. The list is fetched again on every paint, and the scroll range
 * is recomputed from it there, so a changed list appears at the next repaint. The scroll bar
 * counts pixels.
 */
#include "app/output/VarWindow.h"

#include "app/ChildWindows.h"
#include "app/DialogSupport.h"
#include "model/Settings.h"
#include "model/UsedVariables.h"

#include <QPainter>
#include <QScrollBar>


TVarWindow* VarWindow = nullptr;

namespace {

constexpr TCaption caption{"Variable", "Variable", "Variabile"};
// The grey of the lower rule, drawn one pixel below the white one.
const QColor separatorShade(0x80, 0x80, 0x80);

} // namespace

TVarWindow::TVarWindow(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setObjectName("VarWindow");
    SetLanguage();
    SetTextFont(TextWindowFont());
}

void TVarWindow::SetLanguage() { setWindowTitle(Text(caption)); }

void TVarWindow::SetTextFont(const QFont& font)
{
    viewport()->setFont(font);
    setFont(font);
    // One arrow step of two line heights scrolls exactly one entry.
    verticalScrollBar()->setSingleStep(2 * LineHeight());
    viewport()->update();
}

TVarWindow::~TVarWindow()
{
    if (VarWindow == this)
        VarWindow = nullptr;
    if (EnvSettings.AutoFenster)
        RearrangeLater();
}

int TVarWindow::LineHeight() const { return std::max(1, fontMetrics().height()); }

void TVarWindow::UpdateScrollRange(int lineCount)
{
    QScrollBar* scroll = verticalScrollBar();
    scroll->setPageStep(viewport()->height());
    // The maximum is the list's height minus the viewport's height. For example, 10 entries with h
    // = 16 are 320 px; a viewport of 200 gives 120. A list that fits gives 0.
    scroll->setMaximum(std::max(0, lineCount * 2 * LineHeight() - viewport()->height()));
}

void TVarWindow::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    viewport()->update();
}

void TVarWindow::paintEvent(QPaintEvent*)
{
    const std::vector<std::string> lines = UsedVariableLines();
    UpdateScrollRange(static_cast<int>(lines.size()));
    QPainter painter(viewport());
    const int h = LineHeight();
    const int ascent = fontMetrics().ascent();
    const int width = viewport()->width();
    // Entries start above the viewport by the scroll offset.
    int y = -verticalScrollBar()->value();
    for (const std::string& line : lines) {
        if (y > viewport()->height())
            break;
        // An entry whose two-line band lies wholly above the top is skipped.
        if (y > -2 * h) {
            painter.setPen(Qt::black);
            painter.drawText(0, y + ascent, QString::fromStdString(line));
            painter.setPen(Qt::white);
            // The rules sit 1.5 line heights below the entry's top, in the gap under its text.
            painter.drawLine(0, y + h + h / 2, width, y + h + h / 2);
            painter.setPen(separatorShade);
            painter.drawLine(0, y + h + h / 2 + 1, width, y + h + h / 2 + 1);
        }
        y += 2 * h;
    }
}

TVarWindow* OpenVarWindow()
{
    if (!VarWindow) {
        VarWindow = new TVarWindow;
        AddChildWindow(VarWindow);
        ShowAtRememberedPlace(VarWindow, [] { ShowLikeCurrentSheet(VarWindow); });
    }
    BringToFront(VarWindow);
    return VarWindow;
}
