#pragma once
// The sheet window: one page of the plan, drawn by its elements through a
// QPainter canvas into a cached page image, with the gesture feedback (wire
// preview, drag outline, selection rectangle, insert outline) painted over it.
// The mouse and keys select, drag, wire, insert, zoom and scroll. It works
// alone as a top-level window or inside the main window's window area.

#include "app/sheet/SheetEdit.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class QPainter;
class TCanvas;
struct TFont;
class TQtCanvas;

class TWorkWin : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int MinZoom = 1000;   // four times enlarged
    static constexpr int MaxZoom = 20000;  // one fifth
    static constexpr int DefaultZoom = 4000; // 1:1
    static constexpr int ZoomStep = 1000;  // zoom buttons
    static constexpr int WheelZoomStep = 500;

    // Registers itself in WorkWindows[page]; the page's old window, if any, is forgotten.
    explicit TWorkWin(int page, QWidget* parent = nullptr);
    ~TWorkWin() override;

    int Page() const { return page_; }
    int Zoom() const { return zoom_; }
    // The scroll position in sheet units, on the grid.
    QPoint ScrollOffset() const { return scrollOffset_; }

    // Zooms (clamped to 1000..20000) keeping the sheet point at the middle of
    // the window in place.
    void SheetSetZoom(int zoom);
    // Scrolls the sheet point (x, y) to the middle of the window; the next
    // mouse-up is ignored.
    void SheetScrollTo(int x, int y);
    // Window pixels to window units of the sheet and back (without scrolling).
    QPoint SheetDPtoLP(QPoint device) const;
    QPoint SheetLPtoDP(QPoint logical) const;
    int SheetLPtoDP(int logical) const;
    int SheetDPtoLP(int device) const;

    // Scrolls the sheet point (x, y) to the middle of the window.
    void CentreOn(int x, int y);
    // The window's frame: the window area's child window around it, or itself.
    QWidget* FrameWidget();

    // The window became the active one: its page is the current page.
    void FormActivate();
    void SetLanguage(int language);

    // The plan changed: the page is drawn anew at the next paint.
    void Redraw();
    // The page as drawn (without gesture feedback); drawn first when outdated.
    const QImage& PageImage();
    // The canvas the elements redraw themselves on when their simulated
    // level changes. It only measures: the page is drawn anew, whole, at the
    // next paint, so a redraw never lands on an older drawing.
    TCanvas& CoreCanvas();
    // The simulation's value box at sheet point (x, y) shows text, drawn
    // over the elements; the boxes go when the simulation stops.
    void ShowInfoLabel(int x, int y, const std::string& text);

    // This page's plan changes.
    TOKnoten* SplitWireHorizontal(int x, int y) { return ::SplitWireHorizontal(page_, x, y); }
    TOKnoten* SplitWireVertical(int x, int y) { return ::SplitWireVertical(page_, x, y); }
    void SelectInRect(int x1, int y1, int x2, int y2) { ::SelectInRect(page_, x1, y1, x2, y2); }
    bool MoveSelected(int dx, int dy) { return ::MoveSelected(page_, dx, dy); }

    // The gesture under way.
    bool Wiring() const { return wiring_; }
    bool Dragging() const { return dragging_; }
    bool RubberBand() const { return rubberBand_; }
    const TWireRoute& Route() const { return route_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateScrollRanges();
    void UpdateScrollOffset();
    void RenderPage();
    void DrawGrid(QPainter& painter);
    void DrawOverlays(QPainter& painter);
    // Hit tests need the positions of the last drawing; draw first when outdated.
    TOBauteil* ElementAt(QPoint logical);
    TSheetPoint ToSheet(QPoint logical) const;

    void LeftButtonDown(QMouseEvent* event, QPoint logical);
    void RightButtonDown(QPoint logical);
    void StartDrag(TOBauteil& element);
    void StartWire();
    void WirePreview();
    // The route to the mouse at logical, as the preview shows it.
    void UpdateRoute(QPoint logical);
    void DropDragged(bool& changed);
    void FinishWiring(QPoint logical, bool& changed);
    void EndGestures();
    void UpdateCursor(Qt::KeyboardModifiers modifiers);
    void CycleRouteStyle();
    void ScrollBy(int dx, int dy);
    void WriteWindowKeys();

    int page_;
    int zoom_ = DefaultZoom;
    bool wiring_ = false;
    bool dragging_ = false;
    bool rubberBand_ = false;
    bool ignoreNextUp_ = false;
    bool closed_ = false;
    bool mouseInside_ = false;
    QPoint scrollOffset_;
    QPoint lastMouse_;  // the mouse, window units
    QPoint lastPoint_;  // the mouse, snapped to the grid, window units
    QPoint lastDrawn_{-30000, -30000};
    QPoint rubberStart_; // sheet units
    QPoint grabOffset_;
    QRect dragRect_;
    Qt::CursorShape cursorShown_ = Qt::ArrowCursor;

    // The elements hit at mouse down and where the wire starts.
    TOBauteil* pressed_ = nullptr;
    TWireStart wireStart_;
    TWireRoute route_;

    QImage pageImage_;
    bool pageValid_ = false;
    bool rendering_ = false;
    // By sheet point, while the simulation runs.
    std::map<std::pair<int, int>, std::string> infoLabels_;
    QImage measureImage_{1, 1, QImage::Format_RGB32};
    std::unique_ptr<QPainter> measurePainter_;
    std::unique_ptr<TQtCanvas> measureCanvas_;
};

// The sheet windows by page, nil when closed; 255 is the macro sheet.
extern std::array<TWorkWin*, 256> WorkWindows;

// Makes page the current page; the selection never spans pages, so a change
// of page clears it.
void SetCurrentSheetPage(int page);
// Opens (or brings up) the window of a page with its remembered place and
// zoom; it becomes the current page. The macro sheet is captioned "Macro".
TWorkWin* OpenWorkWindow(int page);
// The window of CurrentPage, nil when none.
TWorkWin* CurrentWorkWindow();
void CloseAllWorkWindows();
void RepaintAllSheets();
// The zoom buttons, on the window of the current page.
void SheetZoomIn();
void SheetZoomOut();
void SheetZoomOneToOne();

// The font elements draw their texts in, from the environment settings.
TFont SheetFont();
