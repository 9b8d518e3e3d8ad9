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

#include <optional>

QColor ToQColor(TColor color);
// The pixel height of a font of this many points.
int PointsToPixels(int points);
// The points of a font given as pixel height (negative settings values are heights).
int PixelsToPoints(int pixels);

class TQtCanvas : public TCanvas {
public:
    explicit TQtCanvas(QPainter& painter);

    void SetPen(TColor color, int width = 1) override;
    void SetBrush(TColor color) override;
    void SetClearBrush() override;
    void SetFont(const TFont& font) override;
    TFont Font() const override { return font_; }

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void TextOut(int x, int y, const std::string& text) override;
    int TextWidth(const std::string& text) override;
    int TextHeight(const std::string& text) override;

private:
    QPainter& painter_;
    TFont font_;
    QFont qfont_;
    std::optional<QFontMetrics> metrics_;
    QColor brush_;
    bool clearBrush_ = true;
};
