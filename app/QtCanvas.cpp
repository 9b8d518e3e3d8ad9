/*
 * Draws the model's elements through a QPainter, keeping a pen position, brush, font and font
 * metrics that the drawing calls share.
 */
#include "app/QtCanvas.h"

#include <QString>

#include <cmath>

QColor ToQColor(TColor color)
{
    // The low byte is red: 0x0000FF gives pure red, and 0xFF0000 gives pure blue.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// At 96 per inch, 10 points give 13.33, rounded to 13 pixels.
int PointsToPixels(int points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

// Example: -13 pixels give 9.75, rounded to 10 points.
int PixelsToPoints(int pixels) { return static_cast<int>(std::lround(std::abs(pixels) * 72.0 / 96.0)); }

namespace {

QString ToQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

TQtCanvas::TQtCanvas(QPainter& painter) : painter_(painter)
{
    SetPen(clBlack);
    SetClearBrush();
    // metrics_ is still empty here, so this call always builds the font and its metrics, which
    // TextOut and the measuring calls read.
    SetFont(TFont{});
}

void TQtCanvas::SetPen(TColor color, int width)
{
    QPen pen(ToQColor(color));
    // A thin pen stays one screen pixel at every zoom; wider pens scale with the sheet.
    if (width <= 1)
        pen.setCosmetic(true);
    else
        pen.setWidth(width);
    painter_.setPen(pen);
}

void TQtCanvas::SetBrush(TColor color)
{
    brush_ = ToQColor(color);
    clearBrush_ = false;
    painter_.setBrush(brush_);
}

void TQtCanvas::SetClearBrush()
{
    clearBrush_ = true;
    painter_.setBrush(Qt::NoBrush);
}

void TQtCanvas::SetFont(const TFont& font)
{
    const bool sameFace = font.Name == font_.Name && font.Size == font_.Size && font.Style == font_.Style;
    font_ = font;
    // font_ takes the new colour even when the face is unchanged and the QFont is not rebuilt.
    if (sameFace && metrics_)
        return;
    qfont_ = QFont(ToQString(font.Name));
    qfont_.setPixelSize(std::max(1, PointsToPixels(font.Size)));
    qfont_.setBold(font.Style & fsBold);
    qfont_.setItalic(font.Style & fsItalic);
    qfont_.setUnderline(font.Style & fsUnderline);
    qfont_.setStrikeOut(font.Style & fsStrikeOut);
    painter_.setFont(qfont_);
    metrics_.emplace(qfont_, painter_.device());
}

void TQtCanvas::MoveTo(int x, int y)
{
    penX_ = x;
    penY_ = y;
}

void TQtCanvas::LineTo(int x, int y)
{
    painter_.drawLine(penX_, penY_, x, y);
    penX_ = x;
    penY_ = y;
}

void TQtCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    // The outline runs on the outermost pixels, x1..x2-1 and y1..y2-1.
    painter_.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void TQtCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    // As in Rectangle, the box is passed one pixel short: (0, 0, 10, 10) gives QRect(0, 0, 9, 9).
    painter_.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void TQtCanvas::TextOut(int x, int y, const std::string& text)
{
    const QString s = ToQString(text);
    if (!clearBrush_)
        painter_.fillRect(QRect(x, y, metrics_->horizontalAdvance(s), metrics_->height()), brush_);
    const QPen pen = painter_.pen();
    painter_.setPen(ToQColor(font_.Color));
    // y is the top of the text, while drawText wants the baseline, one ascent lower. The pen is
    // switched to the font colour and put back afterwards.
    painter_.drawText(x, y + metrics_->ascent(), s);
    painter_.setPen(pen);
}

int TQtCanvas::TextWidth(const std::string& text) { return metrics_->horizontalAdvance(ToQString(text)); }

int TQtCanvas::TextHeight(const std::string&) { return metrics_->height(); }
