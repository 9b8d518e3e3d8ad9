#pragma once
// The plan changes behind the sheet window's gestures, in sheet units and
// free of any window: selecting, moving, splitting wires and laying new ones.

#include <cstdint>

class TOBauteil;
class TOKnoten;

struct TSheetPoint {
    int x = 0;
    int y = 0;
    bool operator==(const TSheetPoint&) const = default;
};

// A coordinate on the grid of 10: ((v + 5) div 10) x 10.
constexpr int SnapToGrid(int v) { return (v + 5) / 10 * 10; }

// Selects the elements of the page whose position lies in the rectangle,
// left and top edges included, right and bottom edges excluded.
void SelectInRect(int page, int x1, int y1, int x2, int y2);
// Moves the selected elements of the page when every one stays inside
// 0..3990; else nothing moves and message 40 is shown. Result: moved.
bool MoveSelected(int page, int dx, int dy);
// Deletes the selected elements of the page.
void DeleteSelectedOnPage(int page);
// Puts one element with its outline corner at (x, y), rounded to the grid;
// nodes and macro pins keep their centre line on the grid.
void MoveElementTo(TOBauteil& element, int x, int y);

// A new node on the wire at (x, y): between two linked nodes on that row, or
// between a node and the pin it is linked to on that row. nil when there is
// no such wire.
TOKnoten* SplitWireHorizontal(int page, int x, int y);
// The same on a column, between linked nodes only.
TOKnoten* SplitWireVertical(int page, int x, int y);
// A node of the wire a split at (x, y) would cut, as the splits look for it;
// nil when there is none.
TOKnoten* WireNodeAt(int page, int x, int y);

// The four route styles of a new wire.
enum TRouteStyle : uint8_t {
    rsMiddle = 0,   // across, down half way, across
    rsAcrossFirst = 1,
    rsDownFirst = 2,
    rsOblique = 3,
};
constexpr int RouteStyleCount = 4;

// A wire being drawn: start, two corners, end.
struct TWireRoute {
    TSheetPoint S, C1, C2, E;
};

// The corners for the route style; the oblique style keeps a short straight
// stub at a pin on either end.
void RouteCorners(TWireRoute& route, int style, bool startsAtPin, bool endsAtPin);

// Where a wire starts: a node with a free slot or an open pin.
struct TWireStart {
    TOKnoten* Node = nullptr;
    TOBauteil* Pin = nullptr;
    TOBauteil* Pressed = nullptr; // the element hit at mouse down
    TOBauteil* Element() const;
};

// Whether a wire from start may end on target (nil: open sheet): a node
// other than the pressed one with a free slot, or an open pin other than
// the start.
bool WireCanEndOn(const TWireStart& start, const TOBauteil* target);

// Lays the wire from start to target (a node, a pin, or nil for open sheet,
// where a new end node is made at end). Result: the plan changed.
bool FinishWire(const TWireStart& start, const TWireRoute& route, int style, TOBauteil* target,
                TSheetPoint end);
