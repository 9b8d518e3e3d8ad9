#pragma once
// Wire edits of one page made as a user makes them: mouse events and keys on
// the page's sheet window, which shows the whole sheet. The targets are
// picked at random among those the window's own hit test finds.

#include <QPoint>
#include <QPointer>

#include <cstdint>

#include <random>
#include <string>

class TOAnschluss;
class TOBauteil;
class TWorkWin;

enum TWireEdit {
    weEndOnSegment,   // a new wire ends on the straight wire between two nodes or a node and a pin
    weEndOnJunction,  // ... on a node joining wires (also a full one)
    weEndOnWiredPin,  // ... on a pin that has a wire already
    weDeleteJunction, // Shift+click on a node, then the Delete key
    weMoveNode,       // Ctrl+drag of a node
    WireEditCount,
};

class TWireGestures {
public:
    explicit TWireGestures(int page);
    ~TWireGestures();
    TWireGestures(const TWireGestures&) = delete;
    TWireGestures& operator=(const TWireGestures&) = delete;

    // Draws the page as the window shows it before any gesture (drawing puts
    // a node between two pins halfway).
    void Show();
    // Makes the edit with targets picked by random. Result: what was done,
    // in words; empty when the page offers no target for it.
    std::string Perform(TWireEdit edit, std::mt19937& random);

private:
    // The sheet point the window sees for p: events travel in whole pixels.
    QPoint Seen(QPoint p) const;
    // The element the window's hit test finds at p (as seen).
    TOBauteil* HitAt(QPoint p);
    // Where a wire to end may start: an open pin or another node with a free
    // slot, where neither net mixes kinds (a random plan's wiring may mix
    // them; the editor never does).
    TOBauteil* PickStart(std::mt19937& random, const TOBauteil& end);
    // In the route style of the setting, or one Shift while drawing picks;
    // onto is an element of the net the wire ends on (nil: open sheet). A
    // wire the editor refuses must leave the plan as it was.
    std::string DrawWire(std::mt19937& random, TOBauteil& start, const TOBauteil* onto, QPoint end,
                         const std::string& what);
    std::string EndOnSegment(std::mt19937& random);
    std::string EndOnJunction(std::mt19937& random);
    std::string EndOnWiredPin(std::mt19937& random);
    std::string DeleteJunction(std::mt19937& random);
    std::string MoveNode(std::mt19937& random);

    int page_;
    QPointer<TWorkWin> window_;
    uint8_t routeStyle_; // the setting, given back at the end
};

// Where a click grabs the element: a pin's middle, a node's centre.
QPoint GrabPoint(const TOBauteil& element);

// GrabPoint after the window drew its page anew: drawing lays the blocks
// out, so their pins move.
QPoint DrawnGrabPoint(TWorkWin& window, const TOBauteil& element);
// A wire drawn by a drag from one grab point to the other, the window's
// events handled.
void DrawWireOnSheet(TWorkWin& window, QPoint from, QPoint to);

// A new block of the type on the first page, laid out.
TOBauteil* PlaceOnFirstPage(int type, int x, int y);
// The block's first shown pin of the type (otInput, otOutput) and kind.
TOAnschluss* FirstPin(const TOBauteil& block, uint8_t type, bool bit = true);

// One line per element of the page: the plan an edit failed on.
std::string DescribePage(int page);
