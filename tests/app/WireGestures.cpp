/*
 * Drives random wire edits through a real TWorkWin. Each Perform gathers the page's candidate
 * targets and keeps only those the window's own hit test returns at their grab point. It then
 * picks one with the given generator and sends the mouse and key events a user would. DrawWire
 * checks a join it expects to be refused by comparing SaveComparable snapshots taken before and
 * after the gesture. The window shows the whole sheet, and the route style setting, which Shift
 * presses while drawing change, is restored on destruction. The free helpers place blocks, find
 * pins and grab points, and describe a page for failure messages.
 */
#include "WireGestures.h"

#include "SheetTestSupport.h"

#include "app/sheet/SheetEdit.h"
#include "app/sheet/WireJoin.h"
#include "app/sheet/WorkWin.h"
#include "blocks/logic/OKnoten.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/Settings.h"
#include "model/WireNames.h"
#include "support/RandomPlan.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

QPoint GrabPoint(const TOBauteil& element)
{
    int x = 0, y = 0;
    element.AbsolutePos(x, y);
    // Nodes are grabbed 5 in and 5 down, everything else 10 in and 5 down: a pin at (200, 40) is
    // grabbed at (210, 45).
    return element.Typ == otKnoten ? QPoint(x + 5, y + 5) : QPoint(x + 10, y + 5);
}

QPoint DrawnGrabPoint(TWorkWin& window, const TOBauteil& element)
{
    // repaint draws synchronously, so the layout it triggers has moved the pins before their
    // position is read.
    window.repaint();
    QApplication::processEvents();
    return GrabPoint(element);
}

void DrawWireOnSheet(TWorkWin& window, QPoint from, QPoint to)
{
    DragOnSheet(window, from, to);
    QApplication::processEvents();
}

TOBauteil* PlaceOnFirstPage(int type, int x, int y)
{
    TOBauteil* block = CreateObjectByType(type, x, y);
    block->Page = 0;
    // Page is set before Layout.
    block->Layout();
    return block;
}

TOAnschluss* FirstPin(const TOBauteil& block, uint8_t type, bool bit)
{
    // The first matching child in sibling order wins, and the result is nullptr when no shown pin
    // has that type and kind.
    for (TOBauteil* child = block.FirstChild; child; child = child->NextSibling)
        if (auto* pin = dynamic_cast<TOAnschluss*>(child))
            if (pin->Typ == type && pin->Visible && pin->IsBit() == bit)
                return pin;
    return nullptr;
}

namespace {

std::string Word(const TOBauteil& element)
{
    std::ostringstream out;
    const QPoint at = GrabPoint(element);
    // Anything that is not a node is called a pin here.
    out << (element.Typ == otKnoten ? "node" : "pin") << " #" << element.Number << " '" << element.Name << "' at "
        << at.x() << ',' << at.y();
    return out.str();
}

template <typename T>
T* Pick(std::mt19937& random, const std::vector<T*>& from)
{
    // Empty lists return early, because size() - 1 would wrap around to the largest size_t.
    if (from.empty())
        return nullptr;
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
}

std::vector<TOKnoten*> NodesOnPage(int page)
{
    std::vector<TOKnoten*> nodes;
    for (const auto& element : ObjList)
        if (TOKnoten* node = AsNode(element.get()); node && node->Page == page)
            nodes.push_back(node);
    return nodes;
}

std::vector<TOAnschluss*> PinsOnPage(int page)
{
    std::vector<TOAnschluss*> pins;
    for (const auto& element : ObjList)
        if (element->Page == page)
            for (TOBauteil* child = element->FirstChild; child; child = child->NextSibling)
                if (auto* pin = dynamic_cast<TOAnschluss*>(child); pin && pin->Visible && IsWirePin(pin))
                    pins.push_back(pin);
    return pins;
}

// What a net brings to a wire that joins it to another: the name a block
// fixes on it, the kind of its pins or, without pins, of its name, and
// whether its pins are of both kinds (a random plan's wiring may give it).
struct TNet {
    // The last pin without Changeable set that the walk visits.
    const TOAnschluss* Fixed = nullptr;
    bool Bit = false;
    bool Mixed = false;
};

TNet NetOf(const TOBauteil* element)
{
    TNet net;
    bool kindKnown = false;
    VisitNet(*element, [&](const TOBauteil& e) {
        if (const auto* pin = dynamic_cast<const TOAnschluss*>(&e)) {
            if (!pin->Changeable)
                net.Fixed = pin;
            // Mixed is set once any pin's kind differs from the kind of the pin visited before it.
            // Bit ends as the last pin's kind: a bit pin then a word pin gives Mixed true and Bit
            // false.
            net.Mixed = net.Mixed || (kindKnown && net.Bit != pin->IsBit());
            net.Bit = pin->IsBit();
            kindKnown = true;
        }
    });
    // A net with no pins takes its kind from its name.
    if (!kindKnown)
        net.Bit = IsBitName(element->Name);
    return net;
}

// A wire the user can draw onto a plan the editor made: the editor joins
// no nets of two kinds.
bool CanJoin(const TOBauteil& start, const TOBauteil& end) { return !NetOf(&start).Mixed && !NetOf(&end).Mixed; }

// The editor refuses a wire whose joined net would have two kinds, or two
// names blocks fix.
bool JoinRefused(const TOBauteil& start, const TOBauteil& end)
{
    const TNet from = NetOf(&start), to = NetOf(&end);
    // The kinds must match even when nothing is fixed. Two fixed names refuse the wire only when
    // they differ: fixed "A" and fixed "A" may join.
    return from.Bit != to.Bit || (from.Fixed && to.Fixed && from.Fixed->Name != to.Fixed->Name);
}

// A straight piece of wire: Node is the node it is listed from, and From and To are its end
// points.
struct TSegment {
    TOKnoten* Node;
    QPoint From, To;
};

// The straight wires of the page: between linked nodes on a row or a
// column, and between a node and a pin on its row.
std::vector<TSegment> Segments(int page)
{
    std::vector<TSegment> segments;
    for (TOKnoten* node : NodesOnPage(page)) {
        const QPoint from = GrabPoint(*node);
        for (int i = 0; i < node->LinkCount; ++i) {
            const TOBauteil& link = *node->Links[i];
            QPoint to = GrabPoint(link);
            if (link.Typ != otKnoten) {
                int x = 0, y = 0;
                link.AbsolutePos(x, y);
                // A pin end stops at the pin's edge rather than its grab point: x + 1 for a left
                // pin, x + 19 for others. A left pin at (300, 40) gives (301, 45).
                to = {x + (link.Flag == psLeft ? 1 : 19), y + 5};
            }
            // Only straight pieces are kept: same row, or same column between two nodes. Links
            // that would need a bend are skipped.
            if (to.y() == from.y() || (link.Typ == otKnoten && to.x() == from.x()))
                segments.push_back({node, from, to});
        }
    }
    return segments;
}

} // namespace

TWireGestures::TWireGestures(int page) : page_(page), routeStyle_(EnvSettings.DragDir)
{
    window_ = new TWorkWin(page);
    window_->resize(900, 900);
    window_->show();
    QApplication::processEvents();
    // One fifth: the whole sheet in the window, no scrolling.
    window_->SheetSetZoom(TWorkWin::MaxZoom);
}

TWireGestures::~TWireGestures()
{
    // The QPointer is null when the window has already gone, which makes the delete harmless. The
    // route style is restored afterwards.
    delete window_.data();
    EnvSettings.DragDir = routeStyle_;
}

void TWireGestures::Show()
{
    window_->Redraw();
    window_->PageImage();
}

QPoint TWireGestures::Seen(QPoint p) const
{
    const QPoint offset = window_->ScrollOffset();
    // The point is taken to pixels and back, so the result is the sheet point an event at that
    // pixel reports; the scroll offset is removed first and added back after.
    return window_->SheetDPtoLP(window_->SheetLPtoDP(p - offset)) + offset;
}

TOBauteil* TWireGestures::HitAt(QPoint p)
{
    // The page image is drawn first, so the hit test runs on the laid-out page.
    window_->PageImage();
    const QPoint seen = Seen(p) - window_->ScrollOffset();
    // The hit test is given the seen point without the scroll offset.
    return FindElementAt(seen.x(), seen.y(), page_);
}

TOBauteil* TWireGestures::PickStart(std::mt19937& random, const TOBauteil& end)
{
    std::vector<TOBauteil*> starts;
    // Pins must be free and nodes must have a free slot and differ from end. Both must be the hit
    // test's answer at their grab point and joinable with end; Pick then chooses uniformly over
    // pins and nodes together.
    for (TOAnschluss* pin : PinsOnPage(page_))
        if (!pin->Connected && HitAt(GrabPoint(*pin)) == pin && CanJoin(*pin, end))
            starts.push_back(pin);
    for (TOKnoten* node : NodesOnPage(page_))
        if (NodeHasFreeSlot(node) && node != &end && HitAt(GrabPoint(*node)) == node && CanJoin(*node, end))
            starts.push_back(node);
    return Pick(random, starts);
}

std::string TWireGestures::DrawWire(std::mt19937& random, TOBauteil& start, const TOBauteil* onto, QPoint end,
                                    const std::string& what)
{
    const bool refused = onto && JoinRefused(start, *onto);
    // The snapshot and the page text are taken only when a refusal is expected, since only then
    // are they compared.
    const std::vector<uint8_t> before = refused ? SaveComparable() : std::vector<uint8_t>{};
    const std::string plan = refused ? DescribePage(page_) : std::string{};
    const QPoint from = GrabPoint(start);
    SendSheetMouse(*window_, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendSheetMouse(*window_, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    // Shift while drawing takes the next route style.
    for (int shifts = static_cast<int>(random() % RouteStyleCount); shifts > 0; --shifts)
        QTest::keyPress(window_.data(), Qt::Key_Shift, Qt::ShiftModifier);
    SendSheetMouse(*window_, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    // DragDir is read after the release, so the text names the style the Shift presses left in
    // effect.
    const std::string done =
        "wire in route style " + std::to_string(EnvSettings.DragDir) + " from " + Word(start) + " to " + what;
    // ADD_FAILURE does not stop the test, so the random run continues after reporting the page as
    // it was.
    if (refused && SaveComparable() != before)
        ADD_FAILURE() << done << ": a join of two kinds or two fixed names was not refused\n" << plan;
    return done;
}

std::string TWireGestures::EndOnSegment(std::mt19937& random)
{
    std::vector<std::pair<TOKnoten*, QPoint>> points;
    for (const auto& [node, a, b] : Segments(page_)) {
        // The grid points strictly between the ends where no element lies.
        const bool row = a.y() == b.y();
        const int lo = std::min(row ? a.x() : a.y(), row ? b.x() : b.y());
        const int hi = std::max(row ? a.x() : a.y(), row ? b.x() : b.y());
        // The candidates are grid multiples of 10 strictly inside the ends: lo 45 and hi 80 give
        // 50, 60 and 70, and lo 40 gives 50 first.
        for (int v = (lo / 10 + 1) * 10; v < hi; v += 10) {
            const QPoint p = row ? QPoint(v, a.y()) : QPoint(a.x(), v);
            // Points where the hit test finds any element are left out.
            if (!HitAt(p))
                points.emplace_back(node, p);
        }
    }
    if (points.empty())
        return {};
    // One point is drawn from all segments together, so longer segments are picked more often.
    const auto [segment, end] = points[std::uniform_int_distribution<size_t>(0, points.size() - 1)(random)];
    // The wire the split cuts there: where wires cross, the row's; where
    // wires overlap, none (the new wire ends on open sheet).
    const TOKnoten* cut = WireNodeAt(page_, end.x(), end.y());
    // The start must be joinable with the wire that is actually cut, or with the segment's node
    // when nothing is cut. With cut null, DrawWire expects no refusal.
    TOBauteil* start = PickStart(random, cut ? *cut : *segment);
    if (!start)
        return {};
    return DrawWire(random, *start, cut, end,
                    "the wire at " + std::to_string(end.x()) + ',' + std::to_string(end.y()));
}

std::string TWireGestures::EndOnJunction(std::mt19937& random)
{
    std::vector<TOKnoten*> junctions, corners;
    for (TOKnoten* node : NodesOnPage(page_))
        if (HitAt(GrabPoint(*node)) == node)
            (node->LinkCount > 2 ? junctions : corners).push_back(node);
    // Corners are used when no junction exists and otherwise one time in four.
    TOKnoten* end = Pick(random, junctions.empty() || random() % 4 == 0 ? corners : junctions);
    TOBauteil* start = end ? PickStart(random, *end) : nullptr;
    if (!start)
        return {};
    return DrawWire(random, *start, end, GrabPoint(*end),
                    Word(*end) + " of " + std::to_string(end->LinkCount) + " links");
}

std::string TWireGestures::EndOnWiredPin(std::mt19937& random)
{
    std::vector<TOAnschluss*> wired;
    for (TOAnschluss* pin : PinsOnPage(page_))
        if (pin->Connected && HitAt(GrabPoint(*pin)) == pin)
            wired.push_back(pin);
    TOAnschluss* end = Pick(random, wired);
    TOBauteil* start = end ? PickStart(random, *end) : nullptr;
    if (!start)
        return {};
    return DrawWire(random, *start, end, GrabPoint(*end), Word(*end) + " with a wire");
}

std::string TWireGestures::DeleteJunction(std::mt19937& random)
{
    std::vector<TOKnoten*> junctions, others;
    for (TOKnoten* node : NodesOnPage(page_))
        if (HitAt(GrabPoint(*node)) == node)
            (node->LinkCount > 2 ? junctions : others).push_back(node);
    // Junctions are preferred, and any hit node serves when there are none.
    TOKnoten* node = Pick(random, junctions.empty() ? others : junctions);
    if (!node)
        return {};
    const std::string what = "delete " + Word(*node) + " of " + std::to_string(node->LinkCount) + " links";
    // The selection is cleared first, so the Shift click leaves only this node selected for the
    // Delete key.
    ClearAllSelected();
    const QPoint at = GrabPoint(*node);
    SendSheetMouse(*window_, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    SendSheetMouse(*window_, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    QTest::keyClick(window_.data(), Qt::Key_Delete);
    return what;
}

std::string TWireGestures::MoveNode(std::mt19937& random)
{
    std::vector<TOKnoten*> nodes;
    for (TOKnoten* node : NodesOnPage(page_))
        if (HitAt(GrabPoint(*node)) == node)
            nodes.push_back(node);
    TOKnoten* node = Pick(random, nodes);
    if (!node)
        return {};
    // Mostly near its place, now and then onto a row or column of its links.
    std::uniform_int_distribution<int> step(-8, 8);
    // Steps of -8 to 8 grid units move the node up to 80 sheet units along each axis.
    QPoint to = GrabPoint(*node) + QPoint(10 * step(random), 10 * step(random));
    // Half the time the target is put on the row or column of one of its links, picked at random.
    if (node->LinkCount > 0 && random() % 2 == 0) {
        const QPoint link = GrabPoint(*node->Links[random() % node->LinkCount]);
        to = random() % 2 == 0 ? QPoint(to.x(), link.y()) : QPoint(link.x(), to.y());
    }
    // The target is clamped to 20..3980 and then rounded down to the grid: 3995 becomes 3980 and
    // 57 becomes 50.
    to = QPoint(std::clamp(to.x(), 20, 3980) / 10 * 10, std::clamp(to.y(), 20, 3980) / 10 * 10);
    const std::string what = "move " + Word(*node) + " to " + std::to_string(to.x()) + ',' + std::to_string(to.y());
    // The drag is sent with Ctrl held, from the node's grab point to the target.
    DragOnSheet(*window_, GrabPoint(*node), to, Qt::ControlModifier);
    return what;
}

std::string TWireGestures::Perform(TWireEdit edit, std::mt19937& random)
{
    switch (edit) {
    case weEndOnSegment:
        return EndOnSegment(random);
    case weEndOnJunction:
        return EndOnJunction(random);
    case weEndOnWiredPin:
        return EndOnWiredPin(random);
    case weDeleteJunction:
        return DeleteJunction(random);
    case weMoveNode:
        return MoveNode(random);
    // WireEditCount and any other value do nothing and return an empty description.
    default:
        return {};
    }
}

std::string DescribePage(int page)
{
    std::ostringstream out;
    for (const auto& element : ObjList) {
        if (element->Page != page)
            continue;
        // Each line gives the type number, name, number and position. A node then lists each link
        // as "-> #n", and any other element lists its children as "[#n 'name']".
        out << int(element->Typ) << " '" << element->Name << "' #" << element->Number << " at " << element->X << ','
            << element->Y;
        if (const TOKnoten* node = AsNode(element.get()))
            for (int i = 0; i < node->LinkCount; ++i)
                out << " -> #" << node->Links[i]->Number;
        else
            for (TOBauteil* child = element->FirstChild; child; child = child->NextSibling)
                out << " [#" << child->Number << " '" << child->Name << "']";
        out << '\n';
    }
    return out.str();
}
