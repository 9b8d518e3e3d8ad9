/*
 * Checks the binary record stream. TPrjWriter stores bytes, words, long integers, booleans and
 * length-prefixed short strings little-endian with no padding. TPrjReader reads them back and
 * throws PrjIOError when the data runs short. The fixed-size string field helpers stay within the
 * field and zero-fill the rest. WriteFileAtomic leaves the earlier file in place when a save
 * fails.
 */
#include "model/RecordStream.h"

#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

// Narrows each int to a byte, so character literals and hex values such as 0xE4 can be mixed in
// one expected stream.
std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

} // namespace

TEST(RecordStream, WritesLittleEndianWithoutPadding)
{
    TPrjWriter out;
    out.WriteByte(0xAB);
    out.WriteWord(0x1234);
    out.WriteLongInt(0xDEADBEEF);
    out.WriteBool(true);
    out.WriteShortString("");
    out.WriteShortString("Zä");
    // Word 0x1234 is stored as 34 12. The empty string is a lone 0 length byte. "Zä" is length 2,
    // with ä as the single byte 0xE4 rather than its two UTF-8 bytes.
    EXPECT_EQ(out.Bytes(), Bytes({0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 1, 0, 2, 'Z', 0xE4}));
}

// A string is cut to 255 characters, plain ASCII or not.
TEST(RecordStream, ShortStringsAreCutTo255Characters)
{
    for (const std::string& text : {std::string(300, 'a'), std::string(254, 'a') + "\u00e4\u00e4"}) {
        TPrjWriter out;
        out.WriteShortString(text);
        const std::vector<uint8_t> bytes = out.TakeBytes();
        ASSERT_EQ(bytes.size(), 256u) << text.size();
        EXPECT_EQ(bytes[0], 255);
        // The second text is 256 characters but 258 UTF-8 bytes. The cut counts characters, so
        // byte 255 is the first ä as 0xE4 and the second ä is dropped.
        EXPECT_EQ(bytes[255], text.size() == 300 ? 'a' : 0xE4);
        // TakeBytes hands the buffer over and leaves the writer empty.
        EXPECT_TRUE(out.Bytes().empty());
    }
}

TEST(RecordStream, ReadsWhatWasWritten)
{
    const auto bytes = Bytes({0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 2, 2, 'Z', 0xE4});
    TPrjReader in(bytes);
    EXPECT_EQ(in.ReadByte(), 0xAB);
    EXPECT_EQ(in.ReadWord(), 0x1234);
    EXPECT_EQ(in.ReadLongInt(), 0xDEADBEEFu);
    EXPECT_TRUE(in.ReadBool()); // any non-zero byte
    // The single byte 0xE4 comes back as the UTF-8 ä, so the string read has size 3.
    EXPECT_EQ(in.ReadShortString(), "Zä");
    EXPECT_EQ(in.Remaining(), 0u);
}

// Each row holds fewer bytes than its read needs, such as a short string that announces 5
// characters with only 2 present. Each of these reads must throw PrjIOError.
TEST(RecordStream, ShortReadsRaiseTheError)
{
    struct Row {
        std::vector<uint8_t> bytes;
        void (*read)(TPrjReader&);
    } rows[] = {
        {{}, [](TPrjReader& in) { in.ReadByte(); }},
        {{1}, [](TPrjReader& in) { in.ReadWord(); }},
        {{1, 2, 3}, [](TPrjReader& in) { in.ReadLongInt(); }},
        {{5, 'a', 'b'}, [](TPrjReader& in) { in.ReadShortString(); }},
        {{1, 2}, [](TPrjReader& in) { in.SkipBytes(3); }},
        {{1, 2}, [](TPrjReader& in) {
             uint8_t buffer[4];
             in.ReadBuffer(buffer, 4);
         }},
    };
    for (const Row& row : rows) {
        TPrjReader in(row.bytes);
        EXPECT_THROW(row.read(in), PrjIOError);
    }
}

TEST(RecordStream, OldFilesRenameHighBytes)
{
    const auto bytes = Bytes({6, 'C', 'N', 'T', '_', 'H', 'I'});
    TPrjReader current(bytes);
    EXPECT_EQ(current.ReadShortString(), "CNT_HI");
    TPrjReader old(bytes);
    // With OldFormat set, the same bytes read as "CNT_1", so the rename depends only on that flag
    // at read time.
    old.OldFormat = true;
    EXPECT_EQ(old.ReadShortString(), "CNT_1");
}

TEST(RecordStream, FixedStringFieldsAreBoundedAndZeroFilled)
{
    uint8_t field[9];
    std::memset(field, 0xEE, sizeof field);
    // The field is a length byte plus 8 characters, 9 bytes in all, so the 10-character text is
    // cut to 8.
    WriteShortStringField(field, 8, "ABCDEFGHIJ");
    EXPECT_EQ(field[0], 8);
    EXPECT_EQ(ReadShortStringField(field, 8), "ABCDEFGH");
    WriteShortStringField(field, 8, "AB");
    // The shorter write zero-fills the 6 unused bytes, which clears both the 0xEE filler and the
    // earlier text.
    EXPECT_EQ(Bytes({2, 'A', 'B', 0, 0, 0, 0, 0, 0}), std::vector<uint8_t>(field, field + 9));
    field[0] = 200; // a length beyond the field reads only the field
    EXPECT_EQ(ReadShortStringField(field, 8).size(), 8u);
}

TEST(RecordStream, AFailedSaveKeepsThePreviousFile)
{
    TTempDir dir;
    const std::string target = dir.File("plan.pic");
    WriteFileAtomic(target, Bytes({1, 2, 3}));
    // With only read and search rights on the folder, no temporary file can be created there, so
    // the second save must fail without touching plan.pic.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const bool canStillWrite = std::ofstream(dir.File("probe")).good(); // root ignores permissions
    if (!canStillWrite) {
        EXPECT_THROW(WriteFileAtomic(target, Bytes({9, 9})), PrjIOError);
    }
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all);
    if (!canStillWrite) {
        EXPECT_EQ(ReadWholeFile(target), Bytes({1, 2, 3}));
    }
    // A missing parent folder fails the write, and reading a file that does not exist fails too.
    EXPECT_THROW(WriteFileAtomic(dir.File("missing/folder/plan.pic"), Bytes({1})), PrjIOError);
    EXPECT_THROW(ReadWholeFile(dir.File("nothing.pic")), PrjIOError);
}

// An undo step or the clipboard is not forced to the disk, but a failed
// write of one still keeps what was there.
TEST(RecordStream, AFullDiskKeepsThePreviousFile)
{
    for (const TFileDurability durability : {TFileDurability::Durable, TFileDurability::Scratch}) {
        TTempDir dir;
        const std::string target = dir.File("plan.pic");
        WriteFileAtomic(target, Bytes({1, 2, 3}), durability);
        std::vector<uint8_t> big(1 << 16, 7);
        {
            TFileSizeLimit full(1024);
            try {
                WriteFileAtomic(target, big, durability);
                ADD_FAILURE() << "the write beyond the limit succeeded";
            } catch (const PrjIOError& error) {
                // The error carries the system error number, which here is EFBIG for a file past
                // the size limit.
                EXPECT_EQ(error.ErrorNumber(), EFBIG);
            }
        }
        EXPECT_EQ(ReadWholeFile(target), Bytes({1, 2, 3}));
        // No half-written temporary file is left behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
        WriteFileAtomic(target, Bytes({4}), durability);
        EXPECT_EQ(ReadWholeFile(target), Bytes({4}));
    }
}
