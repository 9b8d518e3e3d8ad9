// Random plans through every road that writes and reads the plan back: save
// and open, undo snapshot and restore, copy and paste, and edits each taken
// back by undo. Every road must give back the plan byte for byte; a
// violation names the seed and shows the plan. Wire edits made with the
// mouse on a sheet window follow one another, each checked on every road.

#include "app/sheet/Clipboard.h"
#include "app/sheet/UndoRing.h"
#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OMacro.h"
#include "model/DFehler.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "SheetTestSupport.h"
#include "WireGestures.h"
#include "support/RandomPlan.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Seeds per ctest test: the sweep is split so that no test runs long.
constexpr uint32_t SeedsPerBlock = 25;
constexpr uint32_t SeedBlocks = 12;
// A page no random plan uses: pastes land there.
constexpr int PastePage = 7;

std::vector<TOBauteil*> ElementsOnPage(int page)
{
    std::vector<TOBauteil*> elements;
    for (const auto& element : ObjList)
        if (element->Page == page)
            elements.push_back(element.get());
    return elements;
}

std::vector<std::string> Followed(const TOBauteil& element)
{
    std::vector<std::string> names;
    if (const auto* listener = dynamic_cast<const TNameListener*>(&element))
        listener->FollowedNames(names);
    return names;
}

// The positions and selection of a macro's inner elements.
std::vector<std::string> InnerPlaces(TOBauteil& element)
{
    std::vector<std::string> places;
    if (element.Typ != otMacro)
        return places;
    TMacroScope scope(static_cast<TOMacro&>(element));
    for (const auto& inner : ObjList)
        places.push_back(std::to_string(inner->X) + "," + std::to_string(inner->Y) + (inner->Value ? "*" : ""));
    return places;
}

int PastedCoordinate(int value) { return value + 100 > SheetSize ? value - 50 : value + 50; }

class PlanRoundTrip : public ::testing::TestWithParam<uint32_t> {
protected:
    PlanRoundTrip()
    {
        UndoDeleteTempFiles();
        std::filesystem::remove(ClipboardFileName());
        ProjectFileName = "/projects/plan.pic";
    }
    ~PlanRoundTrip() override
    {
        UndoDeleteTempFiles();
        std::filesystem::remove(ClipboardFileName());
        ClearProject();
        ProjectFileName.clear();
        CurrentPage = -1;
    }

    // The plan of the seed gives back its save after every road.
    void CheckSeed(uint32_t seed);
    // The edit, tidied, then undone: the save before it comes back.
    void CheckUndoOf(const char* edit, const std::function<void()>& change);
    void CheckPaste(int page);
    // Save and open give back the plan, with no message.
    void CheckSaveAndOpen(const std::string& road);
    // Reports shown from here on are seen, as after the open action's reset
    // (a build aborted before keeps them quiet otherwise).
    void ListenForMessages()
    {
        sink_.Messages.clear();
        BuildAborted = 0;
        ErrorCount = 0;
    }
    void ExpectNoMessage(const std::string& road)
    {
        for (const TRecordedMessage& message : sink_.Messages) {
            ADD_FAILURE() << "seed " << seed_ << ": " << road << " showed " << message.Heading << ": "
                          << message.Text << "\n" << plan_;
            failed_ = true;
        }
    }
    // Wire edits one after another on a page, each through every road.
    void CheckWireEdits(int page);
    void ExpectSave(const std::string& road)
    {
        const std::vector<uint8_t> now = SaveComparable();
        if (now != base_) {
            size_t at = 0;
            while (at < now.size() && at < base_.size() && now[at] == base_[at])
                ++at;
            ADD_FAILURE() << "seed " << seed_ << ": " << road << " changed the plan from byte " << at << " of "
                          << base_.size() << "\n" << plan_ << "\nnow:\n" << DescribePlan();
            failed_ = true;
        }
    }

    uint32_t seed_ = 0;
    std::vector<uint8_t> base_;
    std::string plan_;
    bool failed_ = false;
    std::mt19937 random_;
    TRecordingSink sink_;
};

void PlanRoundTrip::CheckUndoOf(const char* edit, const std::function<void()>& change)
{
    UndoSnapshot();
    change();
    RefreshLikeTheEditor();
    ASSERT_TRUE(UndoRestore()) << "seed " << seed_ << ": " << edit;
    RefreshLikeTheEditor();
    ExpectSave(edit);
}

void PlanRoundTrip::CheckPaste(int page)
{
    const std::vector<TOBauteil*> originals = ElementsOnPage(page);
    std::vector<std::vector<std::string>> followed;
    std::vector<std::vector<std::string>> inner;
    std::vector<std::string> namesOutside;
    // Names only elements outside the copy carry: a name a copied element
    // carries too is followed to the copy.
    std::vector<std::string> namesCopied;
    for (TOBauteil* element : originals) {
        namesCopied.push_back(element->Name);
        for (TOBauteil* child = element->FirstChild; child; child = child->NextSibling)
            namesCopied.push_back(child->Name);
    }
    for (const auto& element : ObjList)
        if (element->Page != page && std::find(namesCopied.begin(), namesCopied.end(), element->Name) == namesCopied.end())
            namesOutside.push_back(element->Name);
    std::vector<int> xs;
    for (TOBauteil* element : originals) {
        followed.push_back(Followed(*element));
        inner.push_back(InnerPlaces(*element));
        xs.push_back(element->X);
        element->Value = 1;
    }
    CurrentPage = page;
    ASSERT_TRUE(ClipboardCopy());
    ExpectSave("copy");
    CurrentPage = PastePage;
    ClipboardPaste();
    RefreshLikeTheEditor();
    const std::vector<TOBauteil*> pasted = ElementsOnPage(PastePage);
    ASSERT_EQ(pasted.size(), originals.size()) << "seed " << seed_ << ": paste\n" << plan_;
    for (size_t i = 0; i < pasted.size(); ++i) {
        const std::string where = "seed " + std::to_string(seed_) + ": pasted element " + std::to_string(i) + " '"
            + pasted[i]->Name + "'\n" + plan_;
        ASSERT_EQ(pasted[i]->Typ, originals[i]->Typ) << where;
        EXPECT_EQ(pasted[i]->X, PastedCoordinate(xs[i])) << where;
        // References to elements that stay outside the copy stay as they were.
        const std::vector<std::string> now = Followed(*pasted[i]);
        ASSERT_EQ(now.size(), followed[i].size()) << where;
        for (size_t k = 0; k < now.size(); ++k) {
            if (std::find(namesOutside.begin(), namesOutside.end(), followed[i][k]) != namesOutside.end()) {
                EXPECT_EQ(now[k], followed[i][k]) << where;
            }
        }
        // A macro's inside comes as it was: not moved, not selected.
        EXPECT_EQ(InnerPlaces(*pasted[i]), inner[i]) << where;
    }
    // The copies go again: nothing of the plan may have followed them.
    DeleteSelectedObjects();
    RefreshLikeTheEditor();
    ExpectSave("paste and deleting the copies");
}

void PlanRoundTrip::CheckSeed(uint32_t seed)
{
    seed_ = seed;
    random_.seed(seed);
    BuildRandomPlan(seed);
    base_ = SaveComparable();
    plan_ = DescribePlan();

    RefreshLikeTheEditor();
    ExpectSave("a second tidy step");

    CheckSaveAndOpen("save and open");
    if (HasFatalFailure())
        return;

    UndoSnapshot();
    ASSERT_TRUE(UndoRestore());
    RefreshLikeTheEditor();
    ExpectSave("snapshot and restore");
    if (failed_)
        return;

    // An element of the plan as it is now (a restore makes the elements anew).
    auto some = [this] {
        return ObjList.at(std::uniform_int_distribution<size_t>(0, ObjList.size() - 1)(random_));
    };
    CheckUndoOf("add", [&] { CreateObjectByType(otGatter, 600, 600); });
    // A source for labels already there: undoing it must leave them their name.
    CheckUndoOf("add a label's source", [&] {
        for (const auto& element : ObjList)
            if (element->Typ == otSPL) {
                const std::string name = element->Name;
                CreateObjectByType(otSPL, 700, 700)->SetName(name);
                return;
            }
    });
    CheckUndoOf("delete", [&] { DeleteObject(some()); });
    CheckUndoOf("move", [&] {
        TOBauteil* element = some();
        element->X = std::min(element->X + 30, 3900);
    });
    CheckUndoOf("rename", [&] { some()->SetName("RENAMEDé"); });
    CheckUndoOf("rewire", [&] {
        for (int page = 0; page < RandomPlanPages; ++page)
            WireRandomly(random_, page, 1);
    });
    CheckUndoOf("change a setting", [&] {
        for (TOBauteil* element = some();; element = some())
            if (auto* pin = dynamic_cast<TOAnschluss*>(element->FirstChild)) {
                pin->Inverted ^= 1;
                return;
            }
    });
    CheckUndoOf("paste", [&] {
        for (const auto& element : ObjList)
            element->Value = element->Page == 0;
        CurrentPage = 0;
        ClipboardCopy();
        CurrentPage = PastePage;
        ClipboardPaste();
    });
    if (failed_)
        return;
    CheckPaste(static_cast<int>(seed % RandomPlanPages));
    if (failed_ || HasFatalFailure())
        return;
    CheckWireEdits(static_cast<int>((seed + 1) % RandomPlanPages));
}

void PlanRoundTrip::CheckSaveAndOpen(const std::string& road)
{
    const std::vector<uint8_t> file = WriteProjectBytes();
    ClearProject();
    ListenForMessages();
    ASSERT_EQ(ReadProjectBytes(file), prLoaded) << "seed " << seed_ << ": " << road << "\n" << plan_;
    ExpectNoMessage(road);
    RefreshLikeTheEditor();
    ExpectSave(road);
}

void PlanRoundTrip::CheckWireEdits(int page)
{
    TWireGestures gestures(page);
    const std::string plan = plan_;
    // Each kind twice: wires pile up on junctions until they are full.
    for (int round = 0; round < 2 * WireEditCount && !failed_; ++round) {
        gestures.Show();
        base_ = SaveComparable();
        const std::vector<uint8_t> before = base_;
        const std::string pageBefore = DescribePage(page);
        const std::string edit = gestures.Perform(static_cast<TWireEdit>(round % WireEditCount), random_);
        if (edit.empty())
            continue;
        RefreshLikeTheEditor();
        base_ = SaveComparable();
        plan_ = edit + " on page " + std::to_string(page) + " of:\n" + pageBefore;
        const std::vector<uint8_t> edited = WriteProjectBytes();
        CheckSaveAndOpen(edit + ": save and open");
        if (HasFatalFailure())
            return;
        CheckPaste(page);
        if (failed_ || HasFatalFailure())
            return;
        ListenForMessages();
        ASSERT_TRUE(UndoRestore()) << "seed " << seed_ << ": " << edit;
        ExpectNoMessage(edit + ": undo");
        RefreshLikeTheEditor();
        base_ = before;
        ExpectSave(edit + ": undo");
        // On from the edited plan.
        ClearProject();
        ASSERT_EQ(ReadProjectBytes(edited), prLoaded);
        RefreshLikeTheEditor();
    }
    plan_ = plan;
}

TEST_P(PlanRoundTrip, EveryRoadGivesBackThePlanByteForByte)
{
    const uint32_t first = GetParam() * SeedsPerBlock + 1;
    for (uint32_t seed = first; seed < first + SeedsPerBlock && !failed_; ++seed) {
        CheckSeed(seed);
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlanRoundTrip, ::testing::Range<uint32_t>(0, SeedBlocks));

// Seeds that showed a fault, kept however the sweep changes: an open input
// wired onto a net a block names (99, 288).
using PlanRoundTripFixedSeed = PlanRoundTrip;

TEST_P(PlanRoundTripFixedSeed, EveryRoadGivesBackThePlanByteForByte) { CheckSeed(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Seeds, PlanRoundTripFixedSeed, ::testing::Values(99u, 288u));

} // namespace
