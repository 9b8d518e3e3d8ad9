/*
 * Edits the global element list ObjList for the sheet gestures. Selecting, moving and deleting
 * work on elements whose Value is nonzero and whose Page matches. A split searches the row or
 * column through a point for the nearest node centres and puts a new node in place of a link
 * between two of them, or on a row between a node and its linked pin. WireNodeAt runs the same
 * search without changing anything. A new wire gets its corner points from RouteCorners, and
 * FinishWire then makes the corner and end nodes and links them by start, target and style.
 */
#include "app/sheet/SheetEdit.h"

#include "app/sheet/WireJoin.h"

#include "blocks/logic/OKnoten.h"
#include "model/DFehler.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The highest position an element may take on the sheet.
constexpr int LastPosition = SheetSize - 10;
// The offset from a node's corner to its centre, and from a macro pin's top to its wire row.
constexpr int NodeCentre = 5;

bool OnPage(const TOBauteil& element, int page) { return element.Page == page; }

std::vector<TOBauteil*> SelectedOnPage(int page)
{
    std::vector<TOBauteil*> selected;
    for (const auto& element : ObjList)
        if (element->Value && OnPage(*element, page))
            selected.push_back(element.get());
    return selected;
}

bool InsideWorkingArea(int x, int y) { return x >= 0 && x <= LastPosition && y >= 0 && y <= LastPosition; }

TOKnoten* NewNode(TSheetPoint p) { return dynamic_cast<TOKnoten*>(CreateObjectByType(otKnoten, p.x, p.y)); }

// The point where a wire meets a pin, in sheet units.
TSheetPoint PinConnectionPoint(const TOBauteil& pin)
{
    int x = 0, y = 0;
    pin.AbsolutePos(x, y);
    // A left pin connects 1 unit in, any other pin 19 units in. A right-flagged pin at (100,200)
    // connects at (119,205).
    return {x + (pin.Flag == psLeft ? 1 : 19), y + NodeCentre};
}

TSheetPoint NodeCentreOf(const TOKnoten& node) { return {node.X + NodeCentre, node.Y + NodeCentre}; }

// One axis of a split: along reads the coordinate along the wire, across the other.
struct TAxis {
    // Member pointers let one search serve both rows (along x) and columns (along y).
    int TSheetPoint::*along;
    int TSheetPoint::*across;
};

// The nearest nodes of the page on the line through (x, y), before and after it.
void NearestNodes(int page, TSheetPoint at, TAxis axis, TOKnoten*& before, TOKnoten*& after)
{
    before = after = nullptr;
    for (const auto& element : ObjList) {
        auto* node = dynamic_cast<TOKnoten*>(element.get());
        if (!node || !OnPage(*node, page))
            continue;
        const TSheetPoint c = NodeCentreOf(*node);
        // Only an exact match across counts, so a node one unit off the line is ignored.
        if (c.*axis.across != at.*axis.across)
            continue;
        // The comparisons are strict, so a node centred exactly on the point is neither before nor
        // after it.
        if (c.*axis.along > at.*axis.along && (!after || c.*axis.along < NodeCentreOf(*after).*axis.along))
            after = node;
        if (c.*axis.along < at.*axis.along && (!before || c.*axis.along > NodeCentreOf(*before).*axis.along))
            before = node;
    }
}

// A node at the point, on the net of keep, linked in place of the link between keep and other.
TOKnoten* InsertNode(TSheetPoint at, TOKnoten* keep, TOBauteil* other)
{
    TOKnoten* split = NewNode(at);
    if (!split)
        return nullptr;
    // The new node takes keep's name, so the net keeps its name.
    split->Name = keep->Name;
    // The link is stored on both ends, so both are removed before the new node joins them.
    keep->Unlink(other);
    other->Unlink(keep);
    NodeConnect(split, other);
    NodeConnect(split, keep);
    return split;
}

// A pin linked to node whose connection point lies on the row of at, before
// it (at a smaller x) or after it.
TOBauteil* PinOnRow(const TOKnoten& node, TSheetPoint at, bool beforeAt)
{
    for (int i = 0; i < node.LinkCount; ++i) {
        TOBauteil* link = node.Links[i];
        if (!IsWirePin(link))
            continue;
        const TSheetPoint p = PinConnectionPoint(*link);
        if (p.y == at.y && (beforeAt ? p.x < at.x : p.x > at.x))
            return link;
    }
    return nullptr;
}

// Where a split puts its node: in place of the link between Keep and Other.
struct TSplitPlace {
    TOKnoten* Keep = nullptr;
    TOBauteil* Other = nullptr;
};

TSplitPlace BetweenNodes(TOKnoten* before, TOKnoten* after)
{
    // Only a link from after to before counts, and after becomes the node kept.
    if (before && after && after->HasLink(before))
        return {after, before};
    return {};
}

TSplitPlace HorizontalSplitPlace(int page, TSheetPoint at)
{
    TOKnoten *left, *right;
    NearestNodes(page, at, {&TSheetPoint::x, &TSheetPoint::y}, left, right);
    // Two linked nodes come first. Failing that, a pin left of the point linked to the right node,
    // then a pin right of the point linked to the left node.
    if (const TSplitPlace place = BetweenNodes(left, right); place.Keep)
        return place;
    if (right)
        if (TOBauteil* pin = PinOnRow(*right, at, true))
            return {right, pin};
    if (left)
        if (TOBauteil* pin = PinOnRow(*left, at, false))
            return {left, pin};
    return {};
}

TSplitPlace VerticalSplitPlace(int page, TSheetPoint at)
{
    TOKnoten *above, *below;
    NearestNodes(page, at, {&TSheetPoint::y, &TSheetPoint::x}, above, below);
    return BetweenNodes(above, below);
}

TOKnoten* Split(TSheetPoint at, const TSplitPlace& place)
{
    return place.Keep ? InsertNode(at, place.Keep, place.Other) : nullptr;
}

void Link(TOKnoten* node, TOBauteil* other)
{
    if (node && other)
        NodeConnect(node, other);
}

} // namespace

void SelectInRect(int page, int x1, int y1, int x2, int y2)
{
    // The corners may come in any order.
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    for (const auto& element : ObjList)
        if (OnPage(*element, page) && element->X >= left && element->X < right && element->Y >= top
            && element->Y < bottom)
            element->Value = 1;
}

bool MoveSelected(int page, int dx, int dy)
{
    const std::vector<TOBauteil*> selected = SelectedOnPage(page);
    // Every element is checked before any moves, so a refused move leaves all of them in place.
    for (const TOBauteil* element : selected) {
        if (!InsideWorkingArea(element->X + dx, element->Y + dy)) {
            ShowError(40, mkError);
            return false;
        }
    }
    for (TOBauteil* element : selected) {
        element->X += dx;
        element->Y += dy;
    }
    return true;
}

void DeleteSelectedOnPage(int page)
{
    // i stays put after a deletion, as the loop expects DeleteObject to take the element out of
    // ObjList.
    for (size_t i = 0; i < ObjList.size();) {
        TOBauteil* element = ObjList.at(i);
        if (element->Value && OnPage(*element, page))
            DeleteObject(element);
        else
            ++i;
    }
}

void MoveElementTo(TOBauteil& element, int x, int y)
{
    // SnapToGrid turns 124 into 120 and 125 into 130. A node placed there then moves to 115, so
    // its centre lies on 120.
    element.X = SnapToGrid(x);
    element.Y = SnapToGrid(y);
    if (element.Typ == otKnoten) {
        element.X -= NodeCentre;
        element.Y -= NodeCentre;
    } else if (element.Typ == otMacroEingang || element.Typ == otMacroAusgang) {
        element.Y -= NodeCentre;
    }
}

TOKnoten* SplitWireHorizontal(int page, int x, int y) { return Split({x, y}, HorizontalSplitPlace(page, {x, y})); }

TOKnoten* SplitWireVertical(int page, int x, int y) { return Split({x, y}, VerticalSplitPlace(page, {x, y})); }

TOKnoten* WireNodeAt(int page, int x, int y)
{
    const TSplitPlace row = HorizontalSplitPlace(page, {x, y});
    // The row search comes first. The column is tried only when the row finds no place.
    return row.Keep ? row.Keep : VerticalSplitPlace(page, {x, y}).Keep;
}

void RouteCorners(TWireRoute& r, int style, bool startsAtPin, bool endsAtPin)
{
    switch (style) {
    case rsAcrossFirst:
        r.C1 = r.C2 = {r.E.x, r.S.y};
        break;
    case rsDownFirst:
        r.C1 = r.C2 = {r.S.x, r.E.y};
        break;
    case rsOblique:
        r.C1 = r.S;
        r.C2 = r.E;
        if (startsAtPin)
            r.C1.x = r.E.x <= r.S.x ? r.S.x - 10 : r.S.x + 10;
        if (endsAtPin)
            r.C2.x = r.E.x > r.S.x ? r.E.x - 20 : r.E.x + 20;
        break;
    default: {
        // Half the distance is rounded toward the start onto the grid of 10. S.x = 0 with E.x = 35
        // gives 35 / 20 * 10 = 10, and E.x = -35 gives -10.
        const int middle = r.S.x + (r.E.x - r.S.x) / 20 * 10;
        r.C1 = {middle, r.S.y};
        r.C2 = {middle, r.E.y};
        break;
    }
    }
}

TOBauteil* TWireStart::Element() const { return Node ? static_cast<TOBauteil*>(Node) : Pin; }

bool WireCanEndOn(const TWireStart& start, const TOBauteil* target)
{
    if (!start.Element())
        return false;
    if (!target)
        return true;
    // A node target must differ from the pressed element and have a free slot. A pin target must
    // be an unconnected wire pin other than the start pin.
    if (const auto* node = dynamic_cast<const TOKnoten*>(target))
        return node != start.Pressed && NodeHasFreeSlot(node);
    const auto* pin = dynamic_cast<const TOAnschluss*>(target);
    return pin && IsWirePin(pin) && !pin->Connected && pin != start.Pin;
}

bool FinishWire(const TWireStart& start, const TWireRoute& route, int style, TOBauteil* target, TSheetPoint end)
{
    if (!WireCanEndOn(start, target))
        return false;
    TOBauteil* from = start.Element();
    const bool oblique = style == rsOblique;
    auto* endNode = target ? dynamic_cast<TOKnoten*>(target) : nullptr;
    TOBauteil* endPin = target && IsWirePin(target) ? target : nullptr;
    // The joined name is worked out before any new node exists.
    const std::string name = JoinedNetName(*from, target);

    // Either corner node may come back nil. Link skips nil ends, so a chain with a missing corner
    // is left short.
    TOKnoten* c1 = NewNode(route.C1);
    TOKnoten* c2 = NewNode(route.C2);
    // A wire to a pin runs from the start to c1, c2 and the pin, with no end node. c2 carries the
    // net name.
    if (endPin) {
        Link(c1, from);
        Link(c1, c2);
        Link(c2, endPin);
        if (c2)
            c2->SetSignalName(name);
        return true;
    }
    if (!endNode)
        endNode = NewNode(end);
    // Without an end node, the result tells whether any corner node was still added.
    if (!endNode)
        return c1 || c2;
    if (start.Pin) {
        Link(c1, start.Pin);
        // An oblique wire from a pin to open sheet goes from the pin to c1 and straight on to the
        // end node.
        if (oblique && !target) {
            Link(c1, endNode);
        } else {
            Link(c1, c2);
            Link(c2, endNode);
        }
    } else if (oblique) {
        // An oblique wire from a node runs straight from the start node to the end node.
        Link(start.Node, endNode);
    } else {
        Link(start.Node, c1);
        Link(c1, c2);
        Link(c2, endNode);
    }
    // The end node, new or hit, carries the joined name.
    endNode->SetSignalName(name);
    return true;
}
