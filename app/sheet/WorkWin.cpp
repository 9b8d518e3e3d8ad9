/*
 * Shows one sheet page, or the macro page, as a scrollable and zoomable view that draws the page's
 * elements into a cached image and turns mouse and key input into edits. A click selects or
 * toggles an element, a drag moves it, a drag from a free pin or node draws a wire, a drag over
 * empty sheet selects by rectangle, and a release with an insert type set creates an element.
 * WorkWindows maps pages to their open windows: the constructor fills a slot, and closeEvent or
 * the destructor empties it. The zoom works inversely, because drawing is scaled by
 * DefaultZoom/zoom_, so a smaller zoom_ shows things larger. Redraw only marks the image stale, so
 * the next paint or hit test renders it again.
 */
#include "app/sheet/WorkWin.h"

#include "app/platform/NormalPlace.h"
#include "app/platform/SettingsAccess.h"
#include "app/sheet/QtCanvas.h"
#include "app/sheet/SheetCommands.h"
#include "app/sheet/UndoRing.h"
#include "app/sheet/WireJoin.h"
#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OMacro.h"
#include "model/Dialogs.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"
#include "model/SheetHost.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <string>

// One slot per page, null when that page has no window.
std::array<TWorkWin*, 256> WorkWindows{};

namespace {

// The scroll ranges reach a little beyond the sheet.
constexpr int ScrollExtent = SheetSize + 50;
constexpr int WheelScroll = 50;
constexpr int PageScroll = 100;
// Side of the square outline that follows the mouse while an insert type is waiting.
constexpr int InsertOutline = 51;
// Offset from a node's or pin's corner to the point where its wires attach.
constexpr int NodeCentre = 5;
// The pin side whose wire leaves at the right.
constexpr int OutputSideStub = 20;

// Gesture feedback colours (0x00BBGGRR), drawn exclusive-or so they show on any background.
constexpr TColor WireFeedbackColor = 0x00FF00;
constexpr TColor OutlineFeedbackColor = 0xFFFF00;
constexpr TColor InsertFeedbackColor = 0xFF0000;

// Each coordinate goes through SnapToGrid on its own.
QPoint Snap(QPoint p) { return {SnapToGrid(p.x()), SnapToGrid(p.y())}; }

bool IsMacroPin(const TOBauteil* e) { return e->Typ == otMacroEingang || e->Typ == otMacroAusgang; }

bool IsWireEnd(const TOBauteil* e) { return IsWirePin(e) || e->Typ == otKnoten; }

// Searches depth first over the FirstChild and NextSibling links, so elements nested at any depth
// are found.
bool TreeContains(const TOBauteil* tree, const TOBauteil* element)
{
    if (tree == element)
        return true;
    for (const TOBauteil* child = tree->FirstChild; child; child = child->NextSibling)
        if (TreeContains(child, element))
            return true;
    return false;
}

// A gesture's elements may have gone meanwhile (an undo, a delete).
bool InPlan(const TOBauteil* element)
{
    // A gesture that never picked an element has nothing that can disappear, so null counts as
    // present.
    if (!element)
        return true;
    // Mostly a block itself: the list's own pointers answer without touching any element.
    if (std::any_of(ObjList.begin(), ObjList.end(), [element](const auto& top) { return top.get() == element; }))
        return true;
    // Only elements nested inside a top-level element need this slower walk through each tree.
    return std::any_of(ObjList.begin(), ObjList.end(),
                       [element](const auto& top) { return TreeContains(top.get(), element); });
}

// The part of the window an element may draw into: its rectangle with room
// for names beside and above it; a node reaches to the ends of its wires.
QRect DrawingExtent(const TOBauteil& element)
{
    // Room for a name of the longest length in the current font plus 20; the rectangle grows by
    // this much on the left and right and by 40 above and below.
    const int nameRoom = MaxNameLength * EnvSettings.FontCharWidth + 20;
    QRect extent(element.X, element.Y, element.Width, element.Height);
    const auto* node = element.Typ == otKnoten ? dynamic_cast<const TOKnoten*>(&element) : nullptr;
    if (node) {
        for (int i = 0; i < node->LinkCount; ++i) {
            int x = 0, y = 0;
            node->Links[i]->AbsolutePos(x, y);
            // Each wire end counts as a 20 by 11 box at its absolute position.
            extent |= QRect(x, y, 20, 11);
        }
    }
    return extent.adjusted(-nameRoom, -40, nameRoom, 40);
}

QString Caption(int language, int page)
{
    if (page == MacroPage)
        return QStringLiteral("Macro");
    // Languages 1 and 3 get their own text and any other value gets the English one. The page is
    // shown one-based, so page 0 reads "Sheet Page 1".
    const char* text = language == 1 ? "Funktions-Plan Seite" : language == 3 ? "Seleziona-Pagina" : "Sheet Page";
    return QString::fromUtf8(text) + ' ' + QString::number(page + 1);
}

TWorkWin* OpenWindowOf(int page)
{
    return page >= 0 && page < static_cast<int>(WorkWindows.size()) ? WorkWindows[page] : nullptr;
}

// The core redraws simulated levels and shows value boxes in the open windows.
class TWorkWindowsHost : public TSheetHost {
public:
    // The offsets are the negated scroll offset, the same shift RenderPage passes to Draw, so the
    // core's sheet coordinates land at the right place in the window.
    TCanvas* PageCanvas(int page, int& offsetX, int& offsetY) override
    {
        TWorkWin* window = OpenWindowOf(page);
        if (!window)
            return nullptr;
        offsetX = -window->ScrollOffset().x();
        offsetY = -window->ScrollOffset().y();
        // The core draws on the measuring canvas. Asking for it marks the page stale, and the page
        // is drawn again on the next paint.
        return &window->CoreCanvas();
    }

    void ShowInfoLabel(int page, int x, int y, const std::string& text) override
    {
        if (TWorkWin* window = OpenWindowOf(page))
            window->ShowInfoLabel(x, y, text);
    }

    void ShowElement(TOBauteil& element) override
    {
        const TOBauteil* top = &element;
        // Only the top-level element carries the page, so the walk climbs the Owner links first.
        while (top->Owner)
            top = top->Owner;
        const int page = top->Page;
        if (page < 0 || page >= static_cast<int>(WorkWindows.size()))
            return;
        SheetCommands().OpenSheetWindow(page);
        TWorkWin* window = WorkWindows[page];
        if (!window)
            return;
        // Opening the page cleared the selection; the element stays marked.
        element.Value = 1;
        int x = 0, y = 0;
        element.AbsolutePos(x, y);
        // Centres the view on the element's absolute sheet position.
        window->CentreOn(x, y);
    }
};

// The first window built while no sheet host is set installs this one.
TWorkWindowsHost workWindowsHost;

} // namespace

TFont SheetFont()
{
    TFont font;
    font.Name = EnvSettings.Font;
    font.Size = PixelsToPoints(EnvSettings.FontHeight);
    return font;
}

// ---- the window -------------------------------------------------------------

TWorkWin::TWorkWin(int page, QWidget* parent)
    : QAbstractScrollArea(parent), page_(std::clamp(page, 0, MacroPage))
{
    // Once closeEvent accepts, Qt deletes the window, and the destructor frees the WorkWindows
    // slot if closeEvent has not already done so.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // paintEvent covers the whole viewport with the page image, so Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    SetLanguage(Language);
    WorkWindows[page_] = this;
    if (!SheetHost())
        SetSheetHost(&workWindowsHost);
    // The macro page's window starts the macro's own undo ring, and closeEvent gives the project's
    // ring back.
    if (page_ == MacroPage)
        UndoMacroSheetOpened();
    UpdateScrollRanges();
}

TWorkWin::~TWorkWin()
{
    // The check stops an older window on the same page from unregistering a newer one when the
    // older one is destroyed.
    if (WorkWindows[page_] == this)
        WorkWindows[page_] = nullptr;
}

QWidget* TWorkWin::FrameWidget()
{
    // Inside an MDI area the sub-window is the frame whose place, closing and maximising count; a
    // window outside one is its own frame.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return frame;
    return this;
}

void TWorkWin::SetLanguage(int language) { setWindowTitle(Caption(language, page_)); }

void TWorkWin::FormActivate() { SetCurrentSheetPage(page_); }

// ---- mapping and scrolling --------------------------------------------------

int TWorkWin::SheetLPtoDP(int logical) const
{
    // Converts logical sheet units to pixels, scaled by DefaultZoom/zoom_ and rounded. For
    // example, with zoom_ at twice DefaultZoom, 100 units become 50 pixels.
    return static_cast<int>(std::lround(logical * double(DefaultZoom) / zoom_));
}

int TWorkWin::SheetDPtoLP(int device) const
{
    // Inverse of SheetLPtoDP: in the same example, 50 pixels map back to 100 units.
    return static_cast<int>(std::lround(device * double(zoom_) / DefaultZoom));
}

QPoint TWorkWin::SheetLPtoDP(QPoint logical) const { return {SheetLPtoDP(logical.x()), SheetLPtoDP(logical.y())}; }

QPoint TWorkWin::SheetDPtoLP(QPoint device) const { return {SheetDPtoLP(device.x()), SheetDPtoLP(device.y())}; }

TSheetPoint TWorkWin::ToSheet(QPoint logical) const
{
    // Adding the grid-snapped scroll offset turns a logical point in the window into a sheet
    // point.
    return {logical.x() + scrollOffset_.x(), logical.y() + scrollOffset_.y()};
}

void TWorkWin::UpdateScrollRanges()
{
    // The scrollable length in pixels is the sheet plus its margin at the current zoom. The bars
    // range over the part the viewport cannot show, and never below 0.
    const int total = SheetLPtoDP(ScrollExtent);
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setRange(0, std::max(0, total - viewport()->width()));
    v->setRange(0, std::max(0, total - viewport()->height()));
    h->setPageStep(viewport()->width());
    v->setPageStep(viewport()->height());
    h->setSingleStep(10);
    v->setSingleStep(10);
}

void TWorkWin::UpdateScrollOffset()
{
    // Bar positions in pixels become sheet units snapped to the grid, so the view always starts on
    // a grid line and snapped mouse points fall on the grid of the sheet.
    const QPoint offset(SnapToGrid(SheetDPtoLP(horizontalScrollBar()->value())),
                        SnapToGrid(SheetDPtoLP(verticalScrollBar()->value())));
    // A bar move that stays within one grid step leaves the offset unchanged and causes no redraw.
    if (offset == scrollOffset_)
        return;
    scrollOffset_ = offset;
    Redraw();
}

// Qt's own pixel shift is not used; the view is drawn again from the new offset.
void TWorkWin::scrollContentsBy(int, int) { UpdateScrollOffset(); }

void TWorkWin::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The ranges are updated first, because a larger viewport can lower the maximum and so move
    // the bar values the offset is read from.
    UpdateScrollRanges();
    UpdateScrollOffset();
    Redraw();
}

void TWorkWin::SheetSetZoom(int zoom)
{
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    const int halfW = viewport()->width() / 2, halfH = viewport()->height() / 2;
    // The sheet point at the centre of the viewport is taken before zoom_ changes, so that it
    // stays centred afterwards.
    const QPoint centre = SheetDPtoLP(QPoint(h->value() + halfW, v->value() + halfH));
    zoom_ = zoom;
    // The ranges must follow the new zoom before the bar values are set, otherwise setValue would
    // clamp to the old range.
    UpdateScrollRanges();
    h->setValue(SheetLPtoDP(centre.x()) - halfW);
    v->setValue(SheetLPtoDP(centre.y()) - halfH);
    UpdateScrollOffset();
    Redraw();
}

void TWorkWin::CentreOn(int x, int y)
{
    // Bar values are what the view starts at, so subtracting half the viewport puts x and y in the
    // middle; the bars clamp at the sheet's edges.
    horizontalScrollBar()->setValue(SheetLPtoDP(x) - viewport()->width() / 2);
    verticalScrollBar()->setValue(SheetLPtoDP(y) - viewport()->height() / 2);
    UpdateScrollOffset();
    Redraw();
}

void TWorkWin::SheetScrollTo(int x, int y)
{
    CentreOn(x, y);
    // The release that follows, which is the right button's release in RightButtonDown, is
    // skipped, so it does not also open the dialog of an element.
    ignoreNextUp_ = true;
}

void TWorkWin::ScrollBy(int dx, int dy)
{
    // The bars clamp the new values, and the resulting scrollContentsBy updates the offset.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
}

// ---- drawing ----------------------------------------------------------------

void TWorkWin::Redraw()
{
    // Value boxes survive redraws while a simulation runs; otherwise any that are left are
    // dropped.
    if (!SimRunning)
        infoLabels_.clear();
    pageValid_ = false;
    viewport()->update();
}

void TWorkWin::DrawGrid(QPainter& painter)
{
    // One dot every 10 units on the sheet, as far as the window shows it.
    const int right = std::min(SheetSize - scrollOffset_.x(), SheetDPtoLP(viewport()->width()));
    const int bottom = std::min(SheetSize - scrollOffset_.y(), SheetDPtoLP(viewport()->height()));
    QPolygon dots;
    for (int y = 0; y <= bottom; y += 10)
        for (int x = 0; x <= right; x += 10)
            dots << QPoint(x, y);
    QPen pen(ToQColor(ColorSettings.GridColor));
    // A cosmetic pen stays one pixel wide at every zoom.
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.drawPoints(dots);
}

void TWorkWin::RenderPage()
{
    // The size is at least 1 by 1, so a collapsed viewport still has an image to paint into.
    const QSize size = viewport()->size().expandedTo(QSize(1, 1));
    if (pageImage_.size() != size)
        pageImage_ = QImage(size, QImage::Format_RGB32);
    pageImage_.fill(ToQColor(ColorSettings.BackColor));
    // Valid from here on: an element that redraws itself on the core's
    // canvas while the page is drawn asks for no further drawing.
    pageValid_ = true;
    rendering_ = true;

    QPainter painter(&pageImage_);
    const double scale = double(DefaultZoom) / zoom_;
    painter.scale(scale, scale);
    if (EnvSettings.Grid)
        DrawGrid(painter);

    TQtCanvas canvas(painter);
    const int offX = scrollOffset_.x(), offY = scrollOffset_.y();
    canvas.SetClearBrush();
    canvas.SetPen(ColorSettings.GridColor, 3);
    // Thick outline of the whole sheet, shifted by the scroll offset.
    canvas.Rectangle(-offX, -offY, SheetSize - offX, SheetSize - offY);
    canvas.SetPen(ColorSettings.GridColor, 1);
    canvas.SetFont(SheetFont());
    // The width of a "W" in the sheet font is stored here because DrawingExtent sizes its name
    // room from it.
    EnvSettings.FontCharWidth = canvas.TextWidth("W");

    // Elements outside the window cost next to nothing: they are marked so
    // that hit tests pass over them, and only those whose place or size comes
    // from drawing (nodes between pins, text) are placed.
    const QRect visible(scrollOffset_, QSize(SheetDPtoLP(size.width()) + 1, SheetDPtoLP(size.height()) + 1));
    // Those beside it are drawn only when their drawing reaches in; a margin
    // of two screen pixels takes up rounding at every zoom.
    const int margin = 2 + (2 * zoom_ + DefaultZoom - 1) / DefaultZoom;
    // The margin is 2 plus two screen pixels in logical units, rounded up; at zoom_ equal to
    // DefaultZoom that gives 2 + 2 = 4.
    const QRect window = QRect(QPoint(0, 0), visible.size()).adjusted(-margin, -margin, margin, margin);
    for (size_t i = 0; i < ObjList.size(); ++i) {
        TOBauteil* element = ObjList.at(i);
        if (element->Page != page_)
            continue;
        // The flag is stored on the element, and hit tests made after this render read it.
        element->OutsideWindow = !DrawingExtent(*element).intersects(visible);
        if (element->OutsideWindow) {
            if (element->Typ == otKnoten || element->SizedByDrawing()) {
                canvas.SetDrawing(false);
                // Placing without drawing keeps positions that come from drawing up to date while
                // the element is off screen.
                element->Place(canvas, -offX, -offY);
            }
            continue;
        }
        // The element's own rectangle misses the view but its extent reaches it. A first Draw
        // between BeginReach and EndReach gives the area its drawing touches, and only an area
        // that meets the margin-widened window leads to a real draw.
        if (!QRect(element->X, element->Y, element->Width, element->Height).intersects(visible)) {
            canvas.BeginReach();
            element->Draw(canvas, -offX, -offY);
            if (!canvas.EndReach().intersects(window))
                continue;
        }
        canvas.SetDrawing(true);
        element->Draw(canvas, -offX, -offY);
    }
    // The loop may have left drawing switched off, so it is switched back on for the value boxes.
    canvas.SetDrawing(true);
    if (SimRunning)
        for (const auto& [place, text] : infoLabels_)
            DrawInfoLabelBox(canvas, place.first - offX, place.second - offY, text);
    rendering_ = false;
}

const QImage& TWorkWin::PageImage()
{
    // Renders only when the image is marked stale or no longer matches the viewport size.
    if (!pageValid_ || pageImage_.size() != viewport()->size().expandedTo(QSize(1, 1)))
        RenderPage();
    return pageImage_;
}

TCanvas& TWorkWin::CoreCanvas()
{
    // Outside RenderPage the core is about to draw on its own, so the page is marked stale. During
    // rendering it must not be, or the validity RenderPage has just set would be undone.
    if (!rendering_)
        Redraw();
    if (!measureCanvas_) {
        // The painter on measureImage_ is made once and kept; its canvas never draws and serves
        // the core's drawing and text measurement.
        measurePainter_ = std::make_unique<QPainter>(&measureImage_);
        measureCanvas_ = std::make_unique<TQtCanvas>(*measurePainter_);
        measureCanvas_->SetDrawing(false);
    }
    // Every redraw measures its texts as the page drawing does.
    measureCanvas_->SetFont(SheetFont());
    return *measureCanvas_;
}

void TWorkWin::ShowInfoLabel(int x, int y, const std::string& text)
{
    if (!SimRunning)
        return;
    // Labels are keyed by sheet position: a new text at the same place replaces the old one, and
    // an unchanged text causes no redraw.
    std::string& shown = infoLabels_[{x, y}];
    if (shown == text)
        return;
    shown = text;
    Redraw();
}

void TWorkWin::DrawOverlays(QPainter& painter)
{
    const double scale = double(DefaultZoom) / zoom_;
    painter.scale(scale, scale);
    // Exclusive-or, like the classic rubber band: visible on every colour.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setBrush(Qt::NoBrush);
    auto pen = [&painter](TColor color) {
        QPen p(ToQColor(color));
        p.setCosmetic(true);
        painter.setPen(p);
    };
    const QPoint off = scrollOffset_;
    if (wiring_) {
        pen(WireFeedbackColor);
        QPolygon line;
        // The preview runs from the start through two corners to the end, in sheet coordinates
        // shifted by the scroll offset.
        for (const TSheetPoint& p : {route_.S, route_.C1, route_.C2, route_.E})
            line << QPoint(p.x, p.y) - off;
        painter.drawPolyline(line);
    }
    if (dragging_) {
        pen(OutlineFeedbackColor);
        // The outline keeps the grabbed point of the element under the snapped mouse.
        painter.drawRect(QRect(lastPoint_ - grabOffset_, dragRect_.size()));
    }
    if (rubberBand_) {
        pen(OutlineFeedbackColor);
        // rubberStart_ is in sheet units, so the anchor stays put on the sheet when the view
        // scrolls; lastDrawn_ is in window units.
        painter.drawRect(QRect(rubberStart_ - off, lastDrawn_).normalized());
    }
    if (InsertType && mouseInside_) {
        pen(InsertFeedbackColor);
        painter.drawRect(QRect(lastPoint_, QSize(InsertOutline, InsertOutline)));
    }
}

void TWorkWin::paintEvent(QPaintEvent*)
{
    // Brings the cached image up to date before it is copied to the viewport.
    PageImage();
    QPainter painter(viewport());
    painter.drawImage(0, 0, pageImage_);
    DrawOverlays(painter);
}

TOBauteil* TWorkWin::ElementAt(QPoint logical)
{
    // A hit test needs a current render, because rendering sets OutsideWindow and places elements
    // whose size comes from drawing.
    PageImage();
    return FindElementAt(logical.x(), logical.y(), page_);
}

// ---- mouse ------------------------------------------------------------------

void TWorkWin::mousePressEvent(QMouseEvent* event)
{
    SetCurrentSheetPage(page_);
    // lastMouse_ keeps the exact logical position for hit tests, and lastPoint_ keeps the
    // grid-snapped one for placing and drawing.
    const QPoint logical = SheetDPtoLP(event->position().toPoint());
    lastMouse_ = logical;
    lastPoint_ = Snap(logical);
    if (SimRunning) {
        SheetCommands().SimulationClick(*this, ElementAt(logical));
        return;
    }
    // A left press does something only when no insert type is waiting; the insert itself happens
    // on release.
    if (event->button() == Qt::LeftButton && InsertType == 0)
        LeftButtonDown(event, logical);
    else if (event->button() == Qt::RightButton)
        RightButtonDown(logical);
}

void TWorkWin::LeftButtonDown(QMouseEvent* event, QPoint logical)
{
    // The snapshot is taken before anything can change, even when the click changes nothing.
    UndoSnapshot();
    wireStart_ = {};
    TOBauteil* hit = ElementAt(logical);
    if (!hit) {
        // A click on a wire puts a node there, which then starts a wire of its own.
        const TSheetPoint at = ToSheet(lastPoint_);
        hit = SplitWireHorizontal(at.x, at.y);
        if (!hit)
            hit = SplitWireVertical(at.x, at.y);
        if (hit) {
            // Splitting a wire has already changed the plan, so the project is marked changed now.
            ProjectUnchanged = 0;
            Redraw();
        }
    }
    pressed_ = hit;
    wireStart_.Pressed = hit;
    if (hit && IsWirePin(hit)) {
        auto* pin = dynamic_cast<TOAnschluss*>(hit);
        // Only a pin that is not connected yet can start a wire.
        if (pin && !pin->Connected)
            wireStart_.Pin = pin;
    } else if (hit && hit->Typ == otKnoten) {
        wireStart_.Node = static_cast<TOKnoten*>(hit);
    }

    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Shift toggles the selection of whatever was hit, unless it is a wire pin.
    if (modifiers == Qt::ShiftModifier && hit && !IsWirePin(hit)) {
        hit->Value ^= 1;
        Redraw();
        return;
    }
    // Anything that is neither a pin nor a node starts a drag.
    if (hit && !IsWireEnd(hit)) {
        StartDrag(*hit);
        return;
    }
    // With Ctrl, a macro pin or a node is dragged instead of starting a wire.
    if (modifiers == Qt::ControlModifier && hit && (IsMacroPin(hit) || hit->Typ == otKnoten)) {
        StartDrag(*hit);
        return;
    }
    if (wireStart_.Node && NodeHasFreeSlot(wireStart_.Node)) {
        route_.S = {wireStart_.Node->X + NodeCentre, wireStart_.Node->Y + NodeCentre};
        StartWire();
        return;
    }
    if (wireStart_.Pin) {
        int x = 0, y = 0;
        wireStart_.Pin->AbsolutePos(x, y);
        // A wire from a right-side pin starts OutputSideStub units right of its corner; every wire
        // start lies NodeCentre below the corner.
        route_.S = {x + (wireStart_.Pin->Flag == psRight ? OutputSideStub : 0), y + NodeCentre};
        StartWire();
        return;
    }
    // This point is reached on empty sheet, or on a pin or node that cannot start a wire. Without
    // Shift the selection is cleared, unless WithoutShift lets a plain drag select by rectangle.
    if (modifiers != Qt::ShiftModifier && !EnvSettings.WithoutShift) {
        ClearAllSelected();
        Redraw();
        return;
    }
    rubberBand_ = true;
    lastDrawn_ = lastPoint_;
    rubberStart_ = lastPoint_ + scrollOffset_;
    viewport()->update();
}

void TWorkWin::RightButtonDown(QPoint logical)
{
    // A right press with an insert type waiting only cancels the insert.
    if (InsertType) {
        InsertType = 0;
        viewport()->update();
        return;
    }
    // With RechteMaus set, a right press on empty sheet, or during a drag, centres the view there.
    if ((dragging_ || !ElementAt(logical)) && EnvSettings.RechteMaus) {
        const TSheetPoint at = ToSheet(logical);
        SheetScrollTo(at.x, at.y);
    }
}

void TWorkWin::StartDrag(TOBauteil& element)
{
    dragging_ = true;
    wiring_ = false;
    // dragRect_ is in window units, and grabOffset_ is where the snapped press point lies inside
    // the element.
    const QPoint corner(element.X - scrollOffset_.x(), element.Y - scrollOffset_.y());
    dragRect_ = QRect(corner, QSize(element.Width, element.Height));
    grabOffset_ = lastPoint_ - corner;
    viewport()->update();
}

void TWorkWin::StartWire()
{
    wiring_ = true;
    route_.C1 = route_.C2 = route_.E = route_.S;
    WirePreview();
}

void TWorkWin::UpdateRoute(QPoint logical)
{
    // The end follows the snapped mouse. The corners depend on the route style taken from DragDir,
    // on whether the wire started at a pin, and on whether a wire pin lies under the mouse.
    route_.E = ToSheet(lastPoint_);
    const TOBauteil* under = ElementAt(logical);
    RouteCorners(route_, EnvSettings.DragDir % RouteStyleCount, wireStart_.Pin != nullptr,
                 under && IsWirePin(under));
}

void TWorkWin::WirePreview()
{
    UpdateRoute(lastMouse_);
    viewport()->update();
}

void TWorkWin::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint logical = SheetDPtoLP(event->position().toPoint());
    lastMouse_ = logical;
    lastPoint_ = Snap(logical);
    mouseInside_ = true;
    // While inserting or dragging, only the overlays change, so only a repaint is needed.
    if (InsertType || dragging_) {
        viewport()->update();
        return;
    }
    if (wiring_) {
        WirePreview();
        return;
    }
    if (rubberBand_) {
        lastDrawn_ = lastPoint_;
        viewport()->update();
    }
    UpdateCursor(event->modifiers());
}

void TWorkWin::UpdateCursor(Qt::KeyboardModifiers modifiers)
{
    const TOBauteil* hit = ElementAt(lastMouse_);
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Over a wire end the cursor is a cross, or the move cursor with Ctrl; over any other element
    // it is the move cursor, except during a simulation.
    if (hit && IsWireEnd(hit))
        shape = modifiers == Qt::ControlModifier ? Qt::SizeAllCursor : Qt::CrossCursor;
    else if (hit && !SimRunning)
        shape = Qt::SizeAllCursor;
    // The cursor is set again only when its shape changes.
    if (shape == cursorShown_)
        return;
    cursorShown_ = shape;
    viewport()->setCursor(shape);
}

void TWorkWin::EndGestures()
{
    wiring_ = false;
    dragging_ = false;
    rubberBand_ = false;
    viewport()->update();
}

void TWorkWin::DropDragged(bool& changed)
{
    // The dropped corner in sheet units is the snapped mouse position, minus the grab offset, plus
    // the scroll offset.
    const QPoint corner = lastPoint_ - grabOffset_ + scrollOffset_;
    // A corner on or beyond an edge of the sheet, including 0 and SheetSize, drops nothing.
    const bool inside = corner.x() > 0 && corner.x() < SheetSize && corner.y() > 0 && corner.y() < SheetSize;
    if (!inside || !pressed_)
        return;
    // A selected element moves the whole selection by its own displacement, and an unselected
    // element moves alone.
    if (pressed_->Value) {
        changed = MoveSelected(corner.x() - pressed_->X, corner.y() - pressed_->Y) || changed;
    } else {
        MoveElementTo(*pressed_, corner.x(), corner.y());
        changed = true;
    }
}

void TWorkWin::FinishWiring(QPoint logical, bool& changed)
{
    UpdateRoute(logical);
    const TSheetPoint at = ToSheet(lastPoint_);
    TOBauteil* target = ElementAt(logical);
    // A join the two nets cannot take is refused before a split cuts the wire.
    const TOBauteil* onNet = target ? target : WireNodeAt(page_, at.x, at.y);
    if (onNet && WireCanEndOn(wireStart_, target) && !WireMayJoin(*wireStart_.Element(), onNet))
        return;
    if (!target) {
        target = SplitWireHorizontal(at.x, at.y);
        if (!target)
            target = SplitWireVertical(at.x, at.y);
        // A split wire counts as a change even if FinishWire then makes none.
        changed = changed || target;
    }
    changed = FinishWire(wireStart_, route_, EnvSettings.DragDir % RouteStyleCount, target, at) || changed;
}

void TWorkWin::mouseReleaseEvent(QMouseEvent* event)
{
    viewport()->update();
    SetCurrentSheetPage(page_);
    // The release that follows SheetScrollTo is consumed here and does nothing more.
    if (ignoreNextUp_) {
        ignoreNextUp_ = false;
        return;
    }
    if (SimRunning)
        return;
    const QPoint logical = SheetDPtoLP(event->position().toPoint());
    lastMouse_ = logical;
    const TSheetPoint at = ToSheet(logical);
    // Elements the gesture started on may have gone meanwhile; then it ends without a change.
    const bool outside = at.x < 0 || at.x > SheetSize || at.y < 0 || at.y > SheetSize;
    // Any of these cases ends every gesture and clears its pointers without touching the plan.
    if (outside || !InPlan(pressed_) || !InPlan(wireStart_.Node) || !InPlan(wireStart_.Pin)) {
        pressed_ = nullptr;
        wireStart_ = {};
        EndGestures();
        return;
    }
    lastPoint_ = Snap(logical);
    const bool left = event->button() == Qt::LeftButton;
    const bool right = event->button() == Qt::RightButton;
    bool changed = false;

    if (left && InsertType) {
        // While a macro is being edited, an insert on any page other than the macro page is
        // cancelled.
        if (InMacro && page_ != MacroPage) {
            InsertType = 0;
        } else {
            UndoSnapshot();
            const TSheetPoint p = ToSheet(lastPoint_);
            changed = CreateObjectByType(InsertType, p.x, p.y) != nullptr;
            SheetCommands().ProjectRefresh();
        }
    } else if (right && !wiring_ && !rubberBand_) {
        // A right release on an element, when no wire or rubber band is under way, opens that
        // element's dialog after taking a snapshot.
        if (TOBauteil* element = ElementAt(logical)) {
            UndoSnapshot();
            TDialogOutcome outcome;
            element->Edit();
            ClearAllSelected();
            // A dialog left with Cancel or Escape changed nothing.
            changed = outcome.Accepted();
            SheetCommands().ProjectRefresh();
        }
    }
    // The drop, the wire and the rubber band are each checked; for the wire and the band only a
    // left release finishes them.
    if (dragging_)
        DropDragged(changed);
    if (wiring_ && left) {
        FinishWiring(logical, changed);
        wiring_ = false;
        SheetCommands().ProjectRefresh();
    }
    if (rubberBand_ && left) {
        lastDrawn_ = lastPoint_;
        const QPoint end = lastDrawn_ + scrollOffset_;
        // A band with no size clears the selection instead of selecting.
        if (end == rubberStart_)
            ClearAllSelected();
        else
            SelectInRect(rubberStart_.x(), rubberStart_.y(), end.x(), end.y());
        rubberBand_ = false;
    }
    dragging_ = false;
    pressed_ = nullptr;
    // Only a real change marks the project as modified.
    if (changed)
        ProjectUnchanged = 0;
    Redraw();
}

void TWorkWin::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // The vertical wheel is used first; the horizontal wheel counts only when the vertical delta
    // is zero.
    const int amount = delta.y() != 0 ? delta.y() : delta.x();
    event->accept();
    if (amount == 0)
        return;
    const bool up = amount > 0;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Ctrl with the wheel turned up lowers zoom_, which enlarges the drawing; Shift scrolls
    // sideways, and no modifier scrolls up and down.
    if (modifiers == Qt::ControlModifier)
        SheetSetZoom(up ? std::max(MinZoom, zoom_ - WheelZoomStep) : std::min(MaxZoom, zoom_ + WheelZoomStep));
    else if (modifiers == Qt::ShiftModifier)
        ScrollBy(up ? -WheelScroll : WheelScroll, 0);
    else
        ScrollBy(0, up ? -WheelScroll : WheelScroll);
}

void TWorkWin::leaveEvent(QEvent* event)
{
    mouseInside_ = false;
    viewport()->update();
    QAbstractScrollArea::leaveEvent(event);
}

void TWorkWin::focusInEvent(QFocusEvent* event)
{
    FormActivate();
    QAbstractScrollArea::focusInEvent(event);
}

// ---- keys -------------------------------------------------------------------

void TWorkWin::CycleRouteStyle()
{
    // Cycles through the route styles, wraps at RouteStyleCount, and redraws the wire preview at
    // once.
    EnvSettings.DragDir = static_cast<uint8_t>((EnvSettings.DragDir + 1) % RouteStyleCount);
    WirePreview();
}

void TWorkWin::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is removed, so keypad digits switch pages like the main digits.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && modifiers == Qt::NoModifier) {
        // "1".."9" are pages 0..8, "0" is page 9.
        const int digit = key - Qt::Key_0;
        SheetCommands().OpenSheetWindow(digit == 0 ? 9 : digit - 1);
        return;
    }
    switch (key) {
    case Qt::Key_Escape:
        // Escape cancels an insert and every gesture and asks the simulation to stop.
        InsertType = 0;
        EndGestures();
        SheetCommands().RequestSimulationStop();
        Redraw();
        break;
    case Qt::Key_Delete:
        EndGestures();
        SheetCommands().DeleteAction();
        break;
    case Qt::Key_Home:
        h->setValue(0);
        v->setValue(0);
        break;
    case Qt::Key_End:
        h->setValue(h->maximum());
        v->setValue(v->maximum());
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int step = key == Qt::Key_PageUp ? -PageScroll : PageScroll;
        if (modifiers == Qt::ShiftModifier)
            ScrollBy(step, 0);
        else
            ScrollBy(0, step);
        break;
    }
    case Qt::Key_Shift:
        // Pressing Shift during a wire drag cycles the route style.
        if (wiring_ && modifiers == Qt::ShiftModifier)
            CycleRouteStyle();
        break;
    case Qt::Key_Control:
        // Pressing or releasing Ctrl switches between the cross and the move cursor over a wire
        // end.
        UpdateCursor(modifiers);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void TWorkWin::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        UpdateCursor(event->modifiers());
    QAbstractScrollArea::keyReleaseEvent(event);
}

// ---- closing ----------------------------------------------------------------

void TWorkWin::WriteWindowKeys()
{
    const QWidget* frame = FrameWidget();
    // The place is written only when NormalPlace yields one; zoom and the maximised state are
    // always written.
    const std::optional<QRect> place = NormalPlace(*frame);
    const std::string n = std::to_string(page_);
    WithSettingsFile([&](TInfFile& ini) {
        if (place) {
            ini.IniWriteInteger("Windows", "WindowX" + n, place->x());
            ini.IniWriteInteger("Windows", "WindowY" + n, place->y());
            ini.IniWriteInteger("Windows", "WindowW" + n, place->width());
            ini.IniWriteInteger("Windows", "WindowH" + n, place->height());
        }
        ini.IniWriteInteger("Windows", "WindowZoom" + n, zoom_);
        ini.IniWriteBool("Windows", "WindowMaximized" + n, frame->isMaximized());
    });
}

void TWorkWin::closeEvent(QCloseEvent* event)
{
    // The window refuses to close while a simulation runs.
    if (SimRunning) {
        event->ignore();
        return;
    }
    event->accept();
    // A close event after the first accepted one does nothing more.
    if (closed_)
        return;
    closed_ = true;
    EndGestures();
    if (page_ == MacroPage) {
        // On the macro page the project's undo ring comes back first, then the macro's pins are
        // updated and the macro is left.
        UndoMacroSheetClosed();
        ClearAllSelected();
        if (CurrentMacro) {
            CurrentMacro->UpdatePins();
            MacroLeave();
        }
        SheetCommands().ProjectRefresh();
    }
    WriteWindowKeys();
    WorkWindows[page_] = nullptr;
    if (EnvSettings.AutoFenster)
        SheetCommands().ArrangeWindows();
    // No page is current once a window has closed.
    CurrentPage = -1;
    InsertType = 0;
    ClearAllSelected();
}

// ---- the windows together ---------------------------------------------------

void SetCurrentSheetPage(int page)
{
    // Changing from one valid page to another clears the selection and repaints every window; when
    // CurrentPage is -1 the selection is kept.
    if (page != CurrentPage && CurrentPage >= 0) {
        ClearAllSelected();
        RepaintAllSheets();
    }
    CurrentPage = page;
}

TWorkWin* OpenWorkWindow(int page)
{
    if (page < 0 || page >= static_cast<int>(WorkWindows.size()))
        return nullptr;
    SetCurrentSheetPage(page);
    TWorkWin* window = WorkWindows[page];
    if (window) {
        SheetCommands().ShowSheetWindow(*window);
        return window;
    }
    // The new window is shown before its settings are applied, because the place and the maximised
    // state go to its frame.
    window = new TWorkWin(page);
    SheetCommands().ShowSheetWindow(*window);
    const std::string n = std::to_string(page);
    int zoom = TWorkWin::DefaultZoom;
    std::optional<QRect> place;
    bool maximized = false;
    WithSettingsFile([&](TInfFile& ini) {
        // The defaults are DefaultZoom and not maximised; a place is read only when its X key
        // exists.
        zoom = ini.IniReadInteger("Windows", "WindowZoom" + n, zoom);
        maximized = ini.IniReadBool("Windows", "WindowMaximized" + n, false);
        if (ini.IniKeyExists("Windows", "WindowX" + n))
            place = QRect(ini.IniReadInteger("Windows", "WindowX" + n, 0), ini.IniReadInteger("Windows", "WindowY" + n, 0),
                          ini.IniReadInteger("Windows", "WindowW" + n, 400),
                          ini.IniReadInteger("Windows", "WindowH" + n, 300));
    });
    // A remembered place with zero or negative width or height is ignored.
    if (place && place->width() > 0 && place->height() > 0)
        PlaceWhenNormal(*window->FrameWidget(), *place);
    if (maximized)
        window->FrameWidget()->showMaximized();
    // The zoom comes last, so it centres using the final size of the viewport.
    window->SheetSetZoom(zoom);
    return window;
}

TWorkWin* CurrentWorkWindow()
{
    if (CurrentPage < 0 || CurrentPage >= static_cast<int>(WorkWindows.size()))
        return nullptr;
    return WorkWindows[CurrentPage];
}

void CloseAllWorkWindows()
{
    // Each frame's closeEvent clears its own slot; a window that is running a simulation stays
    // open.
    for (TWorkWin* window : WorkWindows)
        if (window)
            window->FrameWidget()->close();
}

void RepaintAllSheets()
{
    for (TWorkWin* window : WorkWindows)
        if (window)
            window->Redraw();
}

namespace {

void ZoomCurrent(int (*zoomFor)(int))
{
    if (TWorkWin* window = CurrentWorkWindow())
        window->SheetSetZoom(zoomFor(window->Zoom()));
}

} // namespace

void SheetZoomIn()
{
    // Zooming in lowers zoom_ by ZoomStep, but not below MinZoom.
    ZoomCurrent([](int z) { return std::max(TWorkWin::MinZoom, z - TWorkWin::ZoomStep); });
}

void SheetZoomOut()
{
    // Zooming out raises zoom_ by ZoomStep, but not above MaxZoom.
    ZoomCurrent([](int z) { return std::min(TWorkWin::MaxZoom, z + TWorkWin::ZoomStep); });
}

void SheetZoomOneToOne()
{
    // Returns the current window to DefaultZoom, which draws the sheet at scale 1.
    ZoomCurrent([](int) { return TWorkWin::DefaultZoom; });
}
