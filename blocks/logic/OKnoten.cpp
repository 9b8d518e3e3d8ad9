/*
 * A node holds up to four links, packed at the front of Links. NodeConnect links two nodes to each
 * other, but links a pin one way plus the pin's Connected pointer. Unlink removes a link and
 * repacks the array, and Done releases every link on both sides. SetSignalName spreads a name
 * across the whole net, and SetValue passes a changed value to every link except outputs, then
 * redraws. Drawing centres a node that lies between two aligned pins and draws one segment to each
 * link, or an arrow when the segment is slanted.
 */
#include "blocks/logic/OKnoten.h"

#include "codegen/GEN.h"
#include "model/Canvas.h"
#include "model/Dialogs.h"
#include "model/OAnschluss.h"
#include "model/Settings.h"
#include "model/SheetHost.h"
#include "model/WireNames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr int NodeSize = 11;
constexpr int Centre = 5;
constexpr TColor DanglingFrameColor = 0xFFFF00;

// The point of a linked element where the wire segment ends, in window
// coordinates for the drawing offset (x, y).
void SegmentEnd(const TOBauteil& link, int x, int y, int& endX, int& endY)
{
    endX = x;
    endY = y;
    link.AbsolutePos(endX, endY);
    // A node link ends at that node's centre; a pin ends 1 or 19 pixels in, depending on its side,
    // and 5 pixels down.
    if (link.Typ == otKnoten) {
        endX += Centre;
        endY += Centre;
        return;
    }
    endX += link.Flag == psLeft ? 1 : 19;
    endY += 5;
}

// The grid point near the middle of two coordinates, as the node's corner.
int MiddleCorner(int a, int b) { return (std::min(a, b) + std::abs(a - b) / 2 + 5) / 10 * 10 + 5; }

} // namespace

bool IsWirePin(const TOBauteil* element)
{
    return element->Typ == otInput || element->Typ == otOutput || element->Typ == otMacroEingang
        || element->Typ == otMacroAusgang;
}

TOKnoten::TOKnoten(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otKnoten;
    // Shifted so that the given point is the node's centre rather than its corner.
    X -= Centre;
    Y -= Centre;
    Width = NodeSize;
    Height = NodeSize;
    Name = ".";
    Prefix = ".";
}

bool TOKnoten::HasLink(const TOBauteil* element) const
{
    return std::find(Links.begin(), Links.begin() + LinkCount, element) != Links.begin() + LinkCount;
}

bool NodeHasFreeSlot(const TOKnoten* node) { return node->LinkCount < TOKnoten::MaxLinks; }

void NodeConnect(TOKnoten* a, TOBauteil* b)
{
    // Rejects null, self-links, a full node and a duplicate link.
    if (!a || !b || a == b || !NodeHasFreeSlot(a) || a->HasLink(b))
        return;
    if (auto* other = AsNode(b)) {
        // Both nodes need a free slot. The reverse check keeps the two link lists symmetric.
        if (!NodeHasFreeSlot(other) || other->HasLink(a))
            return;
        other->Links[other->LinkCount++] = a;
        a->Links[a->LinkCount++] = other;
        return;
    }
    // A pin connected elsewhere would be held by two nodes, and the one it
    // no longer names would keep a pointer to it after it is gone.
    auto* pin = dynamic_cast<TOAnschluss*>(b);
    // An element that is neither a node nor a pin is never linked.
    if (!pin || (pin->Connected && pin->Connected != a))
        return;
    a->Links[a->LinkCount++] = pin;
    pin->Connected = a;
}

void TOKnoten::Unlink(TOBauteil* element)
{
    if (!element || !HasLink(element))
        return;
    auto used = Links.begin() + LinkCount;
    // remove packs the remaining links forward and fill clears the tail. NodeConnect admits no
    // duplicates, so exactly one entry is removed, matching the single decrement.
    std::fill(std::remove(Links.begin(), used, element), Links.end(), nullptr);
    --LinkCount;
}

void TOKnoten::Done()
{
    // Links[0] is taken each turn because Unlink repacks the array; LinkCount drops by one per
    // turn, so the loop ends.
    while (LinkCount > 0) {
        TOBauteil* link = Links[0];
        Unlink(link);
        // A pin forgets the node and drops its automatic name; a node lets go of us.
        link->Unlink(this);
    }
    TOBauteil::Done();
}

void TOKnoten::Edit()
{
    if (TDialogOpener* opener = DialogOpener())
        opener->EditElement(*this);
}

void TOKnoten::SetSignalName(const std::string& name)
{
    TOBauteil::SetSignalName(name);
    // The walk ends at elements that carry the name already, so cycles end.
    for (int i = 0; i < LinkCount; ++i)
        if (Links[i]->Name != Name)
            Links[i]->SetSignalName(Name);
}

void TOKnoten::GenMain() { PageMain = static_cast<uint32_t>(CurPage); }

void TOKnoten::SetValue(uint8_t value)
{
    // The value spreads only on a change, which ends cycles; outputs are skipped because they
    // drive the net. The redraw below happens on every call.
    if (value != Value) {
        Value = value;
        for (int i = 0; i < LinkCount; ++i)
            if (Links[i]->Typ != otOutput)
                Links[i]->SetValue(value);
    }
    int offsetX = 0, offsetY = 0;
    if (Page >= 0)
        if (TSheetHost* host = SheetHost())
            if (TCanvas* canvas = host->PageCanvas(Page, offsetX, offsetY))
                Draw(*canvas, offsetX, offsetY);
}

// ---- drawing ---------------------------------------------------------------

void TOKnoten::CentreBetweenPins()
{
    // Acts only on a node between exactly two wire pins: a horizontal pair moves X, a vertical
    // pair moves Y. For example, pins at x 20 and 70 give X = (20 + 25 + 5) / 10 * 10 + 5 = 55.
    if (LinkCount != 2 || !IsWirePin(Links[0]) || !IsWirePin(Links[1]))
        return;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Links[0]->AbsolutePos(x0, y0);
    Links[1]->AbsolutePos(x1, y1);
    if (y0 == y1)
        X = MiddleCorner(x0, x1);
    else if (x0 == x1)
        Y = MiddleCorner(y0, y1);
}

void TOKnoten::Draw(TCanvas& c, int x, int y)
{
    CentreBetweenPins();
    DrawX = x;
    DrawY = y;
    AbsolutePos(DrawX, DrawY);

    TColor netColor = IsBitName(Name) ? ColorSettings.LineBitColor : ColorSettings.LineByteColor;
    const TColor ownColor = Value ? ColorSettings.ObjectSelectedBorderColor : netColor;
    c.SetClearBrush();
    // A hollow square marks a corner or end of the wire; a junction of three or more links gets
    // the filled dot drawn below instead.
    if (EnvSettings.Nodes && LinkCount < 3) {
        c.SetPen(ownColor);
        c.Rectangle(DrawX, DrawY, DrawX + NodeSize, DrawY + NodeSize);
    }
    if (EnvSettings.ShowNetNames)
        TextOutText(c, Centre - c.TextWidth(Name) / 2, -15, Name);
    // A node with a single link is a dangling wire end and gets a highlighted frame.
    if (LinkCount == 1) {
        c.SetPen(DanglingFrameColor);
        c.SetClearBrush();
        c.Rectangle(DrawX, DrawY, DrawX + NodeSize, DrawY + NodeSize);
    }
    for (int i = 0; i < LinkCount; ++i)
        DrawSegment(c, *Links[i], netColor, x, y);
    if (LinkCount > 2) {
        c.SetPen(ownColor);
        c.SetBrush(ownColor);
        c.Ellipse(DrawX + 2, DrawY + 2, DrawX + NodeSize - 2, DrawY + NodeSize - 2);
    }
}

void TOKnoten::Place(TCanvas& canvas, int x, int y)
{
    CentreBetweenPins();
    TOBauteil::Place(canvas, x, y);
}

void TOKnoten::DrawSegment(TCanvas& c, const TOBauteil& link, TColor netColor, int x, int y)
{
    int endX = 0, endY = 0;
    SegmentEnd(link, x, y, endX, endY);
    const int centreX = DrawX + Centre;
    const int centreY = DrawY + Centre;
    const TColor color = Value || link.Value ? ColorSettings.ObjectSelectedBorderColor : netColor;
    // With this setting on, a segment that is neither horizontal nor vertical is drawn as an arrow
    // instead of a line.
    if (EnvSettings.Verbindungen && endX != centreX && endY != centreY) {
        DrawArrow(c, endX, endY, color);
        return;
    }
    c.MoveTo(centreX, centreY);
    if (EnvSettings.Style3D) {
        WireLineTo(c, endX, endY);
    } else {
        c.SetPen(color);
        c.LineTo(endX, endY);
    }
}

// A slanted segment is drawn as a short stub with an arrow head pointing
// toward its far end, labelled with the net name.
void TOKnoten::DrawArrow(TCanvas& c, int endX, int endY, TColor color)
{
    const int centreX = DrawX + Centre;
    const int centreY = DrawY + Centre;
    const int dx = endX - centreX;
    const int dy = endY - centreY;
    // dx is never zero here, because slanted segments differ in x. atan covers only -90 to 90
    // degrees, so side flips leftward arrows; for example, dx -30 and dy 0 give a tip 30 pixels
    // left of the centre.
    const double angle = std::atan(static_cast<double>(dy) / dx);
    const double side = dx < 0 ? -1.0 : 1.0;
    const double headSpread = 15.0 * std::numbers::pi / 180.0;
    auto along = [&](double a, double radius, int& px, int& py) {
        px = centreX + static_cast<int>(std::lround(side * radius * std::cos(a)));
        py = centreY + static_cast<int>(std::lround(side * radius * std::sin(a)));
    };
    int tipX = 0, tipY = 0, leftX = 0, leftY = 0, rightX = 0, rightY = 0;
    along(angle, 30, tipX, tipY);
    along(angle + headSpread, 20, leftX, leftY);
    along(angle - headSpread, 20, rightX, rightY);

    const bool style3D = EnvSettings.Style3D;
    c.SetPen(style3D ? clSilver : color);
    c.MoveTo(centreX, centreY);
    c.LineTo(tipX, tipY);
    // The head is filled with a fan of lines from the tip to its base.
    const int steps = std::max(std::abs(rightX - leftX), std::abs(rightY - leftY));
    for (int i = 0; i <= steps; ++i) {
        c.MoveTo(tipX, tipY);
        c.LineTo(leftX + (rightX - leftX) * i / std::max(steps, 1), leftY + (rightY - leftY) * i / std::max(steps, 1));
    }
    c.SetPen(style3D ? clWhite : color);
    c.MoveTo(tipX, tipY);
    c.LineTo(leftX, leftY);
    c.LineTo(rightX, rightY);
    c.LineTo(tipX, tipY);

    // The label moves 16 pixels left or up when the arrow points that way, so it stays clear of
    // the head.
    const int shiftX = dx < 0 ? -16 : 0;
    const int shiftY = dy < 0 ? -16 : 0;
    TextOutText(c, tipX - DrawX + shiftX, tipY - DrawY + shiftY, Name);
}
