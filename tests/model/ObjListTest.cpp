#include "model/ObjList.h"

#include "blocks/logic/OKnoten.h"
#include "model/DFehler.h"
#include "model/ElementTypes.h"
#include "model/OAnschluss.h"
#include "model/PlanGlobals.h"
#include "model/RecordStream.h"
#include "support/RecordingCanvas.h"
#include "support/RecordingSink.h"
#include "support/TestBlock.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class ElementList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearProject();
        CurrentPage = 0;
    }
    void TearDown() override { ClearProject(); }

    TTestBlock* Add(int x = 0, int y = 0)
    {
        return static_cast<TTestBlock*>(ObjList.Append(std::make_unique<TTestBlock>(x, y)));
    }

    TRecordingSink sink;
};

// A block whose check reports an error, to stop CheckAllObjects.
class TFailingBlock : public TTestBlock {
public:
    using TTestBlock::TTestBlock;
    void Check() override
    {
        ++checks;
        ShowError(17, mkError, Name);
    }
    int checks = 0;
};

} // namespace

TEST_F(ElementList, FactoryMakesOnlyKnownTypes)
{
    struct Row {
        int type;
        bool made;
        int typ;
    } rows[] = {{0, false, 0},   {1, false, 0},  {2, false, 0},  {45, false, 0},
                {36, true, 36},  {37 + 128, true, 37}, {255, false, 0}};
    for (const Row& row : rows) {
        TOBauteil* e = CreateObjectByType(row.type, 33, 47);
        EXPECT_EQ(e != nullptr, row.made) << row.type;
        if (e) {
            EXPECT_EQ(e->Typ, row.typ);
            EXPECT_EQ(ObjList.Tail(), e);
            EXPECT_EQ(e->X, 30);
        }
    }
}

TEST_F(ElementList, AutomaticNamesPerType)
{
    ResetTypeCounters();
    EXPECT_EQ(AutoNameByType(otGatter, "LG"), "LG1");
    EXPECT_EQ(AutoNameByType(otGatter, "LG"), "LG2");
    EXPECT_EQ(AutoNameByType(otTimer, "TR"), "TR1");
    EXPECT_EQ(AutoNameByType(otBoot, "Boot-Loader"), "Boot-Loader");
    EXPECT_EQ(AutoNameByType(otKnoten, "."), "");
    EXPECT_EQ(AutoNameByType(otINC, "IC"), "");
    ResetTypeCounters();
    EXPECT_EQ(AutoNameByType(otGatter, "LG"), "LG1");
    EXPECT_EQ(TypePrefix(otZaehler), "ZR");
}

TEST_F(ElementList, FindsByNumberAndByPointWithPinsFirst)
{
    TTestBlock* block = Add(100, 100);
    RenumberCounter = 1;
    RenumberAll(RenumberCounter);
    EXPECT_EQ(FindObjectByNumber(1), block);
    EXPECT_EQ(FindObjectByNumber(3), block->Pin(1));
    EXPECT_EQ(FindObjectByNumber(9), nullptr);

    TRecordingCanvas canvas;
    block->Draw(canvas, 0, 0);
    EXPECT_EQ(FindElementAt(125, 125, 0), block);
    EXPECT_EQ(FindElementAt(102, 112, 0), block->Pin(0));
    EXPECT_EQ(FindElementAt(150, 150, 0), block); // bounds included
    EXPECT_EQ(FindElementAt(151, 150, 0), nullptr);
    EXPECT_EQ(FindElementAt(125, 125, 1), nullptr);
    block->Visible = 0;
    EXPECT_EQ(FindElementAt(125, 125, 0), nullptr);
}

TEST_F(ElementList, DeletingRenumbersFromOne)
{
    TTestBlock* a = Add();
    TTestBlock* b = Add();
    TTestBlock* c = Add();
    RenumberCounter = 1;
    RenumberAll(RenumberCounter);
    EXPECT_EQ(c->Number, 7u);
    a->Value = 1;
    c->Value = 1;
    DeleteSelectedObjects();
    ASSERT_EQ(ObjList.size(), 1u);
    EXPECT_EQ(ObjList.Head(), b);
    EXPECT_EQ(b->Number, 1u);
    DeleteObject(b);
    EXPECT_TRUE(ObjList.empty());
    EXPECT_EQ(ObjList.Head(), nullptr);
    EXPECT_EQ(ObjList.Tail(), nullptr);
}

// Every element and pin, in list order with the pins after their block.
void ExpectNumberedInListOrder(uint32_t first)
{
    uint32_t expected = first;
    for (const auto& element : ObjList) {
        EXPECT_EQ(element->CurrentNumber(), expected++) << element->Name;
        for (TOBauteil* pin = element->FirstChild; pin; pin = pin->NextSibling)
            EXPECT_EQ(pin->CurrentNumber(), expected++) << element->Name;
    }
}

// Renumbering hands a moved block's pins their numbers when one is first
// read; every read sees what numbering each pin in turn would give.
TEST_F(ElementList, PinNumbersFollowTheirBlocksThroughEveryChange)
{
    TTestBlock* a = Add();
    TTestBlock* b = Add();
    TTestBlock* c = Add();
    TTestBlock* d = Add();
    RenumberCounter = 1;
    RenumberAll(RenumberCounter);
    ExpectNumberedInListOrder(1);

    RenumberCounter = 1000; // as copying to the clipboard does
    RenumberAll(RenumberCounter);
    RenumberCounter = 1;
    RenumberAll(RenumberCounter);
    EXPECT_EQ(FindObjectByNumber(6), b->Pin(1));
    ExpectNumberedInListOrder(1);

    DeleteObject(a);
    EXPECT_EQ(FindObjectByNumber(3), b->Pin(1));
    ExpectNumberedInListOrder(1);

    // A pin added later has no number until the next renumbering, and the
    // pins of the blocks after it keep the ones the last renumbering gave.
    DeleteObject(b);
    auto* added = new TOAnschluss(c, 10, 40, pkBit, psLeft, otInput, "");
    EXPECT_EQ(added->CurrentNumber(), 0u);
    EXPECT_EQ(d->Pin(0)->CurrentNumber(), 5u);
    RenumberCounter = 1;
    RenumberAll(RenumberCounter);
    EXPECT_EQ(added->CurrentNumber(), 4u);
    ExpectNumberedInListOrder(1);

    // Numbers read from a record are the current ones, however they run.
    TTestBlock recorded(0, 0);
    recorded.Number = 40;
    recorded.Pin(0)->Number = 50;
    recorded.Pin(1)->Number = 60;
    TPrjWriter out;
    recorded.Save(out);
    RenumberCounter = 100;
    RenumberAll(RenumberCounter); // d moves: its pins' numbers are owed
    TPrjReader in(out.Bytes());
    d->Load(in);
    EXPECT_EQ(d->CurrentNumber(), 40u);
    EXPECT_EQ(d->Pin(0)->CurrentNumber(), 50u);
    EXPECT_EQ(d->Pin(1)->CurrentNumber(), 60u);
}

// An open pin keeps no automatic wire name past the next renumbering,
// whichever way it came to hold one after the renumbering before.
TEST_F(ElementList, RenumberingTakesWireNamesFromOpenPins)
{
    struct Row {
        const char* path;
        void (*leaveOpenWithWireName)(TOAnschluss& pin);
    } rows[] = {
        {"named while open", [](TOAnschluss& pin) { pin.SetSignalName("S4.2"); }},
        {"unchangeable, unwired",
         [](TOAnschluss& pin) {
             NodeConnect(static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 0, 0)), &pin);
             pin.SetSignalName("S3.1");
             pin.Changeable = 0;
             pin.Unlink(nullptr);
         }},
    };
    for (const Row& row : rows) {
        ClearProject();
        TTestBlock* block = Add();
        RenumberCounter = 1;
        RenumberAll(RenumberCounter);
        TOAnschluss& pin = *block->Pin(0);
        row.leaveOpenWithWireName(pin);
        ASSERT_TRUE(pin.HoldsStaleWireName()) << row.path;
        RenumberCounter = 1;
        RenumberAll(RenumberCounter);
        EXPECT_EQ(pin.Name, ".") << row.path;
    }
}

TEST_F(ElementList, CheckStopsWhenTheBuildIsAborted)
{
    std::vector<TFailingBlock*> blocks;
    for (int i = 0; i < 7; ++i) {
        auto block = std::make_unique<TFailingBlock>(0, 0);
        blocks.push_back(block.get());
        block->Value = 1;
        ObjList.Append(std::move(block));
    }
    CheckAllObjects();
    EXPECT_TRUE(BuildAborted);
    EXPECT_EQ(blocks[4]->checks, 1);
    EXPECT_EQ(blocks[5]->checks, 0);
    EXPECT_EQ(blocks[0]->Value, 0); // checked elements lose their selection
    EXPECT_EQ(blocks[4]->Value, 1);
}

namespace {

// Follows one name and remembers every rename it hears of.
class TFollowingBlock : public TTestBlock {
public:
    TFollowingBlock(std::string followed) : TTestBlock(0, 0), Followed(std::move(followed)) {}
    bool FollowedNames(std::vector<std::string>& names) const override
    {
        names = {Followed};
        return true;
    }
    void NameChanged(const std::string& oldName, const std::string& newName) override
    {
        TTestBlock::NameChanged(oldName, newName);
        if (oldName == Followed)
            Followed = newName;
    }
    std::string Followed;
};

struct TRenameCase {
    const char* Name;
    bool Batched;
};

class RenameBroadcast : public ::testing::TestWithParam<TRenameCase> {
protected:
    void SetUp() override { ClearProject(); }
    void TearDown() override { ClearProject(); }
};

// A rename reaches the elements that follow the old or the new name, also
// one whose followed name came from an earlier rename of the same batch;
// the others hear nothing; an element that follows no names hears it all.
TEST_P(RenameBroadcast, ReachesEveryFollowerOfTheNameInOrder)
{
    auto add = [](const std::string& followed) {
        return static_cast<TFollowingBlock*>(ObjList.Append(std::make_unique<TFollowingBlock>(followed)));
    };
    TFollowingBlock* a = add("A");
    auto* all = static_cast<TTestBlock*>(ObjList.Append(std::make_unique<TTestBlock>(0, 0)));
    TFollowingBlock* b = add("B");
    TFollowingBlock* x = add("X");
    TFollowingBlock* z = add("Z");
    const std::vector<std::pair<std::string, std::string>> renames = {{"A", "B"}, {"B", "C"}, {"X", "Y"}, {"C", "D"}};
    {
        std::optional<TRenameBatch> batch;
        if (GetParam().Batched)
            batch.emplace();
        for (const auto& [from, to] : renames)
            BroadcastNameChanged(from, to);
    }
    EXPECT_EQ(a->Followed, "D");
    EXPECT_EQ(b->Followed, "D");
    EXPECT_EQ(x->Followed, "Y");
    EXPECT_EQ(z->Followed, "Z");
    EXPECT_EQ(all->Renames, renames);
    if (GetParam().Batched) {
        EXPECT_TRUE(z->Renames.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(ElementList, RenameBroadcast,
                         ::testing::Values(TRenameCase{"OneByOne", false}, TRenameCase{"InABatch", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
