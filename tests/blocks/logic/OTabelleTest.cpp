/*
 * Checks the table block TOTabelle: its defaults, the RETLW lines it writes behind the main code,
 * where a baseline device places it, the requirements it adds, its new and old project records,
 * and its drawing. The fixture clears the project before and after each test. NewTable builds a
 * table through CreateObjectByType and copies the given values over the start of Entries. CodeOf
 * starts a fresh emitter pass, runs GenAfterMain and returns AsmFile. Tests that emit code first
 * load a device with TEmitterDevice, and the expected program size differs between devices.
 */
#include "blocks/logic/OTabelle.h"

#include "codegen/GEN.h"
#include "codegen/RomTables.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"
#include "support/EmitterDevice.h"
#include "support/OldRecordBytes.h"
#include "support/RecordingCanvas.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

namespace {

class Table : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearProject();
        CurrentPage = 0;
    }
    void TearDown() override { ClearProject(); }

    // Length becomes the number of given values, and slots of Entries past them keep their
    // defaults, which the round-trip test relies on. The values must fit in Entries, since
    // std::copy checks no bounds.
    TOTabelle* NewTable(const std::string& name, std::vector<uint16_t> entries, bool is16Bit)
    {
        auto* table = static_cast<TOTabelle*>(CreateObjectByType(otTabelle, 100, 100));
        table->Name = name;
        table->Is16Bit = is16Bit ? 1 : 0;
        table->Length = static_cast<uint32_t>(entries.size());
        std::copy(entries.begin(), entries.end(), table->Entries.begin());
        return table;
    }

    // StartEmitterPass runs first, so the returned text and ProgramCounter cover this one table.
    // The tests read ProgramCounter afterwards as the table's size in program memory.
    static std::string CodeOf(TOTabelle& table)
    {
        StartEmitterPass();
        table.GenAfterMain();
        return AsmFile;
    }

    // Collects the messages that placement reports; the baseline test reads and clears them per
    // row.
    TRecordingSink sink;
};

// The search resumes one character after each hit, so overlapping hits count too: "aa" occurs
// twice in "aaa".
size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

// A fresh table is named TAB and holds 8 one-byte entries, each defaulting to its index modulo
// 256: RETLW 0 to 7 here, and Entries[300] is 300 % 256 = 44. On the PIC16F887 each RETLW takes
// one word, so eight of them leave ProgramCounter at 8.
TEST_F(Table, NewTableHoldsEightValuesAndEmitsThemWithTheirIndexes)
{
    TEmitterDevice device("PIC16F887", false);
    ASSERT_TRUE(device.Loaded());
    TOTabelle table(0, 0);
    EXPECT_EQ(table.Name, "TAB");
    EXPECT_EQ(table.Length, 8u);
    EXPECT_EQ(table.Is16Bit, 0);
    EXPECT_EQ(table.Entries[300], 300 % 256);
    const std::string code = CodeOf(table);
    EXPECT_NE(code.find("TAB:"), std::string::npos);
    EXPECT_EQ(Count(code, "RETLW"), 8u);
    for (int i = 0; i < 8; ++i) {
        const std::string line = "RETLW " + std::to_string(i);
        // The index comment is searched from its RETLW onwards, so it must follow the value it
        // labels.
        const size_t at = code.find(line);
        ASSERT_NE(at, std::string::npos) << i;
        EXPECT_NE(code.find("; // INDEX " + std::to_string(i), at), std::string::npos) << i;
    }
    EXPECT_EQ(ProgramCounter, 8);
}

// A 16-bit entry gives two RETLW, low byte first, both marked with the entry's index: 256 gives 0
// then 1, 1 gives 1 then 0, and 65535 gives 255 twice. On the PIC18F4520 each RETLW takes two
// bytes, so six of them make 12.
TEST_F(Table, SixteenBitEntriesGiveLowThenHighByteUnderOneIndex)
{
    TEmitterDevice device("PIC18F4520", false);
    ASSERT_TRUE(device.Loaded());
    TOTabelle* table = NewTable("WORDS", {256, 1, 65535}, true);
    const std::string code = CodeOf(*table);
    const char* const expected[][2] = {{"0", "0"}, {"1", "0"}, {"1", "1"}, {"0", "1"}, {"255", "2"}, {"255", "2"}};
    size_t at = 0;
    for (const auto& [value, index] : expected) {
        // Each search starts at the previous comment, so the values must appear in this order. The
        // index digit follows the 11 characters of "; // INDEX ".
        at = code.find(std::string("RETLW ") + value, at);
        ASSERT_NE(at, std::string::npos) << value;
        const size_t comment = code.find("; // INDEX ", at);
        EXPECT_EQ(code.substr(comment + 11, 1), index);
        at = comment;
    }
    EXPECT_EQ(ProgramCounter, 12); // six RETLW of two bytes
}

// An 8-bit table drops the high byte: 0x1FF gives 255, 0x280 gives 128, and no second RETLW
// follows either of them.
TEST_F(Table, EightBitTableEmitsOnlyTheLowByte)
{
    TEmitterDevice device("PIC16F1825", false);
    ASSERT_TRUE(device.Loaded());
    TOTabelle* table = NewTable("T8", {0x1FF, 0x280}, false);
    const std::string code = CodeOf(*table);
    EXPECT_NE(code.find("RETLW 255"), std::string::npos);
    EXPECT_NE(code.find("RETLW 128"), std::string::npos);
    EXPECT_EQ(Count(code, "RETLW"), 2u);
}

// Behind the main loop a table that would reach past the first half of its
// page moves to the start of the next page; with no page after it, another
// pass places it; longer than half a page it fits nowhere.
TEST_F(Table, BaselineTablesLieInTheFirstHalfOfAPage)
{
    TEmitterDevice device("PIC12F509", false);
    ASSERT_TRUE(device.Loaded());
    // Each row holds the start address, the length and width, the expected label address, whether
    // another pass is asked for, and whether the table is refused. With 256 words in a half page,
    // 100 + 156 = 256 still fits, while 157 entries reach 257 and move to 512. 79 sixteen-bit
    // entries take 158 words and move as well. From 700, 157 entries would pass 768.
    struct Row {
        int32_t start;
        uint32_t length;
        bool is16Bit;
        int32_t placed;
        bool anotherPass;
        bool refused;
    } rows[] = {{100, 156, false, 100, false, false}, {100, 157, false, 512, false, false},
                {100, 78, true, 100, false, false},   {100, 79, true, 512, false, false},
                {300, 1, false, 512, false, false},   {512, 256, false, 512, false, false},
                {700, 157, false, 700, true, false},  {0, 257, false, 0, false, true}};
    for (const Row& row : rows) {
        // The list holds only this table, so WriteTablesAfterMain places nothing else.
        ObjList.Clear();
        auto* table = static_cast<TOTabelle*>(ObjList.Append(std::make_unique<TOTabelle>(0, 0)));
        table->Length = row.length;
        table->Is16Bit = row.is16Bit;
        sink.Messages.clear();
        // Error state is cleared per row, so the refused row cannot affect later rows.
        ErrorCount = 0;
        BuildAborted = 0;
        GenClearLabels(); // each row places the table afresh
        StartEmitterPass();
        // Set after StartEmitterPass, so placement sees the row's start address.
        ProgramCounter = row.start;
        WriteTablesAfterMain();
        EXPECT_EQ(GenFindLabel(table->Name), row.placed) << row.start << " " << row.length;
        EXPECT_EQ(LabelsMoved != 0, row.anotherPass) << row.start << " " << row.length;
        GenCloseAsmFile(); // a settled pass reports the jumps out of reach
        ASSERT_EQ(sink.Messages.size(), row.refused ? 1u : 0u) << row.start << " " << row.length;
        if (row.refused) {
            // The refusal carries this number in its heading and names the table as TABLE TAB.
            EXPECT_NE(sink.Messages[0].Heading.find("655"), std::string::npos);
            EXPECT_NE(sink.Messages[0].Text.find("TABLE TAB"), std::string::npos) << sink.Messages[0].Text;
        }
    }
}

// A table needs the table-jump routine and raises the scratch count to 2 on the PIC16F887 and to 3
// on the PIC18F4520. A count already at 5 stays 5, so the larger need is kept rather than added.
TEST_F(Table, RequiresTheTableJumpAndItsScratchBytes)
{
    for (const auto& [name, bytes] : {std::pair{"PIC16F887", 2}, std::pair{"PIC18F4520", 3}}) {
        TEmitterDevice device(name, false);
        ASSERT_TRUE(device.Loaded());
        ClearRequirements();
        TOTabelle table(0, 0);
        uint16_t temp = 0;
        table.CollectRequirements(temp);
        EXPECT_TRUE(NeedTabJmp);
        EXPECT_EQ(temp, bytes) << name;
        temp = 5;
        table.CollectRequirements(temp);
        EXPECT_EQ(temp, 5);
    }
    // Clears the flags again so they do not leak into later tests.
    ClearRequirements();
}

// The values i * 257 wrap in 16 bits, reaching 65535 at i = 255 and giving 256 at i = 256. Only
// Length entries travel with the record, so slot 300 keeps its default 44 after loading, and a
// Remaining() of 0 shows Load reads exactly what Save wrote.
TEST_F(Table, RecordRoundTripKeepsLengthTypeAndEntries)
{
    std::vector<uint16_t> values(300);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<uint16_t>(i * 257);
    TOTabelle* table = NewTable("SINE", values, true);
    TPrjWriter out;
    table->Save(out);

    TOTabelle copy(0, 0);
    TPrjReader in(out.Bytes());
    copy.Load(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(copy.Name, "SINE");
    EXPECT_EQ(copy.Is16Bit, 1);
    EXPECT_EQ(copy.Length, 300u);
    EXPECT_TRUE(std::equal(values.begin(), values.end(), copy.Entries.begin()));
    EXPECT_EQ(copy.Entries[300], 300 % 256); // beyond the length: untouched
}

TEST_F(Table, CorruptRecordsThrowAndLeaveTheTable)
{
    TOTabelle* table = NewTable("T", {7, 8, 9}, false);
    TPrjWriter out;
    table->Save(out);
    const std::vector<uint8_t> good = out.Bytes();
    // The record ends with a flag byte, the length word and three two-byte entries, so the flag
    // lies 9 bytes before the end.
    const size_t flagAt = good.size() - 2 * 3 - 2 - 1;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"flag 2", good});
    cases.back().bytes[flagAt] = 2;
    // Lengths of 0, 2049 and 65535 are each refused.
    for (uint16_t length : {uint16_t{0}, uint16_t{2049}, uint16_t{65535}}) {
        cases.push_back({"length", good});
        PutWordAt(&cases.back().bytes[flagAt + 1], length);
    }
    // Dropping the last byte leaves the third entry incomplete.
    cases.push_back({"short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    // A failed Load leaves the target's defaults in place: length 8, 8-bit, and entry 0 still 0.
    for (const Case& c : cases) {
        TOTabelle target(0, 0);
        TPrjReader in(c.bytes);
        EXPECT_THROW(target.Load(in), PrjIOError) << c.what;
        EXPECT_EQ(target.Length, 8u) << c.what;
        EXPECT_EQ(target.Is16Bit, 0) << c.what;
        EXPECT_EQ(target.Entries[0], 0) << c.what;
    }
}

// The old layout stores the length word, 256 byte entries (here 255 - i), the page byte, the
// 16-bit flag and 254 bytes that loading skips. A 16-bit table then appends 256 words (here 1000 +
// i), which replace the byte entries. So Entries[1] is 254 or 1001, Entries[255] is 0 or 1255, and
// Width comes out as 100.
TEST_F(Table, OldRecordsReadByteEntriesAndTheWordsOfASixteenBitTable)
{
    for (bool is16Bit : {false, true}) {
        TPrjWriter out;
        WriteOldBase(out, otTabelle, 60, "OLD");
        out.WriteWord(5);
        for (int i = 0; i < 256; ++i)
            out.WriteByte(static_cast<uint8_t>(255 - i));
        out.WriteByte(3);
        out.WriteByte(is16Bit ? 1 : 0);
        for (int i = 0; i < 254; ++i)
            out.WriteByte(0xEE);
        if (is16Bit)
            for (int i = 0; i < 256; ++i)
                out.WriteWord(static_cast<uint16_t>(1000 + i));
        TOTabelle table(0, 0);
        TPrjReader in(out.Bytes());
        in.OldFormat = true;
        table.LoadOld(in);
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(table.Width, 100);
        EXPECT_EQ(table.Length, 5u);
        EXPECT_EQ(table.Page, 3);
        EXPECT_EQ(table.Is16Bit, is16Bit ? 1 : 0);
        EXPECT_EQ(table.Entries[1], is16Bit ? 1001 : 254);
        EXPECT_EQ(table.Entries[255], is16Bit ? 1255 : 0);
    }
}

// Draws the type as "8" or "16" and the length as "L=12". The grid is the horizontal lines at Y +
// 21 plus the vertical lines from Y + 18 to Y + 37, eight in all. Each table is deleted at the end
// of its pass.
TEST_F(Table, DrawsTypeLengthAndGrid)
{
    for (bool is16Bit : {false, true}) {
        TOTabelle* table = NewTable("T", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, is16Bit);
        TRecordingCanvas canvas;
        table->Draw(canvas, 0, 0);
        std::vector<std::string> texts;
        for (const TDrawOp& op : canvas.OfKind("text"))
            texts.push_back(op.Text);
        EXPECT_NE(std::find(texts.begin(), texts.end(), is16Bit ? "16" : "8"), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), "L=12"), texts.end());
        const std::vector<TDrawOp> lines = canvas.OfKind("line");
        const auto gridLines = std::count_if(lines.begin(), lines.end(), [&](const TDrawOp& op) {
            const bool across = op.Y1 == table->Y + 21 && op.Y2 == table->Y + 21;
            const bool down = op.X1 == op.X2 && op.Y1 == table->Y + 18 && op.Y2 == table->Y + 37;
            return across || down;
        });
        EXPECT_EQ(gridLines, 8);
        DeleteObject(table);
    }
}
