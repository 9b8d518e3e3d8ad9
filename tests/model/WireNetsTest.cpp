#include "model/WireNets.h"

#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OSPL.h"
#include "model/ElementTypes.h"
#include "model/ObjList.h"
#include "model/Settings.h"
#include "support/PlanFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Tidying renames only the nets whose automatic name moves. Wherever it takes
// that way the plan must end exactly as clearing every automatic name and
// assigning them all afresh leaves it: the same names on every node and pin,
// the same renames heard, the same messages.
class MovedAutoWires : public TPlanTest {
public:
    using TBuild = std::function<void(MovedAutoWires&)>;

    // A block that follows no names, so that renames tell it nothing.
    TTestBlock* Quiet(int y, std::vector<uint8_t> inputs, std::vector<uint8_t> outputs)
    {
        TTestBlock* block = Block(0, y, std::move(inputs), std::move(outputs));
        block->Follows = std::vector<std::string>{};
        return block;
    }

    // A net from a block's output through nodes named name to the next block's input.
    std::vector<TOKnoten*> Net(TOAnschluss* from, TOAnschluss* to, int nodes, const std::string& name)
    {
        std::vector<TOBauteil*> chain{from};
        std::vector<TOKnoten*> made;
        for (int i = 0; i < nodes; ++i) {
            made.push_back(Node(200 + 20 * i, 10 + 20 * static_cast<int>(ObjList.size())));
            chain.push_back(made.back());
        }
        chain.push_back(to);
        Wire(chain);
        for (TOKnoten* node : made)
            node->Name = name;
        from->Name = name;
        to->Name = name;
        return made;
    }

protected:
    void Start(const TBuild& build)
    {
        TearDown();
        SetUp();
        EnvSettings.Signale = automaticNames_;
        Sink.Messages.clear();
        build(*this);
    }

    // Every name in the plan, children after their owner, with what each test block heard.
    std::vector<std::string> Outcome() const
    {
        std::vector<std::string> seen;
        for (const auto& element : ObjList) {
            seen.push_back(element->Name);
            for (TOBauteil* child = element->FirstChild; child; child = child->NextSibling)
                seen.push_back("  " + child->Name);
            if (auto* block = dynamic_cast<TTestBlock*>(element.get()))
                for (const auto& [from, to] : block->Renames)
                    seen.push_back("  heard " + from + " -> " + to);
        }
        for (const auto& message : Sink.Messages)
            seen.push_back("message " + message.Text);
        return seen;
    }

    // The tidy step with the automatic names cleared and all assigned again.
    static void ClearAndAssign()
    {
        TRenameBatch batch;
        TidyNodes();
        RefreshDerivedNames();
        ResetTypeCounters();
        RenumberCounter = 1;
        RenumberAll(RenumberCounter);
        ClearAutoWireNames();
        uint16_t byteNumber = 0;
        uint8_t bitNumber = 0;
        if (EnvSettings.Signale)
            AssignAutoWireNames(byteNumber, bitNumber);
        ReapplyLabelSignalNames();
    }

    // Whether tidying may take the short way on the plan as built.
    bool TakesTheShortWay(const TBuild& build)
    {
        Start(build);
        TRenameBatch batch;
        TidyNodes();
        RenumberCounter = 1;
        RenumberAll(RenumberCounter);
        return RenameMovedAutoWires({}, EnvSettings.Signale);
    }

    void ExpectAsClearingAndAssigning(const TBuild& build, bool shortWay, const char* what)
    {
        SCOPED_TRACE(what);
        EXPECT_EQ(TakesTheShortWay(build), shortWay);
        Start(build);
        ClearAndAssign();
        const std::vector<std::string> expected = Outcome();
        Start(build);
        TidyProject();
        EXPECT_EQ(Outcome(), expected);
    }

    bool automaticNames_ = true;
};

// Byte and bit nets of one and of several nodes, automatically named out of
// order, unnamed, dotted, and a user's net between them.
void MixedNets(MovedAutoWires& t, bool withFollower)
{
    TTestBlock* a = t.Quiet(0, {pk8, pkBit, pkBit}, {pk8, pkBit, pkBit});
    TTestBlock* b = t.Quiet(300, {pk8, pkBit, pkBit}, {pk8, pkBit, pkBit});
    TTestBlock* c = t.Quiet(600, {pk8, pkBit, pkBit}, {pk8, pkBit, pkBit});
    t.Net(a->Pin(3), b->Pin(0), 2, "S4");
    t.Net(a->Pin(4), b->Pin(1), 1, ".");
    t.Net(b->Pin(3), c->Pin(0), 1, "");
    t.Net(a->Pin(5), c->Pin(2), 3, "S0.3");
    t.Net(b->Pin(4), c->Pin(1), 1, "MOTOR.0");
    t.Net(c->Pin(3), a->Pin(0), 2, "S0");
    t.Net(c->Pin(4), a->Pin(1), 1, "S7.7");
    if (withFollower)
        a->Follows = std::vector<std::string>{"S4"};
}

TEST_F(MovedAutoWires, EndAsClearingAndAssigningEveryAutomaticName)
{
    ExpectAsClearingAndAssigning([](MovedAutoWires& t) { MixedNets(t, false); }, true, "mixed nets");
    automaticNames_ = false;
    ExpectAsClearingAndAssigning([](MovedAutoWires& t) { MixedNets(t, false); }, true,
                                 "mixed nets, automatic names off");
}

TEST_F(MovedAutoWires, NetsNumberedAfreshWhenAnEarlierNetGoes)
{
    auto chain = [](MovedAutoWires& t) {
        std::vector<TTestBlock*> blocks;
        // More bit nets than a byte holds.
        for (int i = 0; i < 11; ++i)
            blocks.push_back(t.Quiet(100 * i, {pkBit}, {pkBit}));
        for (int i = 0; i + 1 < 11; ++i)
            t.Net(blocks[i]->Pin(1), blocks[i + 1]->Pin(0), 1, "S" + std::to_string(i / 8) + "." + std::to_string(i % 8));
        DeleteObject(blocks[0]);
    };
    ExpectAsClearingAndAssigning(chain, true, "first block deleted");
}

// Where renaming a net might reach beyond it or tell somebody, tidying
// clears and assigns every automatic name as it always did.
TEST_F(MovedAutoWires, PlansTheShortWayCannotProveTakeTheLongOne)
{
    ExpectAsClearingAndAssigning([](MovedAutoWires& t) { MixedNets(t, true); }, false,
                                 "a block follows an automatic name");
    ExpectAsClearingAndAssigning(
        [](MovedAutoWires& t) {
            MixedNets(t, false);
            t.Quiet(900, {pkBit}, {pkBit})->Follows.reset(); // hears of every rename
        },
        false, "a block hears of every rename");
    ExpectAsClearingAndAssigning(
        [](MovedAutoWires& t) {
            MixedNets(t, false);
            std::vector<TOKnoten*> nodes = t.Net(t.Quiet(900, {pkBit}, {})->Pin(0), t.Quiet(1200, {}, {pkBit})->Pin(0), 2, "S2.0");
            nodes[1]->Name = "S9.1";
        },
        false, "the nodes of a net disagree");
    ExpectAsClearingAndAssigning(
        [](MovedAutoWires& t) {
            MixedNets(t, false);
            t.Net(t.Quiet(900, {pkBit}, {})->Pin(0), t.Quiet(1200, {}, {pk8})->Pin(0), 1, "S3");
        },
        false, "a bit pin on a byte net");
    ExpectAsClearingAndAssigning(
        [](MovedAutoWires& t) {
            MixedNets(t, false);
            TOAnschluss* fixed = t.Quiet(900, {}, {pkBit})->Pin(0);
            t.Net(fixed, t.Quiet(1200, {pkBit}, {})->Pin(0), 1, "S5.0");
            fixed->Changeable = 0;
        },
        false, "a pin that keeps its name");
}

} // namespace
