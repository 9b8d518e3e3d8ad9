/*
 * Prints sheet pages through a QPainter. PrintPlan builds the page order from the job, swaps in
 * print colours for the whole run and calls PrintSheets once per entry. PrintSheets draws the
 * header box and the margin frame in device pixels, measures the page's elements with SheetArea,
 * and scales that area into the frame, clear of the header. It then draws the elements through the
 * same canvas the screen uses. Elements belong to page n when their Page field is n - 1.
 */
#include "app/printing/PlanPrinter.h"

#include "app/DialogSupport.h"
#include "app/sheet/QtCanvas.h"
#include "app/sheet/WorkWin.h"
#include "model/OBauteil.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/Settings.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace {

constexpr int headerPenWidth = 5;
constexpr int headerTextIndent = 10;
constexpr int headerExtraWidth = 50;
constexpr int headerRows = 5;

bool OnPage(const TOBauteil& element, int n) { return element.Page == n - 1; }

struct TMargins {
    int Left, Right, Top, Bottom;
};

TMargins Margins(int dpiX, int dpiY, bool landscape)
{
    // Pixels per centimetre: 600 dpi gives 600 * 100 / 254 = 236.
    const int cmX = dpiX * 100 / 254;
    const int cmY = dpiY * 100 / 254;
    // Landscape gets a two-centimetre top margin; portrait gets a two-centimetre left margin;
    // every other margin is one centimetre.
    if (landscape)
        return {cmX, cmX, 2 * cmY, cmY};
    return {2 * cmX, cmX, cmY, cmY};
}

// The sheet area page n's elements occupy with all they draw, the wire names
// beside their pins included; the area up to 900, 900 always belongs to it.
QRect SheetArea(QPainter& painter, int n)
{
    TQtCanvas canvas(painter);
    // Left and top start high so that the first element replaces them; right and bottom start at
    // 900, so the area always reaches at least there. With no elements, left would stay above
    // right, so only non-empty pages may come here; PrintSheets checks this first.
    int left = 4000, top = 4000, right = 900, bottom = 900;
    for (size_t i = 0; i < ObjList.size(); ++i) {
        TOBauteil& e = *ObjList.at(i);
        if (!OnPage(e, n))
            continue;
        // The font is reset before each element, so a font one element sets does not carry into
        // the next element's measuring.
        canvas.SetFont(SheetFont());
        canvas.BeginReach();
        e.Draw(canvas, 0, 0);
        // The element's own box is added to what it drew, so an element that draws little still
        // counts with its full size.
        const QRect reach = canvas.EndReach() | QRect(e.X, e.Y, e.Width, e.Height);
        left = std::min(left, reach.left());
        top = std::min(top, reach.top());
        right = std::max(right, reach.right() + 1);
        bottom = std::max(bottom, reach.bottom() + 1);
    }
    // A margin of 20 sheet units is left on the left and top, and 10 on the right and bottom.
    return QRect(QPoint(left - 20, top - 20), QPoint(right + 10, bottom + 10));
}

// Isotropic: the window keeps its proportions, anchored at the viewport's top left.
QTransform Isotropic(const QRect& window, QPoint origin, int width, int height)
{
    // The smaller ratio wins, so the whole area fits. For example, a 1000 by 500 area in a 2000 by
    // 2000 viewport gets scale min(2, 4) = 2 and fills 2000 by 1000 from the top left. The max
    // with 1 avoids dividing by zero.
    const double scale = std::min(double(width) / std::max(1, window.width()),
                                  double(height) / std::max(1, window.height()));
    QTransform t;
    t.translate(origin.x(), origin.y());
    t.scale(scale, scale);
    t.translate(-window.left(), -window.top());
    return t;
}

QFont HeaderFont(int points)
{
    QFont font("Arial");
    font.setPointSize(points);
    return font;
}

// The header box and its five rows of text.
QRect DrawHeader(QPainter& painter, const QStringList& lines, QPoint bottomRight)
{
    const QFont font = HeaderFont(10);
    const QFontMetrics metrics(font, painter.device());
    int widest = 0;
    // Only the first four lines set the width; the fifth, the page line, is short and is drawn
    // smaller.
    for (int i = 0; i < 4; ++i)
        widest = std::max(widest, metrics.horizontalAdvance(lines[i]));
    // Six line heights shared by five rows give each row 1.2 line heights of room.
    const int height = 6 * metrics.height();
    const QRect box(bottomRight.x() - widest - headerExtraWidth, bottomRight.y() - height,
                    widest + headerExtraWidth, height);
    const int row = box.height() / headerRows;

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, headerPenWidth));
    painter.drawRect(box);
    painter.setPen(QPen(Qt::black, 1));
    for (int i = 1; i < headerRows; ++i)
        painter.drawLine(box.left(), box.top() + i * row, box.right(), box.top() + i * row);
    for (int i = 0; i < headerRows; ++i) {
        // The page line uses 9 points; the rest use 10.
        painter.setFont(i < 4 ? font : HeaderFont(9));
        const QRect cell(box.left() + headerTextIndent, box.top() + i * row, box.width() - headerTextIndent, row);
        painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    }
    return box;
}

} // namespace

// The whole colour set is copied first, so the destructor can put back every colour, including the
// ones left untouched here.
TPrintColours::TPrintColours() : saved_(ColorSettings)
{
    TColorSettings& c = ColorSettings;
    for (TColor* white : {&c.BackColor, &c.GridColor, &c.ObjectBackColor})
        *white = clWhite;
    for (TColor* black : {&c.LineBitColor, &c.LineByteColor, &c.ObjectBorderColor, &c.ObjectSelectedBorderColor,
                          &c.ObjectIdentifierColor, &c.ObjectAnschlussColor, &c.ObjectAnschlussTextColor,
                          &c.ObjectInnerTextColor})
        *black = clBlack;
    Printing = true;
}

TPrintColours::~TPrintColours()
{
    ColorSettings = saved_;
    Printing = false;
}

bool PageIsEmpty(int n)
{
    for (size_t i = 0; i < ObjList.size(); ++i)
        if (OnPage(*ObjList.at(i), n))
            return false;
    return true;
}

std::vector<int> PrintOrder(const TPrintJob& job)
{
    std::vector<int> pages;
    // Pages outside 1..256 and pages without elements are dropped here, whatever the range.
    auto add = [&pages](int n) {
        if (n >= FirstPrintPage && n <= LastPrintPage && !PageIsEmpty(n))
            pages.push_back(n);
    };
    switch (job.Range) {
    case TPrintJob::AllPages:
        for (int n = FirstPrintPage; n <= LastPrintPage; ++n)
            add(n);
        break;
    case TPrintJob::Selection:
        // CurrentPage counts from zero, while print pages count from one.
        add(CurrentPage + 1);
        break;
    case TPrintJob::PageRange: {
        // The walk runs toward To in either direction and includes both ends, so From 5 and To 2
        // gives 5, 4, 3, 2. The loop ends because each step moves closer to To.
        const int step = job.From > job.To ? -1 : 1;
        for (int n = job.From;; n += step) {
            add(n);
            if (n == job.To)
                break;
        }
        break;
    }
    }
    std::vector<int> order;
    // The set repeats once per copy, at least once: pages 1 and 3 with two copies give 1, 3, 1, 3.
    for (int copy = 0; copy < std::max(1, job.Copies); ++copy)
        order.insert(order.end(), pages.begin(), pages.end());
    return order;
}

QStringList HeaderLines(int n)
{
    static const char* const labels[3][5] = {
        {"Projekt: ", "Version: ", "angelegt am: ", "letzte Änderung: ", "Seite "},
        {"Project: ", "Version: ", "Created at: ", "Last change: ", "Page "},
        {"Progetto: ", "Versione: ", "Creato il: ", "Ultima modifica: ", "Pagina "},
    };
    // Language is clamped, so values below 1 get the German labels and values above 3 get the
    // Italian ones.
    const auto& label = labels[std::clamp(Language, 1, 3) - 1];
    const TProjectSettings& p = ProjectSettings;
    const QString version = QStringLiteral("%1.%2.%3").arg(p.VersionMajor).arg(p.VersionMinor).arg(p.VersionBuild);
    return {
        QString::fromUtf8(label[0]) + QFileInfo(QString::fromStdString(ProjectFileName)).fileName(),
        QString::fromUtf8(label[1]) + version + "  -  Proz.: " + QString::fromStdString(p.DeviceName),
        QString::fromUtf8(label[2]) + DateText(p.Created),
        QString::fromUtf8(label[3]) + DateText(p.LastChange),
        QString::fromUtf8(label[4]) + QString::number(n),
    };
}

TPageLayout PrintSheets(QPainter& painter, QSize page, int dpiX, int dpiY, bool landscape, int n)
{
    TPageLayout layout;
    // The return comes before the wait cursor is set, so no restoreOverrideCursor is left owing.
    if (PageIsEmpty(n))
        return layout;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TMargins m = Margins(dpiX, dpiY, landscape);
    painter.save();
    // The header and the frame are drawn in device pixels, independent of any transform the caller
    // left.
    painter.resetTransform();
    // The header's bottom-right corner sits at the inner corner of the right and bottom margins.
    layout.HeaderBox = DrawHeader(painter, HeaderLines(n),
                                  QPoint(page.width() - m.Right, page.height() - m.Bottom));
    layout.Frame = QRect(QPoint(m.Left, m.Top), QPoint(page.width() - m.Right, page.height() - m.Bottom));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(layout.Frame);

    const QRect area = SheetArea(painter, n);
    const QPoint origin(m.Left, m.Top);
    const int width = page.width() - m.Right - m.Left;
    int height = page.height() - m.Bottom - m.Top;
    layout.Sheet = Isotropic(area, origin, width, height);
    const QPointF corner = layout.Sheet.map(QPointF(area.right() + 1, area.bottom() + 1));
    // If the scaled sheet's bottom-right corner lands inside the header's quadrant, the height
    // shrinks by the overlap and the fit is redone. For example, header top 3000 and corner y 3200
    // take 200 pixels off. Since the scale is isotropic, this can also narrow the sheet. The max
    // with 1 keeps the height positive.
    if (corner.x() > layout.HeaderBox.left() && corner.y() > layout.HeaderBox.top()) {
        height -= int(corner.y() - layout.HeaderBox.top() + 0.5);
        layout.Sheet = Isotropic(area, origin, width, std::max(1, height));
    }

    // The elements draw in sheet units; layout.Sheet maps them onto the page.
    painter.setTransform(layout.Sheet);
    TQtCanvas canvas(painter);
    canvas.SetClearBrush();
    for (size_t i = 0; i < ObjList.size(); ++i) {
        TOBauteil* element = ObjList.at(i);
        if (!OnPage(*element, n))
            continue;
        canvas.SetFont(SheetFont());
        element->Draw(canvas, 0, 0);
    }
    // The canvas is flushed while the sheet transform is still set; restore comes only afterwards.
    canvas.Flush();
    painter.restore();
    QApplication::restoreOverrideCursor();
    return layout;
}

TPrintOutcome PrintPlan(QPrinter& printer, const TPrintJob& job)
{
    const std::vector<int> order = PrintOrder(job);
    // An empty order returns before the colours or the printer are touched.
    if (order.empty())
        return TPrintOutcome::NothingToPrint;
    // It lives to the end of the function, so the screen colours and the flag come back on every
    // return, Failed included.
    TPrintColours colours;
    printer.setDocName(QString::fromStdString(ProjectFileName));
    // The copies are printed here, whole set after whole set; the driver must not repeat them.
    printer.setCopyCount(1);
    QPainter painter;
    if (!painter.begin(&printer))
        return TPrintOutcome::Failed;
    const bool landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    bool first = true;
    for (int n : order) {
        // A new page goes before every page but the first, so no blank leading sheet is printed.
        if (!first)
            printer.newPage();
        first = false;
        PrintSheets(painter, QSize(printer.width(), printer.height()), printer.logicalDpiX(),
                    printer.logicalDpiY(), landscape, n);
    }
    // Both must succeed: ending the painter and the printer's own state.
    return painter.end() && printer.printerState() != QPrinter::Error ? TPrintOutcome::Printed
                                                                       : TPrintOutcome::Failed;
}

QString PrintTarget(const QPrinter& printer)
{
    return printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
}
