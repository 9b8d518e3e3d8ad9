#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OMacro.h"
#include "blocks/logic/OVRZaehl.h"

#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"
#include "support/MacroPins.h"
#include "support/PlanFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

bool InList(const TOBauteil* element)
{
    return std::any_of(ObjList.begin(), ObjList.end(), [element](const auto& e) { return e.get() == element; });
}

using Tidy = TPlanTest;

TEST_F(Tidy, StraightWireThroughThreeNodesKeepsOnlyItsCorners)
{
    // Two L-shaped corners joined by a horizontal run through a middle node.
    TOKnoten* top1 = Node(100, 0);
    TOKnoten* left = Node(100, 100);
    TOKnoten* middle = Node(200, 100);
    TOKnoten* right = Node(300, 100);
    TOKnoten* top2 = Node(300, 0);
    Wire({top1, left, middle, right, top2});
    TidyProject();
    EXPECT_FALSE(InList(middle));
    EXPECT_TRUE(left->HasLink(right));
    EXPECT_TRUE(right->HasLink(left));
    EXPECT_TRUE(InList(left) && InList(right) && InList(top1) && InList(top2));
}

TEST_F(Tidy, UnlinkedNodeIsDeleted)
{
    TOKnoten* alone = Node(100, 100);
    TidyProject();
    EXPECT_FALSE(InList(alone));
}

TEST_F(Tidy, NodeInLineWithAPinMergesOnlyHorizontally)
{
    TTestBlock* block = Block(0, 0);
    // The output pin's middle is at y 10.
    TOKnoten* inLine = Node(100, 10);
    TOKnoten* end = Node(200, 10);
    Wire({block->Pin(1), inLine, end});
    TTestBlock* lower = Block(0, 200);
    TOKnoten* above = Node(30, 100);
    TOKnoten* top = Node(30, 50);
    Wire({lower->Pin(0), above, top});
    MergeStraightNodes();
    EXPECT_FALSE(InList(inLine));
    EXPECT_EQ(block->Pin(1)->Connected, end);
    EXPECT_TRUE(InList(above));
}

// Names each separate net gets from the tidy step.
class AutoNames : public TPlanTest {
protected:
    // One dangling net on each pin: the node stays, unnamed.
    std::vector<TOKnoten*> NetsOn(TTestBlock* block, int pins)
    {
        std::vector<TOKnoten*> nodes;
        for (int i = 0; i < pins; ++i) {
            nodes.push_back(Node(500 + 20 * i, 500 + 20 * static_cast<int>(ObjList.size())));
            NodeConnect(nodes.back(), block->Pin(i));
        }
        return nodes;
    }
};

TEST_F(AutoNames, ByteConnectionsFirstThenEightBitsToAByte)
{
    std::vector<TOKnoten*> bytes = NetsOn(Block(0, 0, {pk8, pk8}, {}), 2);
    std::vector<TOKnoten*> bits = NetsOn(Block(0, 300, std::vector<uint8_t>(10, pkBit), {}), 10);
    for (TOKnoten* node : bytes)
        node->Name = "";
    TidyProject();
    EXPECT_EQ(bytes[0]->Name, "S0");
    EXPECT_EQ(bytes[1]->Name, "S1");
    const char* expected[] = {"S2.0", "S2.1", "S2.2", "S2.3", "S2.4", "S2.5", "S2.6", "S2.7", "S3.0", "S3.1"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bits[i]->Name, expected[i]);
}

TEST_F(AutoNames, OnlyAutomaticNamesAreCleared)
{
    struct Row {
        const char* Before;
        const char* After;
    };
    const Row rows[] = {{"S5", ""}, {"S2.3", "."}, {"S1_SPEED", "S1_SPEED"}, {"COUNT", "COUNT"}};
    for (const Row& row : rows) {
        TOKnoten* node = Node(0, 0);
        node->Name = row.Before;
        ClearAutoWireNames();
        EXPECT_EQ(node->Name, row.After) << row.Before;
    }
}

TEST_F(AutoNames, DotGivesABitNetItsAutomaticNameBack)
{
    std::vector<TOKnoten*> nets = NetsOn(Block(0, 0), 1);
    nets[0]->SetSignalName("FLAGS.1");
    TidyProject();
    EXPECT_EQ(nets[0]->Name, "FLAGS.1");
    nets[0]->SetSignalName(".");
    TidyProject();
    EXPECT_EQ(nets[0]->Name, "S0.0");
}

TEST_F(AutoNames, NoNamesWhenAutomaticSignalsAreOff)
{
    EnvSettings.Signale = false;
    std::vector<TOKnoten*> nets = NetsOn(Block(0, 0), 1);
    TidyProject();
    EXPECT_EQ(nets[0]->Name, ".");
}

TEST_F(AutoNames, MacrosAreNamedFirstAndTheOuterBitsStartAFreshByte)
{
    auto* m = static_cast<TOMacro*>(CreateObjectByType(otMacro, 0, 0));
    TOKnoten* innerNet = nullptr;
    {
        TMacroScope scope(*m);
        auto* input = CreateObjectByType(otMacroEingang, 0, 0);
        innerNet = Node(100, 100);
        NodeConnect(innerNet, input);
    }
    std::vector<TOKnoten*> outerBits = NetsOn(Block(0, 300), 1);
    std::vector<TOKnoten*> outerBytes = NetsOn(Block(0, 600, {pk8}, {}), 1);
    outerBytes[0]->Name = "";
    TidyProject();
    EXPECT_EQ(innerNet->Name, "S0.0");
    EXPECT_EQ(m->InPins[0]->Name, "S0.0");
    EXPECT_EQ(outerBytes[0]->Name, "S1");
    EXPECT_EQ(outerBits[0]->Name, "S2.0");
    EXPECT_FALSE(InMacro);
}

// An up/down counter's byte output wired to a macro input. Outside, the net
// carries the counter's name. A byte input takes it inside; a bit input
// refuses it, and the inside's automatic name stays on the macro's side of
// that pin instead of taking turns with the counter's name (and with a
// refusal shown) at every step.
TEST_F(AutoNames, CounterNameMeetsAMacroInputOfEitherKind)
{
    struct Row {
        uint8_t InputKind;
        const char* Inside; // the macro input's name inside and out
    };
    for (const Row& row : {Row{pk8, "ZV1"}, Row{pkBit, "S0.0"}}) {
        ClearProject();
        auto* counter = static_cast<TOVRZaehl*>(CreateObjectByType(otVRZaehl, 0, 0));
        auto* m = static_cast<TOMacro*>(CreateObjectByType(otMacro, 500, 0));
        TOKnoten* innerNet = nullptr;
        TTestBlock* reader = nullptr;
        {
            TMacroScope scope(*m);
            TOAnschluss* input = NewMacroInput(0, 0, row.InputKind);
            innerNet = Node(100, 100);
            reader = Block(300, 300, {row.InputKind}, {});
            Wire({input, innerNet, Node(200, 200), reader->Pin(0)});
        }
        TOKnoten* outerNet = Node(300, 700);
        Wire({counter->Count, Node(100, 500), outerNet, m->InPins[0]});
        outerNet->SetSignalName(counter->Count->Name); // as drawing the wire does

        auto expectNames = [&](const char* after) {
            EXPECT_EQ(outerNet->Name, "ZV1") << after;
            EXPECT_EQ(m->InPins[0]->Name, row.Inside) << after;
            EXPECT_EQ(innerNet->Name, row.Inside) << after;
            EXPECT_EQ(reader->Pin(0)->Name, row.Inside) << after;
        };
        TidyProject();
        expectNames("a tidy step");
        Sink.Messages.clear();
        LayoutAllObjects();
        TidyProject();
        LayoutAllObjects();
        expectNames("layout and a second tidy step");
        // The bit input was told once that it takes no byte name.
        EXPECT_TRUE(Sink.Messages.empty()) << Sink.Messages.size() << " messages, the first: "
                                           << (Sink.Messages.empty() ? "" : Sink.Messages[0].Text);
        counter->SetName("ZV1000000001");
        counter->SetName("ZV1");
        TidyProject();
        expectNames("a rename there and back");
    }
}

} // namespace
