// The drawing helpers that element types share: texts, lines, wires and bodies
// relative to the element's last drawn origin, in the configured colours.

#include "model/Canvas.h"
#include "model/OBauteil.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"
#include "model/SheetHost.h"

#include <cstdlib>

namespace {

// A signal name containing a '.' is a bit connection; byte signal names contain none.
bool IsBitConnection(const std::string& name) { return name.find('.') != std::string::npos; }

} // namespace

void TOBauteil::DrawName(TCanvas& c)
{
    if (!EnvSettings.ShowNames)
        return;
    c.SetClearBrush();
    c.SetFontColor(ColorSettings.ObjectIdentifierColor);
    // The name sits above the element, 10 units in and 2 units above the body's top edge.
    c.TextOut(DrawX + 10, DrawY - c.TextHeight(Name) - 2, Name);
}

void TOBauteil::TextOut3D(TCanvas& c, int dx, int dy, const std::string& text)
{
    if (EnvSettings.Style3D) {
        c.SetBrush(ColorSettings.ObjectBackColor3D);
        // The text colour is derived from the configured 3D back colour by adding 0x7F7F7F and
        // keeping the low 24 bits, so it changes whenever that colour changes.
        c.SetFontColor((ColorSettings.ObjectBackColor3D + 0x7F7F7F) & 0xFFFFFF);
    } else {
        c.SetClearBrush();
        c.SetFontColor(ColorSettings.ObjectInnerTextColor);
    }
    c.TextOut(DrawX + dx, DrawY + dy, text);
}

void TOBauteil::TextOutPin(TCanvas& c, int dx, int dy, const std::string& text)
{
    c.SetClearBrush();
    c.SetFontColor(ColorSettings.ObjectDesignColor);
    c.TextOut(DrawX + dx, DrawY + dy, text);
}

void TOBauteil::TextOutText(TCanvas& c, int dx, int dy, const std::string& text)
{
    c.SetClearBrush();
    c.SetFontColor(ColorSettings.ObjectAnschlussTextColor);
    c.TextOut(DrawX + dx, DrawY + dy, text);
}

void TOBauteil::MoveTo(TCanvas& c, int dx, int dy) { c.MoveTo(DrawX + dx, DrawY + dy); }

void TOBauteil::LineTo(TCanvas& c, int dx, int dy, uint32_t color)
{
    // A selected element (Value not zero) draws every line in the selection colour, whatever
    // colour is passed.
    c.SetPen(Value ? ColorSettings.ObjectSelectedBorderColor : color);
    c.LineTo(DrawX + dx, DrawY + dy);
}

void TOBauteil::WireLineTo(TCanvas& c, int x, int y)
{
    // Unlike the other helpers, WireLineTo takes sheet coordinates, not offsets from DrawX and
    // DrawY.
    const bool bit = IsBitConnection(Name);
    TColor first;
    // While the simulation runs, bit wires show their level and byte wires are gray, and both
    // strokes keep that colour. Otherwise the first stroke is the selection colour, white or
    // silver, and the second is the bit or byte line colour.
    if (SimRunning)
        first = !bit ? clGray : Value ? ColorSettings.ColorHigh : ColorSettings.ColorLow;
    else
        first = Value ? ColorSettings.ObjectSelectedBorderColor : bit ? clWhite : clSilver;
    const int fromX = c.PenX();
    const int fromY = c.PenY();
    c.SetPen(first);
    c.LineTo(x, y);
    if (!SimRunning)
        c.SetPen(bit ? ColorSettings.LineBitColor : ColorSettings.LineByteColor);
    // The second stroke is shifted one pixel across the line's main direction: from (0,0) to
    // (3,10) is tall, so it is shifted right, while a flat line is shifted down.
    const bool tall = std::abs(y - fromY) >= std::abs(x - fromX);
    const int ox = tall ? 1 : 0;
    const int oy = tall ? 0 : 1;
    c.MoveTo(fromX + ox, fromY + oy);
    c.LineTo(x + ox, y + oy);
    // The pen ends at the true end point, so the next wire segment starts from there rather than
    // from the shifted copy.
    c.MoveTo(x, y);
}

// The end point is passed as y2 before x2. In 3D style a white line is drawn with the coloured
// line one pixel below it.
void TOBauteil::Line3D(TCanvas& c, int x1, int y1, uint32_t color, int y2, int x2)
{
    if (EnvSettings.Style3D) {
        c.SetPen(clWhite);
        c.MoveTo(DrawX + x1, DrawY + y1);
        c.LineTo(DrawX + x2, DrawY + y2);
        c.SetPen(color);
        c.MoveTo(DrawX + x1, DrawY + y1 + 1);
        c.LineTo(DrawX + x2, DrawY + y2 + 1);
    } else {
        c.SetPen(color);
        c.MoveTo(DrawX + x1, DrawY + y1);
        c.LineTo(DrawX + x2, DrawY + y2);
    }
}

namespace {

// Pen and brush of a body in the current style.
void SetBodyColors(TCanvas& c, const TOBauteil& e)
{
    if (EnvSettings.Style3D) {
        c.SetPen(clWhite);
        // In 3D style a selected body is filled maroon; otherwise nodes are filled with their
        // wire's bit or byte colour.
        c.SetBrush(e.Value ? clMaroon : ColorSettings.ObjectBackColor3D);
        return;
    }
    c.SetPen(ColorSettings.ObjectBorderColor);
    if (e.Value)
        c.SetBrush(ColorSettings.ObjectSelectedBorderColor);
    else if (e.Typ == otKnoten)
        c.SetBrush(IsBitConnection(e.Name) ? ColorSettings.LineBitColor : ColorSettings.LineByteColor);
    else
        c.SetBrush(ColorSettings.ObjectBackColor);
}

} // namespace

void TOBauteil::DrawBody(TCanvas& c, int x1, int y1, int y2, int x2)
{
    const int left = DrawX + x1, top = DrawY + y1, right = DrawX + x2, bottom = DrawY + y2;
    SetBodyColors(c, *this);
    c.Rectangle(left, top, right, bottom);
    if (!EnvSettings.Style3D)
        return;
    // The 3D frame adds a white outline one pixel outside the body and a gray shadow two pixels
    // deep along the bottom and the right.
    c.SetClearBrush();
    c.SetPen(clWhite);
    c.Rectangle(left - 1, top - 1, right + 1, bottom + 1);
    c.SetPen(clGray);
    for (int i = 1; i <= 2; ++i) {
        c.MoveTo(left + i, bottom + i);
        c.LineTo(right + i, bottom + i);
        c.MoveTo(right + i, top + i);
        c.LineTo(right + i, bottom + i + 1);
    }
}

void TOBauteil::Ellipse(TCanvas& c, int x1, int y1, int y2, int x2)
{
    SetBodyColors(c, *this);
    c.Ellipse(DrawX + x1, DrawY + y1, DrawX + x2, DrawY + y2);
}

void TOBauteil::DrawInfoLabel(int x, int y, int64_t value)
{
    // The label goes through the sheet host with the element's page; without a host nothing is
    // shown.
    if (TSheetHost* host = SheetHost())
        host->ShowInfoLabel(Page, x, y, std::to_string(value));
}

void DrawInfoLabelBox(TCanvas& c, int x, int y, const std::string& text)
{
    // The font is changed only for the box and is restored afterwards; the box is 85 wide and as
    // tall as the text plus 2.
    const TFont before = c.Font();
    TFont font = before;
    font.Size = 10;
    font.Color = clYellow;
    c.SetFont(font);
    c.SetPen(clBlue);
    c.SetBrush(clBlue);
    c.Rectangle(x, y, x + 85, y + c.TextHeight(text) + 2);
    c.TextOut(x + 5, y + 1, text);
    c.SetFont(before);
}
