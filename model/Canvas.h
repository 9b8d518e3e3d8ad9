#pragma once
// The drawing surface that plan elements draw on. The sheet window implements
// it with QPainter, tests with a recording canvas; the core never sees a window.

#include <cstdint>
#include <string>

// A colour in the system's own value order: 0x00BBGGRR (blue, green, red).
using TColor = uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clMaroon = 0x000080;

enum TFontStyle : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFont {
    std::string Name = "DejaVu Sans Mono";
    int Size = 8; // points
    int Style = 0; // TFontStyle bits
    TColor Color = clBlack;
};

class TCanvas {
public:
    virtual ~TCanvas() = default;

    virtual void SetPen(TColor color, int width = 1) = 0;
    virtual void SetBrush(TColor color) = 0; // solid fill
    virtual void SetClearBrush() = 0; // no fill, text without background
    virtual void SetFont(const TFont& font) = 0;
    virtual TFont Font() const = 0;
    // The current font in another colour; canvases that keep their face may
    // spare the copy of the whole font.
    virtual void SetFontColor(TColor color)
    {
        TFont font = Font();
        font.Color = color;
        SetFont(font);
    }

    // Lines run from the pen position to the end point, the end point excluded.
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    // Rectangles and ellipses cover x1..x2-1, y1..y2-1: outline in the pen, fill in the brush.
    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
    virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
    // Text with its top left corner at (x, y); with a solid brush on a filled background.
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    virtual int TextWidth(const std::string& text) = 0;
    virtual int TextHeight(const std::string& text) = 0;

    int PenX() const { return penX_; }
    int PenY() const { return penY_; }

protected:
    int penX_ = 0;
    int penY_ = 0;
};
