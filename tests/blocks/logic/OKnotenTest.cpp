/*
 * Tests the wire node TOKnoten and the nets built from nodes and block pins. The cases cover node
 * placement, link limits and refusals, unlinking, deletion, renaming a whole net even through a
 * cycle, passing values on with redraw requests, and drawing segments, frames and junction dots.
 * Nodes, test blocks and wires come from the TPlanTest helpers. ValuePassing installs a counting
 * sheet host so redraws can be observed.
 */
#include "blocks/logic/OKnoten.h"

#include "model/ObjList.h"
#include "model/Settings.h"
#include "model/SheetHost.h"
#include "support/PlanFixture.h"
#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

using NodeLinks = TPlanTest;

// The node's box is placed 5 up and to the left of the given point: Node(100, 200) sits at 95,195
// with width 11.
TEST_F(NodeLinks, NewNodeIsCentredOnItsGridPoint)
{
    TOKnoten* n = Node(100, 200);
    EXPECT_EQ(n->X, 95);
    EXPECT_EQ(n->Y, 195);
    EXPECT_EQ(n->Width, 11);
    EXPECT_EQ(n->Name, ".");
    EXPECT_EQ(n->LinkCount, 0);
}

// A node holds four links. A fifth link and a repeated link to others[0] are both refused, and
// neither refused partner gains a link.
TEST_F(NodeLinks, FullNodeOrSecondLinkToTheSameElementChangesNothing)
{
    TOKnoten* n = Node(100, 100);
    TOKnoten* others[5] = {Node(100, 50), Node(150, 100), Node(100, 150), Node(50, 100), Node(200, 200)};
    for (int i = 0; i < 4; ++i)
        NodeConnect(n, others[i]);
    NodeConnect(n, others[0]);
    NodeConnect(n, others[4]);
    EXPECT_EQ(n->LinkCount, 4);
    EXPECT_FALSE(NodeHasFreeSlot(n));
    EXPECT_EQ(others[0]->LinkCount, 1);
    EXPECT_EQ(others[4]->LinkCount, 0);
}

// Linking to a full node fails on both sides, so the new node stays without links.
TEST_F(NodeLinks, FullSecondNodeLinksNeither)
{
    TOKnoten* full = Node(100, 100);
    for (int i = 0; i < 4; ++i)
        NodeConnect(full, Node(10 * i, 0));
    TOKnoten* a = Node(300, 300);
    NodeConnect(a, full);
    EXPECT_EQ(a->LinkCount, 0);
    EXPECT_FALSE(full->HasLink(a));
}

TEST_F(NodeLinks, PinIsLinkedBothWays)
{
    TTestBlock* block = Block(0, 0);
    TOKnoten* n = Node(100, 10);
    NodeConnect(n, block->Pin(1));
    EXPECT_EQ(n->Links[0], block->Pin(1));
    EXPECT_EQ(block->Pin(1)->Connected, n);
}

// A pin already connected to first cannot join second, and a block itself is never accepted as a
// link.
TEST_F(NodeLinks, PinOfAnotherNodeOrABlockIsRefused)
{
    TTestBlock* block = Block(0, 0);
    TOKnoten* first = Node(100, 10);
    TOKnoten* second = Node(200, 10);
    NodeConnect(first, block->Pin(1));
    NodeConnect(second, block->Pin(1));
    NodeConnect(second, block);
    EXPECT_EQ(second->LinkCount, 0);
    EXPECT_EQ(block->Pin(1)->Connected, first);
}

// Removing a link shifts the later links down and clears the freed slot. Unlinking nullptr changes
// nothing.
TEST_F(NodeLinks, RemovingTheFirstOfThreeKeepsTheOthersPacked)
{
    TOKnoten* n = Node(100, 100);
    TOKnoten* a = Node(100, 50);
    TOKnoten* b = Node(150, 100);
    TOKnoten* c = Node(100, 150);
    Wire({n, a});
    Wire({n, b});
    Wire({n, c});
    n->Unlink(a);
    ASSERT_EQ(n->LinkCount, 2);
    EXPECT_EQ(n->Links[0], b);
    EXPECT_EQ(n->Links[1], c);
    EXPECT_EQ(n->Links[2], nullptr);
    n->Unlink(nullptr);
    EXPECT_EQ(n->LinkCount, 2);
}

// Deleting the node opens the byte pin, clearing both its connection and its name, and removes the
// node from the other node's links.
TEST_F(NodeLinks, DeletedNodeOpensItsPinsAndLetsGoOfItsNodes)
{
    TTestBlock* block = Block(0, 0, {}, {pk8});
    TOKnoten* n = Node(100, 10);
    TOKnoten* other = Node(100, 100);
    Wire({block->Pin(0), n, other});
    n->SetSignalName("S4");
    DeleteObject(n);
    EXPECT_EQ(block->Pin(0)->Connected, nullptr);
    EXPECT_EQ(block->Pin(0)->Name, "");
    EXPECT_EQ(other->LinkCount, 0);
}

// A net with a cycle of nodes: out pin - n1 - n2 - n3 - in pin, n3 - n1.
class NetNaming : public TPlanTest {
protected:
    void SetUp() override
    {
        TPlanTest::SetUp();
        source = Block(0, 0);
        sink = Block(300, 0);
        n1 = Node(100, 10);
        n2 = Node(150, 50);
        n3 = Node(200, 10);
        Wire({source->Pin(1), n1, n2, n3, sink->Pin(0)});
        // This extra wire closes the loop n1-n2-n3-n1, so any walk over the net must avoid
        // visiting an element twice.
        Wire({n3, n1});
    }
    TTestBlock* source = nullptr;
    TTestBlock* sink = nullptr;
    TOKnoten* n1 = nullptr;
    TOKnoten* n2 = nullptr;
    TOKnoten* n3 = nullptr;
};

// The rename reaches both pins and all three nodes, even across the cycle.
TEST_F(NetNaming, RenamingOneNodeRenamesTheWholeNetOnce)
{
    n2->SetSignalName("FLAGS.1");
    for (TOBauteil* e : std::vector<TOBauteil*>{n1, n2, n3, source->Pin(1), sink->Pin(0)})
        EXPECT_EQ(e->Name, "FLAGS.1");
    // One rename notice per element: each was renamed exactly once.
    EXPECT_EQ(source->Renames.size(), 5u);
}

// Because n3 already carries the name, the walk stops there, and the sink pin behind it keeps ".".
TEST_F(NetNaming, RenamingAPinWalksTheNetAndStopsAtElementsWithTheName)
{
    n3->Name = "FLAGS.2";
    source->Pin(1)->SetSignalName("FLAGS.2");
    EXPECT_EQ(n1->Name, "FLAGS.2");
    EXPECT_EQ(n2->Name, "FLAGS.2");
    // The walk ended at n3, which had the name already.
    EXPECT_EQ(sink->Pin(0)->Name, ".");
}

// Counts redraws of page 0 on a recording canvas.
class PageHost : public TSheetHost {
public:
    // Each request is counted; only page 0 gets the recording canvas.
    TCanvas* PageCanvas(int page, int& offsetX, int& offsetY) override
    {
        offsetX = offsetY = 0;
        ++Requests;
        return page == 0 ? &Canvas : nullptr;
    }
    void ShowElement(TOBauteil&) override {}
    TRecordingCanvas Canvas;
    int Requests = 0;
};

class ValuePassing : public TPlanTest {
protected:
    void SetUp() override
    {
        TPlanTest::SetUp();
        // The host is installed before wiring so that redraws are counted. TearDown removes it
        // before the base teardown runs.
        SetSheetHost(&host);
        driver = Block(0, 0);
        other = Block(0, 100);
        reader = Block(300, 0);
        n1 = Node(100, 10);
        n2 = Node(200, 10);
        Wire({driver->Pin(1), n1, n2, reader->Pin(0)});
        // A second output pin on n2 lets the tests check that one output never drives another.
        Wire({n2, other->Pin(1)});
    }
    void TearDown() override
    {
        SetSheetHost(nullptr);
        TPlanTest::TearDown();
    }
    PageHost host;
    TTestBlock* driver = nullptr;
    TTestBlock* other = nullptr;
    TTestBlock* reader = nullptr;
    TOKnoten* n1 = nullptr;
    TOKnoten* n2 = nullptr;
};

TEST_F(ValuePassing, OutputPinDrivesPinThroughNodesButNoOtherOutput)
{
    driver->Pin(1)->SetValue(1);
    EXPECT_EQ(n1->Value, 1);
    EXPECT_EQ(n2->Value, 1);
    EXPECT_EQ(reader->Pin(0)->Value, 1);
    EXPECT_EQ(other->Pin(1)->Value, 0);
}

// n1 already holds 1, so setting 1 again only asks for one redraw. The value is not passed on, and
// the reader pin keeps the 0 set directly on it.
TEST_F(ValuePassing, UnchangedValueIsRedrawnButNotPassedOn)
{
    driver->Pin(1)->SetValue(1);
    reader->Pin(0)->Value = 0;
    const int before = host.Requests;
    n1->SetValue(1);
    EXPECT_EQ(reader->Pin(0)->Value, 0);
    EXPECT_EQ(host.Requests, before + 1);
}

TEST_F(ValuePassing, CycleOfNodesEnds)
{
    // A new node forms a second path from n2 back to n1, yet SetValue must still finish and reach
    // the reader.
    Wire({n2, Node(150, 60), n1});
    n1->SetValue(1);
    EXPECT_EQ(reader->Pin(0)->Value, 1);
}

using NodeDrawing = TPlanTest;

// Both pins lie on one horizontal line. Drawing moves the node to X 125 between them and leaves
// its Y at 295.
TEST_F(NodeDrawing, NodeBetweenTwoPinsOnOneLineMovesHalfway)
{
    TTestBlock* left = Block(0, 100);
    TTestBlock* right = Block(200, 100);
    TOKnoten* n = Node(150, 300);
    Wire({left->Pin(1), n, right->Pin(0)});
    TRecordingCanvas canvas;
    n->Draw(canvas, 0, 0);
    // Output pin at x 30, input pin at x 200.
    EXPECT_EQ(n->X, 125);
    EXPECT_EQ(n->Y, 295);
}

// Both segments start at the node's centre, X+5 and Y+5. They end at the output pin's end (30 +
// 19) and the input pin's end (200 + 1, y 10), drawn with LineBitColor.
TEST_F(NodeDrawing, SegmentsRunFromTheCentreToThePinEnds)
{
    TTestBlock* left = Block(0, 0);
    TTestBlock* right = Block(200, 0);
    TOKnoten* n = Node(100, 10);
    Wire({left->Pin(1), n, right->Pin(0)});
    TRecordingCanvas canvas;
    n->Draw(canvas, 0, 0);
    std::vector<TDrawOp> lines = canvas.OfKind("line");
    ASSERT_EQ(lines.size(), 2u);
    const int cx = n->X + 5, cy = n->Y + 5;
    EXPECT_EQ(lines[0].X1, cx);
    EXPECT_EQ(lines[0].Y1, cy);
    EXPECT_EQ(lines[0].X2, 30 + 19);
    EXPECT_EQ(lines[1].X2, 200 + 1);
    EXPECT_EQ(lines[1].Y2, 10);
    EXPECT_EQ(lines[0].Pen, ColorSettings.LineBitColor);
}

// A node with one link gets a single frame drawn with pen 0xFFFF00. A node with three links draws
// one ellipse and no frame.
TEST_F(NodeDrawing, DanglingEndIsFramedAndJunctionGetsADot)
{
    TOKnoten* end = Node(100, 100);
    Wire({end, Node(100, 200)});
    TRecordingCanvas canvas;
    end->Draw(canvas, 0, 0);
    std::vector<TDrawOp> rects = canvas.OfKind("rect");
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].Pen, 0xFFFF00u);

    TOKnoten* junction = Node(300, 300);
    Wire({junction, Node(300, 200)});
    Wire({junction, Node(400, 300)});
    Wire({junction, Node(300, 400)});
    TRecordingCanvas junctionCanvas;
    junction->Draw(junctionCanvas, 0, 0);
    EXPECT_EQ(junctionCanvas.OfKind("ellipse").size(), 1u);
    EXPECT_TRUE(junctionCanvas.OfKind("rect").empty());
}

TEST_F(NodeDrawing, SlantedSegmentWithArrowsOnStopsShortOfItsEnd)
{
    // With Verbindungen on, a slanted segment ends between x 100 and x 130 instead of at the far
    // node, and text is drawn as well.
    EnvSettings.Verbindungen = true;
    TOKnoten* n = Node(100, 100);
    TOKnoten* far = Node(300, 200);
    Wire({n, far});
    TRecordingCanvas canvas;
    n->Draw(canvas, 0, 0);
    for (const TDrawOp& line : canvas.OfKind("line")) {
        EXPECT_LE(line.X2, 100 + 30);
        EXPECT_GE(line.X2, 100);
    }
    ASSERT_FALSE(canvas.OfKind("text").empty());
}

} // namespace
