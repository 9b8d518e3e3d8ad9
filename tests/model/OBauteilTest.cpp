/*
 * Tests the element base class TOBauteil, mostly through the TTestBlock the fixture appends to
 * ObjList. The tests cover grid snapping, the exact byte layout of saved records, loading current,
 * corrupt and older records, pasting, renumbering and naming, turning signal names into operands,
 * and drawing with the configured colours. Every test starts from an empty list, page 0, paste and
 * macro mode off, default settings and no aborted build. LastNumber and Saved turn recorded
 * messages and saved records into values that the tests compare.
 */
#include "model/OBauteil.h"

#include "model/DFehler.h"
#include "model/ElementTypes.h"
#include "model/MessageCatalogue.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RecordStream.h"
#include "model/Settings.h"
#include "support/RecordingCanvas.h"
#include "support/RecordingSink.h"
#include "support/TestBlock.h"

#include <gtest/gtest.h>

namespace {

// Each test starts with an empty plan, page 0 and default settings.
class ElementBase : public ::testing::Test {
protected:
    // Loading, renaming and checking read these globals, so each one is reset here to keep the
    // tests independent of each other.
    void SetUp() override
    {
        ObjList.Clear();
        CurrentPage = 0;
        PasteMode = false;
        InMacro = false;
        EnvSettings = {};
        ColorSettings = {};
        BuildAborted = 0;
    }
    void TearDown() override
    {
        ObjList.Clear();
    }

    TTestBlock* Add(int x = 0, int y = 0, std::vector<uint8_t> in = {pkBit}, std::vector<uint8_t> out = {pkBit})
    {
        return static_cast<TTestBlock*>(ObjList.Append(std::make_unique<TTestBlock>(x, y, in, out)));
    }

    TRecordingSink sink;
};

// The catalogue number of the last message the sink recorded; 0 for none.
int LastNumber(const TRecordingSink& sink)
{
    // Only the end of the recorded text is compared, so any text before the catalogue text is
    // ignored. Empty catalogue texts are skipped because they would match anything. The first
    // number in MessageNumbers order that matches wins, and -1 means a message was recorded that
    // matches no entry.
    if (sink.Messages.empty())
        return 0;
    const std::string& text = sink.Messages.back().Text;
    for (int n : MessageNumbers()) {
        const std::string message = MessageText(n);
        if (!message.empty() && text.size() >= message.size()
            && text.compare(text.size() - message.size(), message.size(), message) == 0)
            return n;
    }
    return -1;
}

std::vector<uint8_t> Saved(TOBauteil& e)
{
    // Serialises one element into a fresh writer and returns the bytes it wrote.
    TPrjWriter out;
    e.Save(out);
    return out.Bytes();
}

} // namespace

TEST_F(ElementBase, NewElementsSnapToTheGridTowardZero)
{
    struct Row {
        int x, y, wantX, wantY;
    } rows[] = {{-7, 23, 0, 20}, {37, 58, 30, 50}, {-15, -25, -10, -20}, {100, 0, 100, 0}};
    for (const Row& row : rows) {
        TOBauteil e(nullptr, row.x, row.y);
        EXPECT_EQ(e.X, row.wantX);
        EXPECT_EQ(e.Y, row.wantY);
        EXPECT_EQ(e.Width, 50);
        EXPECT_EQ(e.Flag, 1);
        EXPECT_EQ(e.Visible, 1);
        EXPECT_EQ(e.Page, 0);
    }
}

TEST_F(ElementBase, BlockRecordIsByteExact)
{
    TTestBlock* block = Add(120, 40);
    block->Name = "LG7";
    block->Number = 7;
    block->Pin(0)->Name = "RB.0";
    block->Pin(0)->Number = 8;
    block->Pin(1)->Inverted = 1;
    block->Pin(1)->Number = 9;
    // Multi-byte fields are little-endian: the number 7 takes four bytes, the page two, and X 120
    // and Y 40 two each. A name is written as a length byte followed by its characters.
    const std::vector<uint8_t> expected = {
        // block: type, "LG7", number 7, flag 1, page 0, X 120, Y 40, reserved 0
        3, 3, 'L', 'G', '7', 7, 0, 0, 0, 1, 0, 0, 120, 0, 40, 0, 0, 0, 0, 0,
        // input pin: inverted 0, kind 0, "I", then its base: type 1, "RB.0", number 8, flag 0, page 0, reserved
        0, 0, 1, 'I', 1, 4, 'R', 'B', '.', '0', 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        // output pin: inverted 1, kind 0, "Q", type 2, ".", number 9, flag 1, page 0, reserved
        1, 0, 1, 'Q', 2, 1, '.', 9, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0,
    };
    EXPECT_EQ(Saved(*block), expected);

    // Loading must consume the whole record, and saving the loaded copy must give the same bytes
    // back.
    TTestBlock copy(0, 0);
    TPrjReader in(expected);
    copy.Load(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(copy.Name, "LG7");
    EXPECT_EQ(copy.X, 120);
    EXPECT_EQ(copy.Pin(0)->Name, "RB.0");
    EXPECT_EQ(copy.Pin(1)->Inverted, 1);
    EXPECT_EQ(Saved(copy), expected);
}

TEST_F(ElementBase, NegativePositionsAreSavedAsZero)
{
    TTestBlock* block = Add();
    block->X = -10;
    const std::vector<uint8_t> bytes = Saved(*block);
    // With this block's two-character name, the layout above puts X's low byte at offset 11.
    // Saving also clamps the element's own X to 0.
    EXPECT_EQ(bytes[11], 0);
    EXPECT_EQ(block->X, 0);
}

TEST_F(ElementBase, CorruptRecordsAreRefused)
{
    TTestBlock* block = Add();
    std::vector<uint8_t> good = Saved(*block);

    // Each corruption changes a single byte: an unknown type, page 256, or an invalid first pin
    // kind. Each one must make Load throw PrjIOError.
    std::vector<uint8_t> wrongType = good;
    wrongType[0] = 5;
    std::vector<uint8_t> pageTooHigh = good;
    pageTooHigh[9] = 0x00; // page low byte at offset 2 + name
    pageTooHigh[10] = 0x01; // page 256
    std::vector<uint8_t> badKind = good;
    badKind[21] = 9; // the first pin's kind
    for (const auto& bytes : {wrongType, pageTooHigh, badKind}) {
        TTestBlock copy(0, 0);
        TPrjReader in(bytes);
        EXPECT_THROW(copy.Load(in), PrjIOError);
    }
    // Every truncation of a valid record, including the empty one, must throw rather than leave a
    // partly loaded element unnoticed.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        TTestBlock copy(0, 0);
        TPrjReader in(std::span<const uint8_t>(good).first(cut));
        EXPECT_THROW(copy.Load(in), PrjIOError) << "cut at " << cut;
    }
}

TEST_F(ElementBase, PastedElementsMoveAndAreSelected)
{
    struct Row {
        int x, y, wantX, wantY;
    } rows[] = {{3960, 100, 3910, 150}, {100, 3950, 150, 3900}, {0, 0, 50, 50}};
    for (const Row& row : rows) {
        TTestBlock block(row.x, row.y);
        const std::vector<uint8_t> bytes = Saved(block);
        // Load reads CurrentPage and PasteMode, so the copy lands on page 3 with its pins, is
        // selected (Value 1), and leaves its pins unselected; both globals are restored before the
        // checks.
        CurrentPage = 3;
        PasteMode = true;
        TTestBlock copy(0, 0);
        TPrjReader in(bytes);
        copy.Load(in);
        PasteMode = false;
        CurrentPage = 0;
        EXPECT_EQ(copy.X, row.wantX);
        EXPECT_EQ(copy.Y, row.wantY);
        EXPECT_EQ(copy.Value, 1);
        EXPECT_EQ(copy.Page, 3);
        EXPECT_EQ(copy.Pin(0)->Page, 3);
        EXPECT_EQ(copy.Pin(0)->Value, 0);
    }
}

TEST_F(ElementBase, OldRecordsLoad)
{
    // A node of the predecessor: type, X, Y, page byte 11, b, height, number, name.
    const std::vector<uint8_t> node = {4, 50, 0, 60, 0, 11, 0, 5, 0, 3, 0, 1, '.'};
    // The preset page 7 and the record's page byte 11 both give way: after LoadOld, the node is on
    // page 0.
    TOBauteil e(nullptr, 0, 0);
    e.Typ = otKnoten;
    e.Page = 7;
    TPrjReader in(node);
    e.LoadOld(in);
    EXPECT_EQ(e.Page, 0);
    EXPECT_EQ(e.X, 50);
    EXPECT_EQ(e.Y, 60);
    EXPECT_EQ(e.Height, 5);
    EXPECT_EQ(e.Number, 3u);

    // A block: the two bytes are its width; its pins follow with side and inversion.
    const std::vector<uint8_t> block = {3, 10, 0, 20, 0, 0x2C, 0x01, 50, 0, 9, 0, 3, 'L', 'G', '9',
                                        1, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 1, '.', 0, 1};
    // Read little-endian, 0x2C, 0x01 is 300, the block's width. The pin's old record follows the
    // block's and is read by the pin's own LoadOld, which leaves nothing unread.
    TTestBlock b(0, 0, {pkBit}, {});
    TPrjReader blockIn(block);
    b.LoadOld(blockIn);
    b.Pin(0)->LoadOld(blockIn);
    EXPECT_EQ(b.Width, 300);
    EXPECT_EQ(b.Name, "LG9");
    EXPECT_EQ(b.Pin(0)->Inverted, 1);
    EXPECT_EQ(blockIn.Remaining(), 0u);
}

TEST_F(ElementBase, RenumberNamesOnlyAutomaticallyNamedElements)
{
    struct Row {
        std::string name;
        bool single;
        std::string want;
    } rows[] = {
        {"LG", false, "LG1"},      {"LG12", false, "LG1"}, {"LGX", false, "LGX"},
        {"Motor", false, "Motor"}, {"LG5", true, "LG1"},
    };
    for (const Row& row : rows) {
        ObjList.Clear();
        // The type counters are global too, so each row resets them along with the list.
        ResetTypeCounters();
        EnvSettings.SingleNumbering = row.single;
        TTestBlock* block = Add();
        block->Name = row.name;
        uint32_t counter = 1;
        // LG and LG12 count as automatic names and become LG1; LGX and Motor are kept; with
        // SingleNumbering, LG5 becomes LG1. The block takes number 1 and its two pins 2 and 3,
        // which leaves the counter at 4.
        block->Renumber(counter);
        EXPECT_EQ(block->Name, row.want) << row.name;
        EXPECT_EQ(block->Number, 1u);
        EXPECT_EQ(block->Pin(1)->Number, 3u);
        EXPECT_EQ(counter, 4u);
    }
}

TEST_F(ElementBase, AUserNameStartingWithThePrefixSurvives)
{
    TTestBlock* block = Add();
    // What follows the prefix here is not a number, so the name is kept, as LGX is above.
    block->Prefix = "PO";
    block->Name = "POWER";
    uint32_t counter = 4;
    block->Renumber(counter);
    EXPECT_EQ(block->Name, "POWER");
}

TEST_F(ElementBase, SetNameTellsEveryElement)
{
    TTestBlock* a = Add();
    TTestBlock* b = Add();
    a->Number = 4;
    a->Name = "LG4";
    // SetName tells the other elements the old and the new name. An empty name restores the
    // automatic name built from the prefix and Number (LG4), and names longer than 64 characters
    // are cut to 64.
    a->SetName("Motor");
    EXPECT_EQ(a->Name, "Motor");
    ASSERT_EQ(b->Renames.size(), 1u);
    EXPECT_EQ(b->Renames[0], std::make_pair(std::string("LG4"), std::string("Motor")));

    a->SetName("");
    EXPECT_EQ(a->Name, "LG4");
    b->Renames.clear();
    a->SetName("LG"); // the prefix itself: kept, nobody told
    EXPECT_EQ(a->Name, "LG");
    EXPECT_TRUE(b->Renames.empty());
    a->SetName(std::string(80, 'x'));
    EXPECT_EQ(a->Name.size(), 64u);
}

TEST_F(ElementBase, OperandOfASignal)
{
    struct Row {
        std::string name;
        bool silent;
        std::string want;
        int message;
    } rows[] = {
        {"PORTB.3", false, "PORTB,3", 0}, {"COUNT", false, "COUNT", 0},
        {"FLAGS,2", false, "FLAGS,2", 0}, {"", false, "???", 0},
        {"PORTB.x", false, "PORTB,x", 53}, {"PORTB.x", true, "PORTB,???", 0},
    };
    for (const Row& row : rows) {
        sink.Messages.clear();
        BuildAborted = 0;
        SilentBuild = row.silent;
        TTestBlock* block = Add();
        block->Pin(0)->Name = row.name;
        EXPECT_EQ(block->Pin(0)->GetOperand(), row.want) << row.name;
        EXPECT_EQ(LastNumber(sink), row.message) << row.name;
    }
    // SilentBuild is global, so it is switched off again after the rows.
    SilentBuild = false;
}

TEST_F(ElementBase, PlainBodyUsesTheConfiguredColours)
{
    TTestBlock* block = Add(100, 200);
    TRecordingCanvas canvas;
    // At offset (-30, -40) the screen position 70, 160 is stored in DrawX and DrawY. The body
    // rectangle then runs from x 80 to 110, 10 pixels in from each side of the 50-wide element,
    // and ends at y 210.
    block->Draw(canvas, -30, -40);
    EXPECT_EQ(block->DrawX, 70);
    EXPECT_EQ(block->DrawY, 160);
    const auto rects = canvas.OfKind("rect");
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects[0].X1, 80);
    EXPECT_EQ(rects[0].X2, 110);
    EXPECT_EQ(rects[0].Y2, 210);
    EXPECT_EQ(rects[0].Pen, ColorSettings.ObjectBorderColor);
    EXPECT_EQ(rects[0].Brush, ColorSettings.ObjectBackColor);

    // A selected element (Value 1) is filled with clMaroon, and in 3D style it is followed by a
    // second rectangle with a cleared brush.
    block->Value = 1;
    EnvSettings.Style3D = true;
    TRecordingCanvas selected;
    block->Draw(selected, 0, 0);
    EXPECT_EQ(selected.OfKind("rect")[0].Brush, clMaroon);
    EXPECT_EQ(selected.OfKind("rect")[1].ClearBrush, true);
}

TEST_F(ElementBase, WiresAreTwoPixelsWideInTheirColours)
{
    TOBauteil wire(nullptr, 0, 0);
    wire.Name = "S1.0";
    TRecordingCanvas canvas;
    canvas.MoveTo(10, 10);
    // Each wire is drawn as two lines, white and then the bit line colour, with the second shifted
    // one pixel right for a vertical line and one pixel down for a horizontal one. The pen ends at
    // the target point.
    wire.WireLineTo(canvas, 10, 50);
    auto lines = canvas.OfKind("line");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Pen, clWhite);
    EXPECT_EQ(lines[1].Pen, ColorSettings.LineBitColor);
    EXPECT_EQ(lines[1].X1, 11); // beside a tall line
    EXPECT_EQ(canvas.PenX(), 10);
    EXPECT_EQ(canvas.PenY(), 50);

    // While the simulation runs, a high wire draws both of its lines in ColorHigh.
    SimRunning = true;
    wire.Value = 1;
    TRecordingCanvas sim;
    sim.MoveTo(0, 0);
    wire.WireLineTo(sim, 40, 0);
    SimRunning = false;
    lines = sim.OfKind("line");
    EXPECT_EQ(lines[0].Pen, ColorSettings.ColorHigh);
    EXPECT_EQ(lines[1].Pen, ColorSettings.ColorHigh);
    EXPECT_EQ(lines[1].Y1, 1); // below a wide line
}

TEST_F(ElementBase, NamesAndTextsInTheirColours)
{
    TTestBlock* block = Add(100, 100);
    block->Name = "LG1";
    TRecordingCanvas canvas;
    block->Draw(canvas, 0, 0);
    block->DrawName(canvas);
    const auto texts = canvas.OfKind("text");
    ASSERT_FALSE(texts.empty());
    const TDrawOp& name = texts.back();
    EXPECT_EQ(name.Text, "LG1");
    // For an element at 100, 100, the name is drawn at x 110 and y 88. With ShowNames off,
    // DrawName draws nothing at all.
    EXPECT_EQ(name.X1, 110);
    EXPECT_EQ(name.Y1, 88);
    EXPECT_EQ(name.FontColor, ColorSettings.ObjectIdentifierColor);

    EnvSettings.ShowNames = false;
    TRecordingCanvas hidden;
    block->DrawName(hidden);
    EXPECT_TRUE(hidden.Ops.empty());
}

TEST_F(ElementBase, EditWithoutDialogGivesAHint)
{
    TOBauteil e(nullptr, 0, 0);
    // A bare TOBauteil has no dialog of its own, so Edit reports message 54.
    e.Edit();
    EXPECT_EQ(LastNumber(sink), 54);
}
