// The sheet window's mouse gestures, one row each: the plan before, the
// gesture as mouse events at sheet points, the plan after.

#include "SheetTestSupport.h"

#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// Returns the index-th child of block whose Typ equals type, counting only children of that type:
// index 1 gives the second such child. Null when there are fewer, or when the match is not a
// TOAnschluss.
TOAnschluss* PinOf(const TOBauteil& block, uint8_t type, int index = 0)
{
    // index is only counted down on matching children, so other child types never use up the
    // count.
    for (TOBauteil* child = block.FirstChild; child; child = child->NextSibling)
        if (child->Typ == type && index-- == 0)
            return dynamic_cast<TOAnschluss*>(child);
    return nullptr;
}

// The middle of a pin, where a click grabs it.
QPoint Middle(const TOBauteil& pin)
{
    // AbsolutePos fills x and y with the pin's sheet position; the grab point is 10 right and 5
    // down from it.
    int x = 0, y = 0;
    pin.AbsolutePos(x, y);
    return {x + 10, y + 5};
}

// Declared ahead so the case rows can take the fixture by reference.
class GestureTest;

// One table row: Name becomes the test's suffix, Setup builds the plan, Gesture sends the mouse
// and key events, Expect checks the plan, each handed the running fixture.
struct TGestureCase {
    const char* Name;
    std::function<void(GestureTest&)> Setup;
    std::function<void(GestureTest&)> Gesture;
    std::function<void(GestureTest&)> Expect;
};

// Parameterised over the case table; its members are public so the row lambdas can reach the
// blocks, nodes and points they set up.
class GestureTest : public TSheetTest, public ::testing::WithParamInterface<TGestureCase> {
public:
    TOBauteil* a = nullptr;
    TOBauteil* b = nullptr;
    TOBauteil* c = nullptr;
    TOKnoten* n1 = nullptr;
    TOKnoten* n2 = nullptr;
    // s is the wire's start at a pin and e its end, both in sheet points.
    QPoint s, e;

    // From the output pin of gate a at (100, 100) to empty sheet, in a route style.
    void SetupWireToEmptySheet(int style)
    {
        // DragDir picks the route style the next wire takes.
        EnvSettings.DragDir = static_cast<uint8_t>(style);
        a = AddGate(100, 100);
        s = WirePoint(*PinOf(*a, otOutput));
        // The end lies 100 right and 60 down, so every route style puts its corners on distinct
        // points.
        e = s + QPoint(100, 60);
    }
    // Pressed in the output pin's middle and released at e.
    void DrawWireFromOutput() { Drag(Middle(*PinOf(*a, otOutput)), e); }

    // Three new nodes after the gate: two corners and the end.
    void ExpectCornersAt(QPoint c1, QPoint c2)
    {
        // The checks expect the two corners first, in order, then the end at e; the output pin
        // connects to the first corner and wiring is over.
        const std::vector<TOKnoten*> nodes = Nodes();
        ASSERT_EQ(nodes.size(), 3u);
        EXPECT_EQ(Centre(*nodes[0]), c1);
        EXPECT_EQ(Centre(*nodes[1]), c2);
        EXPECT_EQ(Centre(*nodes[2]), e);
        EXPECT_EQ(PinOf(*a, otOutput)->Connected, nodes[0]);
        EXPECT_FALSE(Window().Wiring());
    }
    void ExpectChainOfCorners()
    {
        // The corners and the end form a chain: first linked to second, second to third, and the
        // end has its single link only.
        const std::vector<TOKnoten*> nodes = Nodes();
        ASSERT_EQ(nodes.size(), 3u);
        EXPECT_TRUE(nodes[0]->HasLink(nodes[1]));
        EXPECT_TRUE(nodes[1]->HasLink(nodes[2]));
        EXPECT_EQ(nodes[2]->LinkCount, 1);
    }
};

TEST_P(GestureTest, LeavesThePlanAsExpected)
{
    // Window() is called before the row's Setup runs.
    Window();
    GetParam().Setup(*this);
    RepaintAllSheets(); // as the refresh after every change does
    GetParam().Gesture(*this);
    GetParam().Expect(*this);
}

const TGestureCase gestureCases[] = {
    {"PlaceInsertsTheChosenTypeOnTheGridAndKeepsIt",
     [](GestureTest&) { InsertType = otGatter; },
     [](GestureTest& t) {
         // After the move, the first click places a gate; the second places another, so the chosen
         // type stays set.
         t.Move({203, 207}, Qt::NoButton);
         t.Press({203, 207});
         t.Release({203, 207});
         t.Press({403, 207});
         t.Release({403, 207});
     },
     [](GestureTest&) {
         ASSERT_EQ(ObjList.size(), 2u);
         EXPECT_EQ(ObjList.at(0)->Typ, otGatter);
         // Clicked at (203, 207) and (403, 207), the gates stand at (200, 210) and (400, 210).
         EXPECT_EQ(QPoint(ObjList.at(0)->X, ObjList.at(0)->Y), QPoint(200, 210));
         EXPECT_EQ(QPoint(ObjList.at(1)->X, ObjList.at(1)->Y), QPoint(400, 210));
         EXPECT_EQ(InsertType, otGatter);
         EXPECT_EQ(ProjectUnchanged, 0);
     }},
    {"ShiftClickTogglesTheSelection",
     [](GestureTest& t) { t.a = t.AddGate(100, 100); },
     [](GestureTest& t) {
         // (125, 110) lies inside the gate at (100, 100); Shift-click sets its Value, the
         // selection flag checked here, from 0 to 1 without moving it.
         t.Press({125, 110}, Qt::LeftButton, Qt::ShiftModifier);
         t.Release({125, 110}, Qt::LeftButton, Qt::ShiftModifier);
     },
     [](GestureTest& t) {
         EXPECT_EQ(t.a->Value, 1);
         EXPECT_EQ(QPoint(t.a->X, t.a->Y), QPoint(100, 100));
     }},
    {"RubberBandSelectsWithTheRightAndBottomEdgesExcluded",
     [](GestureTest& t) {
         // The band from (90, 90) to (300, 300) meets the third gate only at its corner (300,
         // 300), so that gate stays unselected.
         t.a = t.AddGate(100, 100);
         t.b = t.AddGate(200, 200);
         t.c = t.AddGate(300, 300);
     },
     [](GestureTest& t) { t.Drag({90, 90}, {300, 300}); },
     [](GestureTest& t) {
         EXPECT_EQ(t.a->Value, 1);
         EXPECT_EQ(t.b->Value, 1);
         EXPECT_EQ(t.c->Value, 0);
         EXPECT_FALSE(t.Window().RubberBand());
     }},
    {"EmptyRubberBandClearsTheSelection",
     [](GestureTest& t) {
         t.a = t.AddGate(100, 100);
         t.a->Value = 1;
     },
     [](GestureTest& t) { t.Drag({500, 500}, {500, 500}); },
     [](GestureTest& t) { EXPECT_EQ(t.a->Value, 0); }},
    {"DragPutsABlockOntoTheGrid",
     [](GestureTest& t) { t.a = t.AddGate(100, 100); },
     [](GestureTest& t) { t.Drag({125, 115}, {254, 333}); },
     [](GestureTest& t) {
         // The pointer moves by (129, 218); the gate ends at (220, 310) on the grid.
         EXPECT_EQ(QPoint(t.a->X, t.a->Y), QPoint(220, 310));
         EXPECT_EQ(ProjectUnchanged, 0);
     }},
    {"NodeDroppedAt123_457LandsAt115_455",
     [](GestureTest& t) {
         t.n1 = t.AddNode(20, 20);
         t.n1->X = 13; // as an old file may leave it, off the grid
         t.n1->Y = 17;
     },
     [](GestureTest& t) { t.Drag({20, 20}, {130, 460}, Qt::ControlModifier); },
     [](GestureTest& t) { EXPECT_EQ(QPoint(t.n1->X, t.n1->Y), QPoint(115, 455)); }},
    {"SelectionMovedPastTheSheetEdgeIsRefusedWithMessage40",
     [](GestureTest& t) {
         // At the largest zoom the gate at x 3850 is near the right edge; moving the selection 200
         // right would push it past, so neither gate moves and error 40 is reported.
         t.Window().SheetSetZoom(TWorkWin::MaxZoom);
         t.a = t.AddGate(100, 100);
         t.b = t.AddGate(3850, 100);
         t.a->Value = t.b->Value = 1;
     },
     [](GestureTest& t) { t.Drag({125, 115}, {325, 115}); },
     [](GestureTest& t) {
         EXPECT_EQ(t.a->X, 100);
         EXPECT_EQ(t.b->X, 3850);
         EXPECT_TRUE(HasError(t.sink, 40));
     }},
    {"SelectionMovedInsideTheSheetMovesTogether",
     [](GestureTest& t) {
         t.a = t.AddGate(100, 100);
         t.b = t.AddGate(400, 100);
         t.a->Value = t.b->Value = 1;
     },
     [](GestureTest& t) { t.Drag({125, 115}, {225, 145}); },
     [](GestureTest& t) {
         // Both move by the pointer's (100, 30): (100, 100) to (200, 130) and (400, 100) to (500,
         // 130).
         EXPECT_EQ(QPoint(t.a->X, t.a->Y), QPoint(200, 130));
         EXPECT_EQ(QPoint(t.b->X, t.b->Y), QPoint(500, 130));
     }},
    {"WireInRouteStyle0RunsDownHalfWay",
     [](GestureTest& t) { t.SetupWireToEmptySheet(rsMiddle); },
     [](GestureTest& t) { t.DrawWireFromOutput(); },
     [](GestureTest& t) {
         // Corners halfway across, at the start's height and then at the end's.
         t.ExpectCornersAt({t.s.x() + 50, t.s.y()}, {t.s.x() + 50, t.e.y()});
         t.ExpectChainOfCorners();
     }},
    {"WireInRouteStyle1GoesAcrossFirstWithTwoCornerNodesOnOnePoint",
     [](GestureTest& t) { t.SetupWireToEmptySheet(rsAcrossFirst); },
     [](GestureTest& t) { t.DrawWireFromOutput(); },
     [](GestureTest& t) {
         // Across first: both corner nodes sit at (e.x, s.y).
         t.ExpectCornersAt({t.e.x(), t.s.y()}, {t.e.x(), t.s.y()});
         t.ExpectChainOfCorners();
     }},
    {"WireInRouteStyle2GoesDownFirst",
     [](GestureTest& t) { t.SetupWireToEmptySheet(rsDownFirst); },
     [](GestureTest& t) { t.DrawWireFromOutput(); },
     [](GestureTest& t) {
         // Down first: both corner nodes sit at (s.x, e.y).
         t.ExpectCornersAt({t.s.x(), t.e.y()}, {t.s.x(), t.e.y()});
         t.ExpectChainOfCorners();
     }},
    {"WireInRouteStyle3RunsObliqueFromAStubAtThePin",
     [](GestureTest& t) { t.SetupWireToEmptySheet(rsOblique); },
     [](GestureTest& t) { t.DrawWireFromOutput(); },
     [](GestureTest& t) {
         // Oblique: a stub 10 right of the pin, linked straight to the end; the second corner sits
         // on the end with no links.
         t.ExpectCornersAt({t.s.x() + 10, t.s.y()}, t.e);
         const std::vector<TOKnoten*> nodes = t.Nodes();
         ASSERT_EQ(nodes.size(), 3u);
         EXPECT_TRUE(nodes[0]->HasLink(nodes[2]));
         EXPECT_EQ(nodes[1]->LinkCount, 0);
     }},
    {"WireFromANodeEndsOnAnotherNodeWhichTakesTheNetName",
     [](GestureTest& t) {
         t.n1 = t.AddNode(200, 300);
         t.n1->Name = "FLAGS.1";
         t.n2 = t.AddNode(400, 500);
     },
     [](GestureTest& t) { t.Drag(t.Centre(*t.n1), t.Centre(*t.n2)); },
     [](GestureTest& t) {
         const std::vector<TOKnoten*> nodes = t.Nodes();
         ASSERT_EQ(nodes.size(), 4u);
         // From n1 (200, 300) to n2 (400, 500) the corners lie halfway across, at x 300; n2 takes
         // n1's name FLAGS.1.
         EXPECT_EQ(t.Centre(*nodes[2]), QPoint(300, 300));
         EXPECT_EQ(t.Centre(*nodes[3]), QPoint(300, 500));
         EXPECT_TRUE(t.n1->HasLink(nodes[2]));
         EXPECT_TRUE(nodes[2]->HasLink(nodes[3]));
         EXPECT_TRUE(nodes[3]->HasLink(t.n2));
         EXPECT_EQ(t.n2->Name, "FLAGS.1");
     }},
    {"WireEndsOnAnOpenInputPin",
     [](GestureTest& t) {
         t.a = t.AddGate(100, 100);
         t.b = t.AddGate(300, 300);
     },
     [](GestureTest& t) { t.Drag(Middle(*PinOf(*t.a, otOutput)), Middle(*PinOf(*t.b, otInput))); },
     [](GestureTest& t) {
         const std::vector<TOKnoten*> nodes = t.Nodes();
         // Only two nodes, the start at a's output and the end on b's input, with no corners
         // between.
         ASSERT_EQ(nodes.size(), 2u);
         EXPECT_EQ(PinOf(*t.a, otOutput)->Connected, nodes[0]);
         EXPECT_TRUE(nodes[0]->HasLink(nodes[1]));
         EXPECT_EQ(PinOf(*t.b, otInput)->Connected, nodes[1]);
     }},
    {"WireDroppedBeyondTheSheetMakesNothing",
     [](GestureTest& t) { t.a = t.AddGate(100, 100); },
     [](GestureTest& t) { t.Drag(Middle(*PinOf(*t.a, otOutput)), {4100, 120}); },
     [](GestureTest& t) {
         // Dropped at x 4100, beyond the sheet: no node is made and the pin stays unconnected.
         EXPECT_TRUE(t.Nodes().empty());
         EXPECT_FALSE(t.Window().Wiring());
         EXPECT_EQ(PinOf(*t.a, otOutput)->Connected, nullptr);
     }},
    {"ClickOnAHorizontalWireSplitsIt",
     [](GestureTest& t) {
         t.n1 = t.AddNode(100, 300);
         t.n2 = t.AddNode(300, 300);
         NodeConnect(t.n1, t.n2);
     },
     [](GestureTest& t) { t.Drag({200, 300}, {200, 300}); },
     [](GestureTest& t) {
         // Clicking at (200, 300), on the wire between n1 and n2, inserts a node there linked to
         // both in place of their direct link.
         const std::vector<TOKnoten*> nodes = t.Nodes();
         ASSERT_EQ(nodes.size(), 3u);
         EXPECT_EQ(t.Centre(*nodes[2]), QPoint(200, 300));
         EXPECT_TRUE(nodes[2]->HasLink(t.n1));
         EXPECT_TRUE(nodes[2]->HasLink(t.n2));
         EXPECT_FALSE(t.n1->HasLink(t.n2));
         EXPECT_EQ(nodes[2]->LinkCount, 2);
     }},
    {"ClickOnAVerticalWireSplitsIt",
     [](GestureTest& t) {
         t.n1 = t.AddNode(300, 100);
         t.n2 = t.AddNode(300, 300);
         NodeConnect(t.n1, t.n2);
     },
     [](GestureTest& t) { t.Drag({300, 200}, {300, 200}); },
     [](GestureTest& t) {
         const std::vector<TOKnoten*> nodes = t.Nodes();
         ASSERT_EQ(nodes.size(), 3u);
         EXPECT_EQ(t.Centre(*nodes[2]), QPoint(300, 200));
         EXPECT_TRUE(nodes[2]->HasLink(t.n1));
         EXPECT_TRUE(nodes[2]->HasLink(t.n2));
     }},
    {"ClickOnTheWireBetweenAPinAndANodeSplitsIt",
     [](GestureTest& t) {
         t.a = t.AddGate(100, 100);
         t.s = GestureTest::WirePoint(*PinOf(*t.a, otOutput));
         t.n1 = t.AddNode(t.s.x() + 100, t.s.y());
         NodeConnect(t.n1, PinOf(*t.a, otOutput));
     },
     [](GestureTest& t) { t.Drag(t.s + QPoint(50, 0), t.s + QPoint(50, 0)); },
     [](GestureTest& t) {
         // The click 50 along the wire from the pin adds one node, which the pin now connects to
         // and which links to n1.
         const std::vector<TOKnoten*> nodes = t.Nodes();
         ASSERT_EQ(nodes.size(), 2u);
         EXPECT_EQ(t.Centre(*nodes[1]), t.s + QPoint(50, 0));
         EXPECT_EQ(PinOf(*t.a, otOutput)->Connected, nodes[1]);
         EXPECT_TRUE(nodes[1]->HasLink(t.n1));
     }},
    {"DraggingFromASplitPointDrawsANewWire",
     [](GestureTest& t) {
         EnvSettings.DragDir = rsMiddle;
         t.n1 = t.AddNode(100, 300);
         t.n2 = t.AddNode(300, 300);
         NodeConnect(t.n1, t.n2);
     },
     [](GestureTest& t) { t.Drag({200, 300}, {200, 500}); },
     [](GestureTest& t) {
         const std::vector<TOKnoten*> nodes = t.Nodes();
         ASSERT_EQ(nodes.size(), 6u); // the split, two corners, the end
         // The split node has three links: both halves of the old wire and the new one.
         EXPECT_EQ(nodes[2]->LinkCount, 3);
         EXPECT_EQ(t.Centre(*nodes[5]), QPoint(200, 500));
     }},
    {"RightReleaseOnAnElementOpensItsDialog",
     [](GestureTest& t) { t.a = t.AddGate(100, 100); },
     [](GestureTest& t) {
         // Right press and release on the gate opens its dialog; opener records which element was
         // edited.
         t.Press({125, 110}, Qt::RightButton);
         t.Release({125, 110}, Qt::RightButton);
     },
     [](GestureTest& t) { EXPECT_EQ(t.opener.Edited, std::vector<TOBauteil*>{t.a}); }},
    {"RightClickOnEmptySheetCentresItAndOpensNoDialog",
     [](GestureTest& t) {
         // With RechteMaus set, a right press on bare sheet at (900, 900) scrolls so that point is
         // centred, snapped to the grid; releasing over the gate at (975, 970) opens no dialog.
         EnvSettings.RechteMaus = true;
         t.a = t.AddGate(950, 950);
     },
     [](GestureTest& t) {
         t.Press({900, 900}, Qt::RightButton);
         t.Release({975, 970}, Qt::RightButton);
     },
     [](GestureTest& t) {
         EXPECT_TRUE(t.opener.Edited.empty());
         const QSize half = t.Window().viewport()->size() / 2;
         EXPECT_EQ(t.Window().ScrollOffset(), QPoint(SnapToGrid(900 - half.width()), SnapToGrid(900 - half.height())));
     }},
    {"ShiftCyclesTheRouteStyleWhileWiring",
     [](GestureTest& t) {
         // From style 3, one Shift press wraps to style 0 while the wire stays in progress.
         EnvSettings.DragDir = 3;
         t.a = t.AddGate(100, 100);
     },
     [](GestureTest& t) {
         t.Press(Middle(*PinOf(*t.a, otOutput)));
         QTest::keyPress(&t.Window(), Qt::Key_Shift, Qt::ShiftModifier);
     },
     [](GestureTest& t) {
         EXPECT_EQ(EnvSettings.DragDir, 0);
         EXPECT_TRUE(t.Window().Wiring());
     }},
    {"EscLeavesEveryMode",
     [](GestureTest& t) {
         t.a = t.AddGate(100, 100);
     },
     [](GestureTest& t) {
         // A wire is started and a type chosen for placing; Escape ends both, so the release at
         // (300, 300) makes no wire and InsertType is 0.
         t.Press(Middle(*PinOf(*t.a, otOutput)));
         InsertType = otGatter;
         QTest::keyClick(&t.Window(), Qt::Key_Escape);
         t.Release({300, 300});
     },
     [](GestureTest& t) {
         EXPECT_EQ(InsertType, 0);
         EXPECT_FALSE(t.Window().Wiring());
         EXPECT_TRUE(t.Nodes().empty());
     }},
};

// Each row's Name becomes the test's name.
INSTANTIATE_TEST_SUITE_P(Sheet, GestureTest, ::testing::ValuesIn(gestureCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
