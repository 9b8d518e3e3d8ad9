/*
 * Exercises the page-spanning label element, whose source role sits on a net's driving side and
 * whose target role repeats that net on another sheet under the same name. Labels are created
 * through the plan fixture on a chosen CurrentPage. They are then checked for default naming and
 * for the pin geometry each role sets. Other tests follow how net names, renames, deletions and
 * simulated levels pass from a source to every target of its name, and how current and older
 * records save, load and get refused. BuildTwoSheets leaves CurrentPage at 1.
 */
#include "blocks/logic/OSPL.h"

#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RecordStream.h"
#include "model/Settings.h"
#include "support/PlanFixture.h"
#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Label : public TPlanTest {
protected:
    // Sets CurrentPage before creating the label, since the label's page and default name depend
    // on it; the role is set before any name, and an empty name keeps the default one.
    TOSPL* NewLabel(int page, uint8_t role = lrSource, const std::string& name = "")
    {
        CurrentPage = page;
        auto* label = static_cast<TOSPL*>(CreateObjectByType(otSPL, 300, 100));
        label->SetRole(role);
        if (!name.empty())
            label->SetName(name);
        return label;
    }

    // Page 0: a block's output wired to a source label. Page 1: a target of
    // the same name wired to another block's input.
    void BuildTwoSheets()
    {
        CurrentPage = 0;
        driver = Block(100, 100);
        driverNode = Node(200, 110);
        source = NewLabel(0);
        Wire({driverNode, driver->Pin(1)});
        Wire({driverNode, source->Pin});
        target = NewLabel(1, lrTarget, source->Name);
        CurrentPage = 1;
        reader = Block(500, 100);
        readerNode = Node(400, 110);
        Wire({readerNode, target->Pin});
        Wire({readerNode, reader->Pin(0)});
    }

    TTestBlock* driver = nullptr;
    TTestBlock* reader = nullptr;
    TOKnoten* driverNode = nullptr;
    TOKnoten* readerNode = nullptr;
    TOSPL* source = nullptr;
    TOSPL* target = nullptr;
};

// Serialises one element into a fresh writer and returns the bytes, so tests can inspect a record,
// alter it and feed it to Load.
std::vector<uint8_t> Saved(TOBauteil& element)
{
    TPrjWriter out;
    element.Save(out);
    return out.Bytes();
}

// Default names are P, the page index plus one, a colon and the lowest free X number among that
// page's sources: page 1 gives P2:X1 then P2:X2, page 0 gives P1:X1.
TEST_F(Label, DefaultNameIsTheFirstFreeSourceNameOfItsPage)
{
    TOSPL* first = NewLabel(1);
    EXPECT_EQ(first->Name, "P2:X1");
    EXPECT_EQ(first->Pin->Description, "P2:X1");
    EXPECT_EQ(NewLabel(1)->Name, "P2:X2");
    EXPECT_EQ(NewLabel(0)->Name, "P1:X1");
    // A target of a free name does not take it.
    NewLabel(4, lrTarget, "P5:X1");
    EXPECT_EQ(NewLabel(4)->Name, "P5:X1");
    // Passing first itself leaves its own name free, so the answer for page 1 is again P2:X1
    // rather than P2:X3.
    EXPECT_EQ(FreshLabelName(1, first), "P2:X1");
}

// A source is 50 by 20 with Flag 1 and an input pin on the left at (0, 5), whose name may change
// and which takes no inversion.
TEST_F(Label, RolesSetPinTypeSideAndRenaming)
{
    TOSPL* label = NewLabel(0);
    EXPECT_EQ(label->Width, 50);
    EXPECT_EQ(label->Height, 20);
    EXPECT_EQ(label->Flag, 1);
    EXPECT_EQ(label->Pin->Typ, otInput);
    EXPECT_EQ(label->Pin->Flag, psLeft);
    EXPECT_EQ(label->Pin->X, 0);
    EXPECT_EQ(label->Pin->Y, 5);
    EXPECT_EQ(label->Pin->Changeable, 1);
    EXPECT_EQ(label->Pin->InversionAllowed, 0);
    // Turning to a target flips the pin to an output on the right at X 30, the width 50 less 20,
    // and makes its name unchangeable.
    label->SetRole(lrTarget);
    EXPECT_EQ(label->Flag, 0);
    EXPECT_EQ(label->Pin->Typ, otOutput);
    EXPECT_EQ(label->Pin->Flag, psRight);
    EXPECT_EQ(label->Pin->X, 30);
    EXPECT_EQ(label->Pin->Changeable, 0);
}

// With signal naming on, tidying gives the driver's output a generated net name holding a dot, and
// that name must reach the source, the target on page 1, the node behind it and the reader's
// input.
TEST_F(Label, TargetsOnAnotherSheetCarryTheSourceNet)
{
    BuildTwoSheets();
    EnvSettings.Signale = true;
    TidyProject();
    const std::string net = driver->Pin(1)->Name;
    EXPECT_NE(net.find('.'), std::string::npos);
    EXPECT_NE(net, ".");
    EXPECT_EQ(source->Pin->Name, net);
    EXPECT_EQ(target->Pin->Name, net);
    EXPECT_EQ(readerNode->Name, net);
    EXPECT_EQ(reader->Pin(0)->Name, net);

    // A net named by hand travels too, and a later tidy-up keeps it.
    driverNode->SetSignalName("RB.3");
    // Renaming the driving node alone is enough for the reader across the sheet to show RB.3.
    EXPECT_EQ(reader->Pin(0)->Name, "RB.3");
    readerNode->SetSignalName("RC.1"); // the target's net renamed on its own
    // The tidy-up must pull the target's net back to its source's RB.3, overwriting the RC.1 given
    // on page 1.
    TidyProject();
    EXPECT_EQ(reader->Pin(0)->Name, "RB.3");
    EXPECT_EQ(readerNode->Name, "RB.3");
}

TEST_F(Label, SourceAndTargetOnOneNetStillEndTheRename)
{
    BuildTwoSheets();
    // The extra wire joins the target's node to the driver's node, so a rename reaches the source,
    // crosses to the target and arrives back on its own net; it must still finish and leave all
    // three named RA.0.
    Wire({readerNode, Node(400, 200), driverNode}); // the target's net loops back
    driverNode->SetSignalName("RA.0");
    EXPECT_EQ(reader->Pin(0)->Name, "RA.0");
    EXPECT_EQ(source->Pin->Name, "RA.0");
    EXPECT_EQ(target->Pin->Name, "RA.0");
}

// A target whose name matches no source has no net to copy, so the tidy-up leaves the RA.2 set
// through its node.
TEST_F(Label, TargetOfAMissingSourceKeepsItsNet)
{
    TOSPL* orphan = NewLabel(0, lrTarget, "Nowhere");
    TOKnoten* node = Node(400, 110);
    Wire({node, orphan->Pin});
    node->SetSignalName("RA.2");
    TidyProject();
    EXPECT_EQ(orphan->Pin->Name, "RA.2");
}

// Renaming a source renames the targets of its old name, pin description included, and no others:
// targetOfB keeps P1:X2.
TEST_F(Label, RenamingASourceTakesItsTargetsAlong)
{
    TOSPL* a = NewLabel(0);
    TOSPL* b = NewLabel(0);
    TOSPL* targetOfA = NewLabel(1, lrTarget, a->Name);
    TOSPL* targetOfB = NewLabel(1, lrTarget, b->Name);
    a->SetName("Motor");
    EXPECT_EQ(targetOfA->Name, "Motor");
    EXPECT_EQ(targetOfA->Pin->Description, "Motor");
    EXPECT_EQ(targetOfB->Name, "P1:X2");
    // A target's rename is its own.
    targetOfA->SetName("P1:X2");
    // Renaming a target, even to another source's name, changes neither source nor any other
    // target.
    EXPECT_EQ(a->Name, "Motor");
    EXPECT_EQ(targetOfB->Name, "P1:X2");
    // Names are cut to 64 characters, here from 70.
    a->SetName(std::string(70, 'n'));
    EXPECT_EQ(a->Name.size(), 64u);
}

// Deleting a source renames every target of its name to NC, on pages 1 and 2 alike, and leaves
// targets of other names as they were.
TEST_F(Label, DeletingASourceLeavesItsTargetsNamedNC)
{
    TOSPL* a = NewLabel(0);
    TOSPL* other = NewLabel(0);
    TOSPL* t1 = NewLabel(1, lrTarget, a->Name);
    TOSPL* t2 = NewLabel(2, lrTarget, a->Name);
    TOSPL* t3 = NewLabel(2, lrTarget, other->Name);
    DeleteObject(a);
    EXPECT_EQ(t1->Name, "NC");
    EXPECT_EQ(t2->Pin->Description, "NC");
    EXPECT_EQ(t3->Name, other->Name);
    DeleteObject(t1); // a target leaves the others alone
    EXPECT_EQ(t2->Name, "NC");

    // Of two sources of one name, the one left keeps the targets.
    TOSPL* twin = NewLabel(0, lrSource, other->Name);
    DeleteObject(twin);
    EXPECT_EQ(t3->Name, other->Name);
    DeleteObject(other);
    EXPECT_EQ(t3->Name, "NC");
}

// A second target on page 2 with its own reader, plus a second source of the same name, check that
// each driver level reaches both readers and both labels' Value bytes while SimRunning is set.
TEST_F(Label, LevelsTravelFromTheSourceToEveryTarget)
{
    BuildTwoSheets();
    TOSPL* second = NewLabel(2, lrTarget, source->Name);
    TOKnoten* secondNode = Node(400, 300);
    TTestBlock* secondReader = Block(500, 300);
    Wire({secondNode, second->Pin});
    Wire({secondNode, secondReader->Pin(0)});
    // Another source of the same name must not hand the level back and forth.
    NewLabel(0, lrSource)->SetName(source->Name);
    SimRunning = true;
    // The sequence repeats 1, so a level that holds is checked as well as each change.
    for (uint8_t level : {1, 0, 1, 1}) {
        driver->Pin(1)->SetValue(level);
        EXPECT_EQ(reader->Pin(0)->Value, level);
        EXPECT_EQ(secondReader->Pin(0)->Value, level);
        EXPECT_EQ(source->Value, level);
        EXPECT_EQ(target->Value, level);
    }
    // Outside the simulation the value byte stays the selection mark.
    SimRunning = false;
    source->Value = 0;
    driver->Pin(1)->SetValue(0);
    EXPECT_EQ(reader->Pin(0)->Value, 0);
    EXPECT_EQ(source->Value, 0);
}

TEST_F(Label, RecordRoundTripOfBothRoles)
{
    for (uint8_t role : {lrSource, lrTarget}) {
        TOSPL* label = NewLabel(3, role, "Pump");
        label->Width = 80;
        const std::vector<uint8_t> bytes = Saved(*label);
        ASSERT_GE(bytes.size(), 3u);
        // The record ends with the width as a low and a high byte, then the role byte: width 80
        // gives 80, 0, role.
        EXPECT_EQ(bytes[bytes.size() - 3], 80);
        EXPECT_EQ(bytes[bytes.size() - 2], 0);
        EXPECT_EQ(bytes.back(), role);

        TOSPL copy(0, 0);
        TPrjReader in(bytes);
        copy.Load(in);
        // Load must consume the whole record, and the copy takes page, name, role and pin side
        // from it; a target's pin X is 80 less 20, that is 60.
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(copy.Name, "Pump");
        EXPECT_EQ(copy.Pin->Description, "Pump");
        EXPECT_EQ(copy.Role, role);
        EXPECT_EQ(copy.Page, 3);
        EXPECT_EQ(copy.Pin->Typ, role == lrSource ? otInput : otOutput);
        EXPECT_EQ(copy.Pin->X, role == lrSource ? 0 : 60);
        // Saving the loaded copy must give the same bytes, so nothing is lost or added on the way.
        EXPECT_EQ(Saved(copy), bytes);
    }
}

TEST_F(Label, CorruptRoleOrPinTypeIsRefused)
{
    TOSPL* label = NewLabel(0, lrTarget, "X");
    const std::vector<uint8_t> bytes = Saved(*label);
    // The label's base fields (type, name "X", number, flag, page, X, Y,
    // reserved), then the pin's inverted, kind and description "X".
    const size_t pinType = 1 + 2 + 4 + 1 + 2 + 2 + 2 + 4 + 1 + 1 + 2;
    ASSERT_EQ(bytes[pinType], otOutput);
    struct Row {
        size_t Offset;
        uint8_t Value;
    } rows[] = {{bytes.size() - 1, 2}, {pinType, 7}, {pinType, 0}};
    for (const Row& row : rows) {
        std::vector<uint8_t> bad = bytes;
        bad[row.Offset] = row.Value;
        TOSPL copy(0, 0);
        TPrjReader in(bad);
        EXPECT_THROW(copy.Load(in), PrjIOError) << row.Offset;
    }
    // A record cut after 14 bytes must also throw.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 14);
    TOSPL copy(0, 0);
    TPrjReader in(cut);
    EXPECT_THROW(copy.Load(in), PrjIOError);
}

// Under PasteMode a loaded source gets a dash appended, so Valve becomes Valve-, while a target
// keeps Valve; the flag is cleared right after Load so only that load sees it.
TEST_F(Label, PastedSourceGetsADashAndTargetKeepsItsName)
{
    for (uint8_t role : {lrSource, lrTarget}) {
        const std::vector<uint8_t> bytes = Saved(*NewLabel(0, role, "Valve"));
        PasteMode = true;
        TOSPL copy(0, 0);
        TPrjReader in(bytes);
        copy.Load(in);
        PasteMode = false;
        const std::string want = role == lrSource ? "Valve-" : "Valve";
        EXPECT_EQ(copy.Name, want);
        EXPECT_EQ(copy.Pin->Description, want);
    }
}

// The older record: base fields, the page, the pin, role, direction, 256 bytes.
std::vector<uint8_t> OldRecord(uint8_t pinType, uint8_t role, uint8_t direction)
{
    TPrjWriter out;
    out.WriteByte(otSPL);
    out.WriteWord(120);
    out.WriteWord(40);
    out.WriteByte(70); // width low byte
    out.WriteByte(0);
    out.WriteWord(20);
    out.WriteWord(5);
    out.WriteShortString("Old");
    out.WriteByte(6); // page
    // The pin's part starts with its type; the side byte written below follows it, left for an
    // input and right for an output.
    out.WriteByte(pinType);
    out.WriteWord(0);
    out.WriteWord(0);
    out.WriteByte(0);
    out.WriteByte(0);
    out.WriteWord(0);
    out.WriteWord(6);
    // RB.1 is the pin's net name, which LoadOld must keep.
    out.WriteShortString("RB.1");
    out.WriteByte(pinType == otInput ? psLeft : psRight);
    out.WriteBool(false);
    out.WriteByte(role);
    out.WriteByte(direction);
    // The record ends in 256 zero bytes, which LoadOld must read through, since the test expects
    // nothing left over.
    for (int i = 0; i < 256; ++i)
        out.WriteByte(0);
    return out.Bytes();
}

TEST_F(Label, OlderRecordsTakeTheirRoleFromTheDirectionByte)
{
    struct Row {
        uint8_t PinType, Role, Direction, WantRole;
    } rows[] = {{otInput, lrSource, 1, lrSource}, {otOutput, lrSource, 0, lrTarget}, {otOutput, lrTarget, 0, lrTarget}};
    for (const Row& row : rows) {
        const std::vector<uint8_t> bytes = OldRecord(row.PinType, row.Role, row.Direction);
        TOSPL copy(0, 0);
        TPrjReader in(bytes);
        copy.LoadOld(in);
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(copy.Role, row.WantRole);
        EXPECT_EQ(copy.Page, 6);
        EXPECT_EQ(copy.Pin->Page, 6);
        EXPECT_EQ(copy.Width, 70);
        EXPECT_EQ(copy.Pin->Name, "RB.1");
        EXPECT_EQ(copy.Pin->Description, "Old");
        EXPECT_EQ(copy.Flag, row.WantRole == lrSource ? 1 : 0);
        // A loaded target's pin sits at the record's width 70 less 20, which is 50.
        EXPECT_EQ(copy.Pin->X, row.WantRole == lrSource ? 0 : 50);
    }
    // A role byte of 3 must throw even with direction 1.
    std::vector<uint8_t> bad = OldRecord(otInput, 3, 1);
    TOSPL copy(0, 0);
    TPrjReader in(bad);
    EXPECT_THROW(copy.LoadOld(in), PrjIOError);
}

// The label at (300, 100) named Fan12 widens to 70; a source's arrow runs from x 310 to a tip at
// (360, 110), and a target's is mirrored with its tip at (310, 110).
TEST_F(Label, DrawsAnArrowSizedToItsName)
{
    struct Row {
        uint8_t Role;
        std::vector<std::pair<int, int>> Outline; // corners from the top edge's start
    } rows[] = {
        {lrSource, {{310, 100}, {350, 100}, {360, 110}, {350, 120}, {310, 120}}},
        {lrTarget, {{360, 100}, {320, 100}, {310, 110}, {320, 120}, {360, 120}}},
    };
    for (const Row& row : rows) {
        TOSPL* label = NewLabel(0, row.Role, "Fan12");
        TRecordingCanvas canvas;
        label->Draw(canvas, 0, 0);
        EXPECT_EQ(label->Width, 70); // 5 characters of 6 units + 40
        EXPECT_EQ(label->Pin->X, row.Role == lrSource ? 0 : 50);
        // The outline is the last five lines before the pin's stub.
        std::vector<std::pair<int, int>> corners;
        for (const TDrawOp& op : canvas.OfKind("line"))
            if (op.Pen == ColorSettings.ObjectBorderColor)
                corners.emplace_back(op.X1, op.Y1);
        ASSERT_GE(corners.size(), 5u);
        corners.erase(corners.begin(), corners.end() - 5);
        EXPECT_EQ(corners, row.Outline) << int(row.Role);
        bool nameDrawn = false;
        for (const TDrawOp& text : canvas.OfKind("text"))
            nameDrawn |= text.Text == "Fan12";
        EXPECT_TRUE(nameDrawn);
    }
}

} // namespace
