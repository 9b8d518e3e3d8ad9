/*
 * Tests the macro block: outer pins that follow the inner input and output elements, the factory's
 * placement rules and renumbering after a deletion. It also tests the body layout, and how
 * entering and leaving a macro swaps the element list and is undone after an exception or after
 * work on another macro. Further tests cover Check and CollectRequirements forwarded to inner
 * elements, the numbering, the saved records, finding elements by name and simulation values
 * crossing the macro border.
 */
#include "blocks/logic/OMacro.h"

#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RecordStream.h"
#include "model/Settings.h"
#include "model/SheetHost.h"
#include "support/PlanFixture.h"
#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

// An inner block that notes how the forwarded operations reach it.
class TProbe : public TTestBlock {
public:
    // Counts the Check calls made while a macro is entered and reports its own fixed temp-byte
    // need.
    TProbe(uint16_t tempBytes = 0) : TTestBlock(0, 0), tempBytes_(tempBytes) {}
    void Check() override { ChecksInMacro += InMacro ? 1 : 0; }
    void CollectRequirements(uint16_t& tempBytes) override { tempBytes = tempBytes_; }
    int ChecksInMacro = 0;

private:
    uint16_t tempBytes_;
};

class Macros : public TPlanTest {
protected:
    TOMacro* AddMacro() { return static_cast<TOMacro*>(CreateObjectByType(otMacro, 100, 100)); }
    // Makes an inner element of the type inside m.
    static TOBauteil* Inside(TOMacro* m, int type)
    {
        TMacroScope scope(*m);
        return CreateObjectByType(type, 50, 50);
    }
    static TOMacroPin* InnerPin(TOMacro* m, int type) { return static_cast<TOMacroPin*>(Inside(m, type)); }
};

TEST_F(Macros, NewMacroShowsOuterPinsAsInputsAreAdded)
{
    TOMacro* m = AddMacro();
    // A new macro is 120 wide and 20 high with all its outer pins hidden. With three inputs it is
    // 60 high, 20 per input. Indices start at 1, and the fourth outer pin stays hidden.
    EXPECT_EQ(m->Width, 120);
    EXPECT_EQ(m->Height, 20);
    for (TOBauteil* pin = m->FirstChild; pin; pin = pin->NextSibling)
        EXPECT_EQ(pin->Visible, 0);

    TOMacroPin* inputs[3];
    for (auto& input : inputs)
        input = InnerPin(m, otMacroEingang);
    EXPECT_EQ(m->InputCount, 3);
    EXPECT_EQ(m->Height, 60);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(m->InPins[k - 1]->Visible, 1);
        EXPECT_EQ(m->InPins[k - 1]->Paired, inputs[k - 1]);
        EXPECT_EQ(inputs[k - 1]->Paired, m->InPins[k - 1]);
        EXPECT_EQ(inputs[k - 1]->Index, k);
    }
    EXPECT_EQ(m->InPins[3]->Visible, 0);
}

TEST_F(Macros, FactoryRefusesMisplacedMacroElements)
{
    EXPECT_EQ(CreateObjectByType(otMacroEingang, 0, 0), nullptr);
    EXPECT_EQ(CreateObjectByType(otMacroAusgang, 0, 0), nullptr);
    // The 0x80 bit of the type byte is masked off, so this still creates a macro.
    TOBauteil* highBit = CreateObjectByType(0x80 | otMacro, 0, 0);
    ASSERT_NE(highBit, nullptr);
    EXPECT_EQ(highBit->Typ, otMacro);

    TOMacro* m = AddMacro();
    EXPECT_EQ(Inside(m, otMacro), nullptr);
    for (int i = 0; i < MaxMacroPins; ++i)
        ASSERT_NE(Inside(m, otMacroAusgang), nullptr);
    const size_t before = ObjList.size();
    // Once MaxMacroPins outputs exist, the next one is refused and nothing is added to the list.
    EXPECT_EQ(Inside(m, otMacroAusgang), nullptr);
    EXPECT_EQ(m->OutputCount, MaxMacroPins);
    EXPECT_EQ(ObjList.size(), before);
}

TEST_F(Macros, DeletingAnInnerInputMovesTheLaterOnesDown)
{
    TOMacro* m = AddMacro();
    InnerPin(m, otMacroEingang);
    TOMacroPin* second = InnerPin(m, otMacroEingang);
    TOMacroPin* third = InnerPin(m, otMacroEingang);
    third->Description = "SET";
    TOAnschluss* outer3 = m->InPins[2];
    outer3->Inverted = 1;
    outer3->Name = "PORTB.3";
    TOKnoten* wire = Node(50, 170);
    NodeConnect(wire, outer3);
    {
        TMacroScope scope(*m);
        // Deleting input 2 moves input 3 to index 2. Outer pin 2 takes over its description,
        // inversion, name, visibility and wire. Outer pin 3 is hidden and unpaired, and the height
        // falls to 40.
        DeleteObject(second);
    }
    EXPECT_EQ(m->InputCount, 2);
    EXPECT_EQ(third->Index, 2);
    TOAnschluss* outer2 = m->InPins[1];
    EXPECT_EQ(outer2->Paired, third);
    EXPECT_EQ(third->Paired, outer2);
    EXPECT_EQ(outer2->Description, "SET");
    EXPECT_EQ(outer2->Inverted, 1);
    EXPECT_EQ(outer2->Name, "PORTB.3");
    EXPECT_EQ(outer2->Visible, 1);
    EXPECT_EQ(outer2->Connected, wire);
    EXPECT_TRUE(wire->HasLink(outer2));
    EXPECT_FALSE(wire->HasLink(outer3));
    EXPECT_EQ(outer3->Visible, 0);
    EXPECT_EQ(outer3->Paired, nullptr);
    EXPECT_EQ(m->Height, 40);
}

TEST_F(Macros, BodyFollowsPinCountAndDescriptions)
{
    TOMacro* m = AddMacro();
    m->UpdatePins();
    EXPECT_EQ(m->Height, 20);
    EXPECT_EQ(m->Width, 40);

    InnerPin(m, otMacroEingang)->Description = "ABCD";
    InnerPin(m, otMacroAusgang)->Description = "XY";
    m->Layout();
    // 4 and 2 characters of 8 pixels, plus 45, down to tens.
    EXPECT_EQ(m->Width, 90);
    EXPECT_EQ(m->OutPins[0]->X, 70);
    EXPECT_EQ(m->InPins[0]->Description, "ABCD");
}

TEST_F(Macros, EnterAndLeaveSwapTheElementList)
{
    TOMacro* m = AddMacro();
    TOBauteil* outerNode = Node(0, 0);
    TOBauteil* innerNode = Inside(m, otKnoten);

    // Entering shows only the inner list. Leaving brings back the outer list with the node at its
    // tail, and a second leave changes nothing.
    MacroEnter(m);
    EXPECT_TRUE(InMacro);
    EXPECT_EQ(CurrentMacro, m);
    ASSERT_EQ(ObjList.size(), 1u);
    EXPECT_EQ(ObjList.Head(), innerNode);
    MacroLeave();
    EXPECT_FALSE(InMacro);
    EXPECT_EQ(CurrentMacro, nullptr);
    ASSERT_EQ(ObjList.size(), 2u);
    EXPECT_EQ(ObjList.Tail(), outerNode);

    MacroLeave();
    EXPECT_EQ(ObjList.size(), 2u);
}

TEST_F(Macros, FailedOperationInsideStillLeaves)
{
    TOMacro* source = AddMacro();
    Inside(source, otKnoten);
    TPrjWriter out;
    source->Save(out);
    std::vector<uint8_t> truncated = out.Bytes();
    truncated.resize(truncated.size() - 2);

    TOMacro* target = AddMacro();
    TPrjReader in(truncated);
    // The truncated record makes Load throw, yet the macro is left and the outer list still holds
    // the two macros.
    EXPECT_THROW(target->Load(in), PrjIOError);
    EXPECT_FALSE(InMacro);
    EXPECT_EQ(CurrentMacro, nullptr);
    EXPECT_EQ(ObjList.size(), 2u);
}

TEST_F(Macros, OperationOnAnotherMacroReturnsToTheEditedOne)
{
    TOMacro* edited = AddMacro();
    TOMacro* other = AddMacro();
    TOBauteil* innerNode = Inside(edited, otKnoten);
    MacroEnter(edited);
    // Check enters the other macro for its inner elements, then returns to the one being edited,
    // with its list current.
    other->Check();
    EXPECT_EQ(CurrentMacro, edited);
    EXPECT_EQ(ObjList.Head(), innerNode);
}

TEST_F(Macros, OperationsReachInnerElementsWhileEntered)
{
    TOMacro* m = AddMacro();
    TProbe* small = nullptr;
    {
        TMacroScope scope(*m);
        small = static_cast<TProbe*>(ObjList.Append(std::make_unique<TProbe>(1)));
        ObjList.Append(std::make_unique<TProbe>(3));
        ObjList.Append(std::make_unique<TProbe>(2));
    }
    m->Check();
    EXPECT_EQ(small->ChecksInMacro, 1);
    uint16_t tempBytes = 0;
    // The probes ask for 1, 3 and 2 bytes, and the macro reports 3, the largest, not the last one
    // it saw.
    m->CollectRequirements(tempBytes);
    EXPECT_EQ(tempBytes, 3);
    EXPECT_FALSE(InMacro);
}

TEST_F(Macros, InnerElementsContinueTheNumbering)
{
    TOMacro* m = AddMacro();
    TOBauteil* inner = Inside(m, otKnoten);
    TOBauteil* after = Node(0, 0);
    uint32_t counter = 1;
    // The numbering starts at the counter value 1.
    RenumberAll(counter);
    EXPECT_EQ(m->Number, 1u);
    EXPECT_EQ(m->Name, "MC1");
    // The macro's 32 pins take 2..33.
    EXPECT_EQ(inner->Number, 34u);
    EXPECT_EQ(after->Number, 35u);
}

TEST_F(Macros, EmptyMacroSavesBaseRecordAndFalse)
{
    TOMacro* m = AddMacro();
    TPrjWriter base;
    m->TOBauteil::Save(base);
    TPrjWriter full;
    m->Save(full);
    std::vector<uint8_t> expected = base.Bytes();
    // An empty macro writes its base record followed by one false byte for having no inner list.
    expected.push_back(0);
    EXPECT_EQ(full.Bytes(), expected);
}

TEST_F(Macros, EditedMacroSavesItsCurrentInsideAndStaysEntered)
{
    TOMacro* m = AddMacro();
    MacroEnter(m);
    CreateObjectByType(otKnoten, 10, 10);
    TPrjWriter out;
    // A macro saved while entered writes its live inner list and stays entered, so the copy has
    // one inner element.
    m->Save(out);
    EXPECT_EQ(CurrentMacro, m);
    EXPECT_EQ(ObjList.size(), 1u);
    MacroLeave();

    TOMacro* copy = AddMacro();
    TPrjReader in(out.Bytes());
    copy->Load(in);
    EXPECT_EQ(copy->HasInner, 1);
    EXPECT_EQ(copy->Inner.size(), 1u);
}

TEST_F(Macros, FindingAnInnerElementLeavesItsMacroEntered)
{
    TOMacro* m = AddMacro();
    Inside(m, otKnoten)->Name = "INNER";
    // A name not found leaves no macro entered. Finding an inner element leaves its macro entered
    // until MacroLeave.
    EXPECT_EQ(FindObjectByName("NOWHERE"), nullptr);
    EXPECT_FALSE(InMacro);
    TOBauteil* found = FindObjectByName("INNER");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(CurrentMacro, m);
    MacroLeave();
    EXPECT_EQ(FindObjectByName(m->Name), m);
}

// Answers for the sheet windows that are open.
class OpenPages : public TSheetHost {
public:
    explicit OpenPages(std::vector<int> pages) : pages_(std::move(pages)) {}
    // Hands out the recording canvas only for listed pages, with zero offsets, and nullptr for
    // every other page.
    TCanvas* PageCanvas(int page, int& offsetX, int& offsetY) override
    {
        offsetX = offsetY = 0;
        return std::find(pages_.begin(), pages_.end(), page) != pages_.end() ? &canvas_ : nullptr;
    }
    void ShowElement(TOBauteil&) override {}

private:
    std::vector<int> pages_;
    TRecordingCanvas canvas_;
};

TEST_F(Macros, SimulationCrossesTheMacroBorder)
{
    TOMacro* m = AddMacro();
    TOMacroPin* input = InnerPin(m, otMacroEingang);
    TOMacroPin* output = InnerPin(m, otMacroAusgang);
    TOKnoten* net = static_cast<TOKnoten*>(Inside(m, otKnoten));
    NodeConnect(net, input);
    NodeConnect(net, output);

    // The level set on outer input 1 passes through the inner node to the inner output and then to
    // outer output 1.
    m->InPins[0]->Value = 1;
    m->SimStep();
    EXPECT_EQ(net->Value, 1);
    EXPECT_EQ(output->Value, 1);
    EXPECT_EQ(m->OutPins[0]->Value, 1);

    OpenPages macroSheet({MacroPage});
    // With a window open on the macro page, the next step sets the inner output to 0, while the
    // outer output is expected to keep 1.
    SetSheetHost(&macroSheet);
    m->InPins[0]->Value = 0;
    m->SimStep();
    SetSheetHost(nullptr);
    EXPECT_EQ(output->Value, 0);
    EXPECT_EQ(m->OutPins[0]->Value, 1);
}

} // namespace
