/*
 * Shows the generated assembler source, with line numbers, in one source-view window.
 * SourceViewLoad writes the source into a temporary file by running CreateSource with AsmFileName
 * pointed at that file, then the window reads the file into lines. While the source is being made
 * the window is busy and paints nothing; busy_ starts true, so a new window stays blank until its
 * first load finishes. The scroll bar's value is the index of the top line shown. The destructor
 * deletes the temporary file and clears SourceViewWindow.
 */
#include "app/output/SourceView.h"

#include "app/ChildWindows.h"
#include "app/DialogSupport.h"
#include "app/output/FehlerWindow.h"
#include "app/platform/TempFiles.h"
#include "codegen/CompileDriver.h"
#include "codegen/GEN.h"
#include "model/Cp1252.h"
#include "model/DFehler.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"
#include "model/Utils.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>
#include <filesystem>

TQWindow* SourceViewWindow = nullptr;

namespace {

// Tab stops for DisplayLine: a tab moves the text on to the next column that is a multiple of 15.
constexpr int ViewTabWidth = 15;
constexpr int NumberWidth = 5;
// The scroll bar counts lines, so a page step moves 40 lines.
constexpr int ScrollLargeChange = 40;
// Each wheel event moves two lines, however large its delta is.
constexpr int WheelLines = 2;
constexpr TCaption caption{"Quell-Text", "Source", "Sorgente ASM"};

} // namespace

TQWindow::TQWindow(QWidget* parent)
    : QWidget(parent), ScrollBar1(new QScrollBar(Qt::Vertical, this))
{
    setObjectName("QWindow");
    SetLanguage();
    setFont(TextWindowFont());
    setAutoFillBackground(true);
    ScrollBar1->setObjectName("ScrollBar1");
    ScrollBar1->setPageStep(ScrollLargeChange);
    // qOverload picks the update() that takes no arguments, so every change of the scroll value
    // repaints the window.
    connect(ScrollBar1, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

void TQWindow::SetLanguage() { setWindowTitle(Text(caption)); }

TQWindow::~TQWindow()
{
    std::error_code ignored;
    // The error_code overload does not throw when the file is already gone.
    std::filesystem::remove(SourceViewFile(), ignored);
    if (SourceViewWindow == this)
        SourceViewWindow = nullptr;
    if (EnvSettings.AutoFenster)
        RearrangeLater();
}

void TQWindow::SetBusy(bool busy)
{
    busy_ = busy;
    if (!busy)
        update();
}

// The file is read as CP1252 and converted to UTF-8 before splitting. Text mode turns CRLF into
// LF. A final newline would leave an empty last element, so "a\nb\n" gives 2 lines, not 3. A
// missing file leaves no lines.
void TQWindow::LoadLines()
{
    lines_.clear();
    QFile file(QString::fromStdString(SourceViewFile()));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QByteArray bytes = file.readAll();
        lines_ = QString::fromStdString(Cp1252ToUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))))
                     .split('\n');
        if (!lines_.isEmpty() && lines_.last().isEmpty())
            lines_.removeLast();
    }
    UpdateScrollRange();
}

QString TQWindow::DisplayLine(int index) const
{
    // value() gives an empty string for an index past the end, so only the number is shown.
    const QString text = QString::fromStdString(ExpandTabs(lines_.value(index).toStdString(), ViewTabWidth));
    return QString::number(index + 1).rightJustified(NumberWidth, ' ') + " : " + text;
}

// At least 1, so the paint loop always moves down.
int TQWindow::LineHeight() const { return std::max(1, fontMetrics().height()); }

void TQWindow::UpdateScrollRange()
{
    // The scroll bar sits along the right edge at full height. Its maximum is the last line's
    // index, so that line can be scrolled to the top; 120 lines give a maximum of 119.
    ScrollBar1->setGeometry(width() - ScrollBar1->sizeHint().width(), 0, ScrollBar1->sizeHint().width(), height());
    ScrollBar1->setMaximum(std::max(0, LineCount() - 1));
}

void TQWindow::paintEvent(QPaintEvent*)
{
    if (busy_)
        return;
    QPainter painter(this);
    const int lineHeight = LineHeight();
    const int ascent = fontMetrics().ascent();
    int y = 0;
    // Drawing starts at the scrolled-to line. Each line's baseline is ascent below its top, and
    // the loop stops once a line's top passes the bottom edge.
    for (int index = ScrollBar1->value(); index < LineCount() && y <= height(); ++index, y += lineHeight)
        painter.drawText(0, y + ascent, DisplayLine(index));
}

void TQWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateScrollRange();
}

void TQWindow::wheelEvent(QWheelEvent* event)
{
    // A negative vertical delta, the wheel turned toward the user, scrolls down.
    const int direction = event->angleDelta().y() < 0 ? 1 : -1;
    ScrollBar1->setValue(ScrollBar1->value() + direction * WheelLines);
    event->accept();
}

std::string SourceViewFile() { return TempInstanceFile("TMN1992_.ASM"); }

void GenerateIntoSourceViewFile()
{
    // Without a scratch folder there is nowhere to put the trial source.
    if (SourceViewFile().empty())
        return;
    // AsmFileName is restored afterwards, so the project's own output name is unchanged;
    // SilentBuild is on only for this run.
    const std::string saved = AsmFileName;
    AsmFileName = SourceViewFile();
    SilentBuild = true;
    CreateSource();
    SilentBuild = false;
    AsmFileName = saved;
}

void SourceViewLoad()
{
    if (!SourceViewWindow || InMacro)
        return;
    // After an aborted build the file is removed and reloaded, which leaves the view empty.
    if (BuildAborted) {
        std::error_code ignored;
        std::filesystem::remove(SourceViewFile(), ignored);
        SourceViewWindow->LoadLines();
        SourceViewWindow->update();
        return;
    }
    // The window is made busy before generating, so repaints during generation draw nothing;
    // SetBusy(false) then repaints the new lines.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SourceViewWindow->SetBusy(true);
    CloseFehlerWindow();
    GenerateIntoSourceViewFile();
    SourceViewWindow->LoadLines();
    SourceViewWindow->SetBusy(false);
    QApplication::restoreOverrideCursor();
}

// At most one view exists; a second call only brings the existing view to the front.
TQWindow* OpenSourceView()
{
    if (!SourceViewWindow) {
        SourceViewWindow = new TQWindow;
        AddChildWindow(SourceViewWindow);
        ShowAtRememberedPlace(SourceViewWindow, [] { ShowLikeCurrentSheet(SourceViewWindow); });
    }
    BringToFront(SourceViewWindow);
    return SourceViewWindow;
}
