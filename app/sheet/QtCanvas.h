#pragma once
// The elements' drawing surface on a QPainter. Colours arrive as 0x00BBGGRR;
// font sizes in points are turned into pixels of the sheet's own units at a
// fixed 96 per inch, so a page looks the same on every screen and zooms with
// the painter's scale.

#include "model/Canvas.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QStaticText>

#include <QLine>

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

QColor ToQColor(TColor color);
// The pixel height of a font of this many points.
int PointsToPixels(int points);
// The points of a font given as pixel height (negative settings values are heights).
int PixelsToPoints(int pixels);

class TQtCanvas : public TCanvas {
public:
    explicit TQtCanvas(QPainter& painter);
    ~TQtCanvas() override;
    TQtCanvas(const TQtCanvas&) = delete;
    TQtCanvas& operator=(const TQtCanvas&) = delete;

    void SetPen(TColor color, int width = 1) override;
    void SetBrush(TColor color) override;
    void SetClearBrush() override;
    void SetFont(const TFont& font) override;
    TFont Font() const override { return font_; }
    void SetFontColor(TColor color) override { font_.Color = color; }

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void TextOut(int x, int y, const std::string& text) override;
    int TextWidth(const std::string& text) override;
    int TextHeight(const std::string& text) override;

    // Off: drawing calls do nothing, while positions and text sizes still
    // answer, so elements outside the window keep their hit rectangles cheaply.
    void SetDrawing(bool on) { drawing_ = on; }
    // Drawing off, the canvas notes the sheet area the calls until EndReach
    // would cover (pen widths and glyph overhang included): whether an
    // element beside the window reaches into it at all.
    void BeginReach();
    QRect EndReach();
    // Lines in one thin pen are gathered and drawn together; every other
    // drawing draws them first, so what overlaps stays in the order called.
    // Whoever reads the painter's device while this canvas lives flushes too.
    void Flush();

    struct TText;

private:
    // The painter's pen and brush change only when they differ: pens are costly to switch.
    struct TPenState {
        TColor Color = clBlack;
        int Width = 1;
        bool operator==(const TPenState&) const = default;
    };
    void ApplyPen(TPenState pen);
    void Reach(QRect area, int spill);
    // The painter's rectangle of a shape covering x1..x2-1, y1..y2-1, pen
    // applied and gathered lines drawn; nothing while drawing is off.
    std::optional<QRect> ShapeToDraw(int x1, int y1, int x2, int y2);
    // Laid-out texts are kept across drawings: shaping text costs most of a redraw.
    const TText& Laid(const std::string& text);

    QPainter& painter_;
    TFont font_;
    QFont qfont_;
    std::optional<QFontMetrics> metrics_;
    int textHeight_ = 0;
    TPenState pen_;
    std::optional<TPenState> appliedPen_;
    // Pens made so far: making a QPen at each switch costs as much as a short line.
    std::vector<std::pair<TPenState, QPen>> pens_;
    QColor brush_;
    bool clearBrush_ = true;
    std::optional<QColor> appliedBrush_; // nullopt: not set yet; invalid colour: no brush
    bool drawing_ = true;
    bool reaching_ = false;
    QRect reach_;
    std::vector<QLine> lines_; // in linesPen_, not drawn yet
    TPenState linesPen_;
    // The laid-out texts of the current font.
    std::unordered_map<std::string, TText>* texts_ = nullptr;
};
