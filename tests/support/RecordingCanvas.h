#pragma once
// A canvas that writes down what is drawn, with the colours in force, so tests
// can check drawing without a window. Text is 6 units per character, 10 high.

#include "model/Canvas.h"

#include <string>
#include <vector>

struct TDrawOp {
    std::string Kind; // "line", "rect", "ellipse", "text"
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    std::string Text;
    TColor Pen = 0;
    bool ClearBrush = false;
    TColor Brush = 0;
    TColor FontColor = 0;
    int FontSize = 0;
};

class TRecordingCanvas : public TCanvas {
public:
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

    std::vector<TDrawOp> Ops;
    // The ops of one kind, in drawing order.
    std::vector<TDrawOp> OfKind(const std::string& kind) const;

private:
    TDrawOp Op(const std::string& kind) const;

    TColor pen_ = 0;
    TColor brush_ = 0;
    bool clearBrush_ = false;
    TFont font_;
};
