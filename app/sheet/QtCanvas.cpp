/*
 * Implements the TCanvas drawing calls on a QPainter and changes the painter's pen, brush and font
 * only when the wanted one differs from what was last applied. Thin-pen line segments are gathered
 * in lines_ and drawn in one drawLines call by Flush, which the other drawing calls, BeginReach
 * and the destructor run first, so overlaps keep the order of the calls. Laid-out texts are cached
 * per font in a map shared by all canvases, keyed by name, size and style, and SetFont points
 * texts_ at the current font's entry. With drawing off, calls still move the pen and, in reach
 * mode, widen reach_ by the area they would cover.
 */
#include "app/sheet/QtCanvas.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace {

// Compared with the text height after the painter's vertical scale, so it counts device pixels,
// not sheet units.
constexpr double MinReadableTextPixels = 3.0;

} // namespace

// Red sits in the low byte, then green, then blue: 0x0000FF00 gives QColor(0, 255, 0).
QColor ToQColor(TColor color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// At 96 pixels per 72 points, 9 points gives lround(12.0) = 12 pixels and 10 points gives
// lround(13.33) = 13.
int PointsToPixels(int points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

// The absolute value lets negative heights in: -16 pixels gives 12 points.
int PixelsToPoints(int pixels) { return static_cast<int>(std::lround(std::abs(pixels) * 72.0 / 96.0)); }

struct TQtCanvas::TText {
    QStaticText Static;
    int Width = 0;
};

namespace {

// Texts by font, then by content; a font's texts are dropped when they grow
// past what a plan shows.
constexpr size_t TextCacheLimit = 50000;
using TTexts = std::unordered_map<std::string, TQtCanvas::TText>;
// A function-local static, shared by every canvas and kept between drawings, so a redraw reuses
// earlier layouts.
std::unordered_map<std::string, TTexts>& TextCache()
{
    static std::unordered_map<std::string, TTexts> cache;
    return cache;
}

QString ToQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

// SetFont must run here because Laid and TextOut use metrics_ and texts_, which only SetFont sets.
// Its same-face shortcut does not apply yet, since metrics_ is still empty.
TQtCanvas::TQtCanvas(QPainter& painter) : painter_(painter)
{
    SetPen(clBlack);
    SetClearBrush();
    SetFont(TFont{});
}

// Lines still gathered at the end are drawn before the painter is given back.
TQtCanvas::~TQtCanvas() { Flush(); }

void TQtCanvas::Flush()
{
    if (lines_.empty())
        return;
    // The gathered lines were made in linesPen_, which may differ from the current pen_.
    ApplyPen(linesPen_);
    painter_.drawLines(lines_.data(), static_cast<int>(lines_.size()));
    lines_.clear();
}

// A width under 1 becomes 1, the thin cosmetic pen. Only the wish is recorded: the painter changes
// when a drawing call applies it.
void TQtCanvas::SetPen(TColor color, int width) { pen_ = {color, std::max(width, 1)}; }

void TQtCanvas::ApplyPen(TPenState state)
{
    if (appliedPen_ == state)
        return;
    // Each distinct colour and width gets one QPen, made at first use and found again afterwards.
    auto made = std::find_if(pens_.begin(), pens_.end(), [state](const auto& entry) { return entry.first == state; });
    if (made == pens_.end()) {
        QPen pen(ToQColor(state.Color));
        // A thin pen stays one screen pixel at every zoom; wider pens scale with the sheet.
        if (state.Width <= 1)
            pen.setCosmetic(true);
        else
            pen.setWidth(state.Width);
        made = pens_.emplace(pens_.end(), state, pen);
    }
    painter_.setPen(made->second);
    appliedPen_ = state;
}

void TQtCanvas::SetBrush(TColor color)
{
    brush_ = ToQColor(color);
    clearBrush_ = false;
    if (appliedBrush_ == brush_)
        return;
    painter_.setBrush(brush_);
    appliedBrush_ = brush_;
}

void TQtCanvas::SetClearBrush()
{
    clearBrush_ = true;
    // An invalid colour in appliedBrush_ means no brush is already set. nullopt means nothing was
    // set yet, so the first call always reaches the painter.
    if (appliedBrush_ && !appliedBrush_->isValid())
        return;
    painter_.setBrush(Qt::NoBrush);
    appliedBrush_ = QColor();
}

void TQtCanvas::SetFont(const TFont& font)
{
    // The colour is not part of the face: TextOut applies it as the pen.
    const bool sameFace = font.Name == font_.Name && font.Size == font_.Size && font.Style == font_.Style;
    font_ = font;
    if (sameFace && metrics_)
        return;
    qfont_ = QFont(ToQString(font.Name));
    qfont_.setPixelSize(std::max(1, PointsToPixels(font.Size)));
    qfont_.setBold(font.Style & fsBold);
    qfont_.setItalic(font.Style & fsItalic);
    qfont_.setUnderline(font.Style & fsUnderline);
    qfont_.setStrikeOut(font.Style & fsStrikeOut);
    metrics_.emplace(qfont_, painter_.device());
    textHeight_ = metrics_->height();
    painter_.setFont(qfont_);
    // The separator keeps fields from running together, so name "A1" at size 2 and name "A" at
    // size 12 get different keys.
    texts_ = &TextCache()[font.Name + '\x1f' + std::to_string(font.Size) + '\x1f' + std::to_string(font.Style)];
}

const TQtCanvas::TText& TQtCanvas::Laid(const std::string& text)
{
    auto found = texts_->find(text);
    if (found != texts_->end())
        return found->second;
    // When a font's map reaches the limit it is emptied whole, and then the new text is added.
    if (texts_->size() >= TextCacheLimit)
        texts_->clear();
    TText laid;
    const QString s = ToQString(text);
    laid.Static = QStaticText(s);
    laid.Static.setTextFormat(Qt::PlainText);
    // The glyphs are laid out once for this font. Later draws reuse the layout under whatever
    // transform the painter has.
    laid.Static.prepare(QTransform(), qfont_);
    laid.Width = metrics_->horizontalAdvance(s);
    return texts_->emplace(text, std::move(laid)).first->second;
}

void TQtCanvas::BeginReach()
{
    // Lines gathered while drawing was on are drawn first. EndReach does not switch drawing back
    // on, so the caller calls SetDrawing(true) afterwards.
    Flush();
    drawing_ = false;
    reaching_ = true;
    reach_ = QRect();
}

QRect TQtCanvas::EndReach()
{
    reaching_ = false;
    return reach_;
}

// The spill widens every side. A line from (10,10) to (10,50) with pen width 3 adds (7,7)-(13,53),
// and the first area united with the empty reach_ is the area itself.
void TQtCanvas::Reach(QRect area, int spill) { reach_ |= area.normalized().adjusted(-spill, -spill, spill, spill); }

void TQtCanvas::MoveTo(int x, int y)
{
    penX_ = x;
    penY_ = y;
}

void TQtCanvas::LineTo(int x, int y)
{
    if (reaching_)
        Reach(QRect(QPoint(penX_, penY_), QPoint(x, y)), pen_.Width);
    if (drawing_) {
        // Wide pens stroke the lines of one call as one outline: only thin ones are gathered.
        if (pen_.Width > 1) {
            // Flushing first leaves earlier thin lines beneath this one.
            Flush();
            ApplyPen(pen_);
            painter_.drawLine(penX_, penY_, x, y);
        } else {
            // One drawLines call takes one pen, so a change of thin pen draws the batch so far.
            if (!lines_.empty() && !(linesPen_ == pen_))
                Flush();
            linesPen_ = pen_;
            lines_.emplace_back(penX_, penY_, x, y);
        }
    }
    penX_ = x;
    penY_ = y;
}

std::optional<QRect> TQtCanvas::ShapeToDraw(int x1, int y1, int x2, int y2)
{
    if (reaching_)
        Reach(QRect(QPoint(x1, y1), QPoint(x2, y2)), pen_.Width);
    if (!drawing_)
        return std::nullopt;
    Flush();
    ApplyPen(pen_);
    // With x1 = 0 and x2 = 10 the width is 9, and Qt's outline then covers pixels 0..9.
    return QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
}

void TQtCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    // The outline runs on the outermost pixels, x1..x2-1 and y1..y2-1.
    if (const auto shape = ShapeToDraw(x1, y1, x2, y2))
        painter_.drawRect(*shape);
}

void TQtCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    if (const auto shape = ShapeToDraw(x1, y1, x2, y2))
        painter_.drawEllipse(*shape);
}

void TQtCanvas::TextOut(int x, int y, const std::string& text)
{
    if (text.empty())
        return;
    // Glyphs may stand out of their advance by a good part of their height (italics).
    if (reaching_)
        Reach(QRect(x, y, Laid(text).Width, textHeight_), textHeight_);
    if (!drawing_)
        return;
    const TText& laid = Laid(text);
    Flush();
    // The background is filled even when the glyphs turn out too small to draw.
    if (!clearBrush_)
        painter_.fillRect(QRect(x, y, laid.Width, textHeight_), brush_);
    // Glyphs under three screen pixels high cannot be read, only cost time.
    if (textHeight_ * painter_.transform().m22() < MinReadableTextPixels)
        return;
    // The font colour becomes the pen while pen_ stays unchanged, so the next line or shape
    // applies pen_ again.
    ApplyPen({font_.Color, 1});
    painter_.drawStaticText(x, y, laid.Static);
}

int TQtCanvas::TextWidth(const std::string& text) { return text.empty() ? 0 : Laid(text).Width; }

int TQtCanvas::TextHeight(const std::string&) { return textHeight_; }
