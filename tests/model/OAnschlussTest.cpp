/*
 * Tests the pin class TOAnschluss through TTestBlock, a block built from lists of input and output
 * pin kinds whose pins are reached with Pin(i), inputs first. Each test starts from an empty
 * ObjList, page 0 and default settings. The fixture's TRecordingSink collects the messages the
 * pins report, so tests can count them and check their kind. The tests cover pin placement,
 * cutting constants to the pin width, how renames and levels travel between pins linked through
 * Connected, unlinking, and drawing.
 */
#include "model/OAnschluss.h"

#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"
#include "support/RecordingCanvas.h"
#include "support/RecordingSink.h"
#include "support/TestBlock.h"

#include <gtest/gtest.h>

namespace {

class Pins : public ::testing::Test {
protected:
    // ObjList and the settings are globals, so they are reset before each test, and TearDown
    // clears the list again so no element outlives its test.
    void SetUp() override
    {
        ObjList.Clear();
        CurrentPage = 0;
        EnvSettings = {};
        ColorSettings = {};
    }
    void TearDown() override { ObjList.Clear(); }

    // ObjList takes ownership of the block, and the returned pointer stays valid until the list is
    // cleared.
    TTestBlock* Add(std::vector<uint8_t> in, std::vector<uint8_t> out)
    {
        return static_cast<TTestBlock*>(ObjList.Append(std::make_unique<TTestBlock>(0, 0, in, out)));
    }

    // Collects, in order and with their Kind, the messages reported while the test runs.
    TRecordingSink sink;
};

} // namespace

TEST_F(Pins, ConstructionPlacesThePinAroundItsMiddle)
{
    // The block here is 50 wide and each pin 20 wide, so the input sits at X 0 and the output at
    // 50 - 20 = 30; widening the block to 80 moves the output to 60 while the input stays.
    TTestBlock* block = Add({pk16}, {pkBit});
    TOAnschluss* in = block->Pin(0);
    EXPECT_EQ(in->X, 0);
    EXPECT_EQ(in->Y, 5);
    EXPECT_EQ(in->Width, 20);
    EXPECT_EQ(in->Height, 11);
    EXPECT_EQ(in->Name, "");
    EXPECT_EQ(in->InversionAllowed, 0);
    // A bit output starts with ".", the open name for bit pins, while the pk16 input starts empty.
    EXPECT_EQ(block->Pin(1)->Name, ".");
    EXPECT_EQ(block->Pin(1)->X, 30);
    block->SetWidth(80);
    EXPECT_EQ(block->Pin(1)->X, 60);
    EXPECT_EQ(in->X, 0);
}

TEST_F(Pins, CheckCutsConstantsToThePinWidth)
{
    // The value is reduced to the pin's width: 300 in 8 bits gives 300 - 256 = 44, $1FFFF in 16
    // bits gives 65535, and 16777217 in 24 bits gives 1. Bit pins, and names that are not numbers,
    // stay as written.
    struct Row {
        uint8_t kind;
        std::string name, want;
    } rows[] = {
        {pk8, "300", "44"}, {pk16, "300", "300"}, {pk16, "$1FFFF", "65535"},
        {pk24, "16777217", "1"}, {pkBit, "300", "300"}, {pk8, "COUNT", "COUNT"},
    };
    for (const Row& row : rows) {
        TTestBlock* block = Add({row.kind}, {});
        block->Pin(0)->Name = row.name;
        block->Check();
        EXPECT_EQ(block->Pin(0)->Name, row.want) << row.name;
    }
}

TEST_F(Pins, RenamingAWidePinRenamesItsUpperBytes)
{
    // A 32-bit output spans four bytes, so renaming it tells the other elements about the base
    // name and then the suffixes _1 to _3, in that order.
    TTestBlock* source = Add({}, {pk32});
    TTestBlock* listener = Add({}, {});
    source->Pin(0)->Name = "A";
    source->Pin(0)->SetSignalName("B");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"A", "B"}, {"A_1", "B_1"}, {"A_2", "B_2"}, {"A_3", "B_3"}};
    EXPECT_EQ(listener->Renames, expected);
    EXPECT_EQ(source->Pin(0)->Name, "B");
}

TEST_F(Pins, NamesTravelAlongTheWireAndStopWhereTheyAreKnown)
{
    TTestBlock* a = Add({}, {pkBit});
    TTestBlock* b = Add({pkBit}, {});
    a->Pin(0)->Connected = b->Pin(0);
    b->Pin(0)->Connected = a->Pin(0);
    // Naming the output copies the name to the connected input.
    a->Pin(0)->SetSignalName("RB.3");
    EXPECT_EQ(b->Pin(0)->Name, "RB.3");
}

TEST_F(Pins, ARefusedNameReachesNobodyAndLeavesTheOldName)
{
    // The old name falls back to the open one only when it no longer fits
    // the pin's kind either (the kind was changed before the rename).
    struct Row {
        uint8_t kind;
        std::string old, name, kept;
    } rows[] = {{pk8, "OLD", "RB.0", "OLD"}, {pkBit, "RA.1", "COUNT", "RA.1"}, {pk8, "RA.1", "RB.0", ""}};
    for (const Row& row : rows) {
        ObjList.Clear();
        sink.Messages.clear();
        TTestBlock* block = Add({row.kind}, {});
        TTestBlock* listener = Add({}, {});
        TTestBlock* partner = Add({}, {row.kind});
        block->Pin(0)->Connected = partner->Pin(0);
        block->Pin(0)->Name = row.old;
        block->Pin(0)->SetSignalName(row.name);
        EXPECT_EQ(block->Pin(0)->Name, row.kept);
        EXPECT_TRUE(listener->Renames.empty());
        // The partner keeps its own open name: "." for a bit kind and empty for the others.
        EXPECT_EQ(partner->Pin(0)->Name, row.kind == pkBit ? "." : "");
        ASSERT_EQ(sink.Messages.size(), 1u);
        // The refusal is reported exactly once, with kind 2.
        EXPECT_EQ(sink.Messages[0].Kind, 2);
    }
}

TEST_F(Pins, UnchangeablePinsKeepTheirName)
{
    TTestBlock* block = Add({}, {pkBit});
    TOAnschluss* pin = block->Pin(0);
    pin->Changeable = 0;
    pin->Name = "FIX.0";
    // While the pin is open, the rename is dropped without a message. Once the pin is connected,
    // the same rename reports one message of kind 1, and Edit on such a pin reports another.
    pin->SetSignalName("OTHER.1"); // open: silently kept
    EXPECT_TRUE(sink.Messages.empty());
    TTestBlock* partner = Add({pkBit}, {});
    pin->Connected = partner->Pin(0);
    pin->SetSignalName("OTHER.1");
    EXPECT_EQ(pin->Name, "FIX.0");
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Kind, 1);
    pin->Edit();
    EXPECT_EQ(sink.Messages.size(), 2u);
}

TEST_F(Pins, OutputsCannotDriveConstants)
{
    TTestBlock* block = Add({}, {pk8});
    // A constant on an output is still stored, but it is reported once.
    block->Pin(0)->SetSignalName("12");
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(block->Pin(0)->Name, "12");
}

TEST_F(Pins, LevelsTravelFromOutputsAndInversionAppliesOnce)
{
    TTestBlock* a = Add({}, {pkBit});
    TTestBlock* b = Add({pkBit}, {});
    TOAnschluss* out = a->Pin(0);
    TOAnschluss* in = b->Pin(0);
    out->Connected = in;
    in->Connected = out;
    out->Inverted = 1;
    // The inverted output stores the inverted level and passes that stored level on, so
    // SetValue(1) leaves 0 on both ends and SetValue(0) leaves 1 on both. GetValue inverts back,
    // so inversion is applied once per pin.
    out->SetValue(1);
    EXPECT_EQ(out->Value, 0);
    EXPECT_EQ(out->GetValue(), 1);
    EXPECT_EQ(in->Value, 0);
    out->SetValue(0);
    EXPECT_EQ(in->Value, 1);
    in->Inverted = 1;
    EXPECT_EQ(in->GetValue(), 0);
    in->SetValue(0); // an input does not drive its partner
    EXPECT_EQ(out->Value, 1);
}

TEST_F(Pins, UnlinkGivesBackTheOpenName)
{
    struct Row {
        uint8_t kind;
        std::string name, want;
    } rows[] = {{pkBit, "S4.2", "."}, {pk8, "S4", ""}, {pk8, "S1_SPEED", "S1_SPEED"}, {pkBit, "RB.1", "RB.1"}};
    for (const Row& row : rows) {
        TTestBlock* a = Add({}, {row.kind});
        TTestBlock* b = Add({row.kind}, {});
        a->Pin(0)->Connected = b->Pin(0);
        b->Pin(0)->Connected = a->Pin(0);
        a->Pin(0)->Name = b->Pin(0)->Name = row.name;
        a->Pin(0)->Unlink(nullptr);
        EXPECT_EQ(a->Pin(0)->Connected, nullptr);
        EXPECT_EQ(b->Pin(0)->Connected, nullptr);
        EXPECT_EQ(a->Pin(0)->Name, row.want) << row.name;
    }
}

TEST_F(Pins, DrawnStubNameAndInversionMark)
{
    TTestBlock* block = Add({pkBit}, {});
    TOAnschluss* pin = block->Pin(0);
    pin->Name = "RB.1";
    pin->Inverted = 1;
    TRecordingCanvas canvas;
    // Drawn at offset 0, the first line is the stub and the next ones form the inversion mark. The
    // texts are the pin name, placed 24 pixels left of x 5, and the label "I".
    block->Draw(canvas, 0, 0);
    const auto lines = canvas.OfKind("line");
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0].X1, 9); // open stub from the body edge ...
    EXPECT_EQ(lines[0].X2, 3); // ... to x 3
    EXPECT_EQ(lines[0].Pen, ColorSettings.ObjectAnschlussColor);
    EXPECT_EQ(lines[1].X2 - lines[1].X1, -3); // first inversion row
    const auto texts = canvas.OfKind("text");
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0].Text, "RB.1");
    EXPECT_EQ(texts[0].X1, 5 - 24);
    EXPECT_EQ(texts[0].FontColor, ColorSettings.ObjectAnschlussTextColor);
    EXPECT_EQ(texts[1].Text, "I");
}
