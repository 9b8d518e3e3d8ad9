/*
 * Records drawing calls as TDrawOp entries. The setters and MoveTo only change the pen, brush,
 * font and pen position. Each drawing call snapshots that state through Op and appends the result
 * to Ops in call order.
 */
#include "support/RecordingCanvas.h"

#include "model/Cp1252.h"

// The pen width is ignored.
void TRecordingCanvas::SetPen(TColor color, int) { pen_ = color; }

void TRecordingCanvas::SetBrush(TColor color)
{
    brush_ = color;
    // A solid brush ends clear-brush mode. SetClearBrush keeps the last brush colour, so an op
    // records both.
    clearBrush_ = false;
}

void TRecordingCanvas::SetClearBrush() { clearBrush_ = true; }

void TRecordingCanvas::SetFont(const TFont& font) { font_ = font; }

TDrawOp TRecordingCanvas::Op(const std::string& kind) const
{
    TDrawOp op;
    op.Kind = kind;
    op.Pen = pen_;
    op.ClearBrush = clearBrush_;
    op.Brush = brush_;
    op.FontColor = font_.Color;
    op.FontSize = font_.Size;
    return op;
}

void TRecordingCanvas::MoveTo(int x, int y)
{
    penX_ = x;
    penY_ = y;
}

void TRecordingCanvas::LineTo(int x, int y)
{
    TDrawOp op = Op("line");
    op.X1 = penX_;
    op.Y1 = penY_;
    op.X2 = x;
    op.Y2 = y;
    Ops.push_back(op);
    // Moving the pen to the end lets consecutive LineTo calls chain. For example, MoveTo(0,0),
    // LineTo(10,0), LineTo(10,5) records 0,0–10,0 and 10,0–10,5.
    MoveTo(x, y);
}

void TRecordingCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    TDrawOp op = Op("rect");
    op.X1 = x1, op.Y1 = y1, op.X2 = x2, op.Y2 = y2;
    Ops.push_back(op);
}

void TRecordingCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    TDrawOp op = Op("ellipse");
    op.X1 = x1, op.Y1 = y1, op.X2 = x2, op.Y2 = y2;
    Ops.push_back(op);
}

void TRecordingCanvas::TextOut(int x, int y, const std::string& text)
{
    TDrawOp op = Op("text");
    op.X1 = x, op.Y1 = y;
    op.Text = text;
    Ops.push_back(op);
}

// Counts characters rather than bytes, so "Zähler" is 6 × 6 = 36 wide, not 42.
int TRecordingCanvas::TextWidth(const std::string& text) { return 6 * static_cast<int>(Utf8Length(text)); }

int TRecordingCanvas::TextHeight(const std::string&) { return 10; }

std::vector<TDrawOp> TRecordingCanvas::OfKind(const std::string& kind) const
{
    std::vector<TDrawOp> result;
    for (const TDrawOp& op : Ops)
        if (op.Kind == kind)
            result.push_back(op);
    return result;
}
