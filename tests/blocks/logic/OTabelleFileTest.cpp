/*
 * Tests the text forms of table values and the table file reader and writer. ParseTableValue reads
 * decimal, $hex, %binary and 'character cells and cuts them to 8 or 16 bits, and FormatTableValue
 * writes each display form back. TableFromText and TableAsText move text into a zero-terminated
 * table and out again. LoadTableFile and SaveTableFile use one value per line and report failures
 * as messages, and a failed load leaves the table and length untouched.
 */
#include "blocks/logic/OTabelleFile.h"

#include "support/FileText.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

// Writes the bytes exactly, without newline translation, so tests control CR, LF and NUL bytes.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Fills every entry with 0xAAAA so entries a call did not write can be seen afterwards.
TTableEntries Marked()
{
    TTableEntries entries;
    entries.fill(0xAAAA);
    return entries;
}

} // namespace

// Blank text reads 0 and so does a lone quote. 8-bit cells keep the low byte, so 300 becomes 44
// and $1FF 255, and 16-bit cells keep the low word, so 70000 becomes 4464. Signs, fractions,
// words, bad digits and the two overlong numbers give no value.
TEST(TableValue, CellTextsInEveryFormCutToTheTableWidth)
{
    struct Row {
        const char* text;
        bool is16Bit;
        std::optional<uint16_t> value;
    } rows[] = {
        {"", false, 0},           {"  ", true, 0},          {"42", false, 42},       {" 42 ", false, 42},
        {"300", false, 44},       {"300", true, 300},       {"70000", true, 70000 & 0xFFFF},
        {"$1FF", false, 255},     {"$1FF", true, 511},      {"$ff", true, 255},      {"%101", false, 5},
        {"%1000000001", false, 1}, {"'A", false, 65},       {"'", false, 0},         {"'é", false, 233},
        {"$", false, {}},         {"$G1", true, {}},        {"%102", false, {}},     {"%", true, {}},
        {"-1", false, {}},        {"1.5", false, {}},       {"abc", false, {}},      {"99999999999", true, {}},
        {"$123456789", true, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ParseTableValue(row.text, row.is16Bit), row.value) << row.text << " " << row.is16Bit;
}

// Hex pads to two or four digits and binary to eight or sixteen by width, and a character shows
// the low byte, so 0x4142 gives 'B; each text must parse back to the value shown.
TEST(TableValue, EveryDisplayFormatReadsBackToItsValue)
{
    struct Row {
        uint16_t value;
        int display;
        bool is16Bit;
        const char* text;
    } rows[] = {
        {200, tdDecimal, false, "200"}, {0x1A, tdHex, false, "$1A"},          {0x1A, tdHex, true, "$001A"},
        {5, tdBinary, false, "%00000101"}, {0x8001, tdBinary, true, "%1000000000000001"},
        {65, tdAscii, false, "'A"},       {0x4142, tdAscii, true, "'B"},
        {32, tdAscii, false, "' "},       {9, tdAscii, false, "'\t"}, // blanks are characters too
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FormatTableValue(row.value, row.display, row.is16Bit), row.text);
        // A character shows only the low byte.
        const uint16_t shown = row.display == tdAscii ? row.value & 0xFF : row.value;
        EXPECT_EQ(ParseTableValue(row.text, row.is16Bit), shown) << row.text;
    }
}

TEST(TableText, TextBecomesAZeroTerminatedTable)
{
    TTableEntries entries = Marked();
    uint32_t length = 0;
    TableFromText("AB", entries, length);
    // Length counts the terminating 0, so AB gives 3 and empty text 1.
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(entries[0], 65);
    EXPECT_EQ(entries[1], 66);
    EXPECT_EQ(entries[2], 0);
    EXPECT_EQ(TableAsText(entries, length), "AB");

    TableFromText("", entries, length);
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(entries[0], 0);

    // 3000 characters are cut so the text fills indices up to 2046, the terminator takes 2047 and
    // the length is MaxLength.
    TableFromText(std::string(3000, 'x'), entries, length);
    EXPECT_EQ(length, TOTabelle::MaxLength);
    EXPECT_EQ(entries[2046], 'x');
    EXPECT_EQ(entries[2047], 0);

    // Each character, not each UTF-8 byte, takes one entry: five characters plus the 0 give 6, ü
    // is 0xFC, and the text reads back unchanged.
    TableFromText("Grüße", entries, length); // one table byte per character
    EXPECT_EQ(length, 6u);
    EXPECT_EQ(entries[2], 0xFC);
    EXPECT_EQ(TableAsText(entries, length), "Grüße");
}

class TableFile : public ::testing::Test {
protected:
    TTempDir dir;
    TRecordingSink sink;
    TTableEntries entries = Marked();
    // Marked entries and a length of 99 let each test see whether a call wrote anything.
    uint32_t length = 99;
};

TEST_F(TableFile, SaveAndLoadRoundTrip)
{
    TTableEntries values{};
    for (uint32_t i = 0; i < TOTabelle::MaxLength; ++i)
        values[i] = static_cast<uint16_t>(i * 31);
    const std::string path = dir.File("t.txt");
    ASSERT_TRUE(SaveTableFile(path, values, TOTabelle::MaxLength));
    // The file holds one decimal value per line, each ended by CR LF.
    EXPECT_EQ(FileText(path).substr(0, 11), "0\r\n31\r\n62\r\n");
    // Loading with is16Bit true keeps the full 16-bit values, so the table must equal what was
    // saved.
    ASSERT_TRUE(LoadTableFile(path, true, entries, length));
    EXPECT_EQ(length, TOTabelle::MaxLength);
    EXPECT_EQ(entries, values);
    EXPECT_TRUE(sink.Messages.empty());
}

TEST_F(TableFile, ReadsTheValuesOfEveryLineForm)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<uint16_t> values;
    } cases[] = {
        {"blank lines skipped", "1\n\n\n2\n  \n3\n", {1, 2, 3}},
        {"CR LF and no last newline", "$10\r\n%11\r\n'z", {16, 3, 122}},
        {"cut to a byte", "256\n511\n", {0, 255}},
        {"Windows-1252 character", "'\xE9\n", {233}},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File("c.txt");
        WriteFile(path, c.bytes);
        entries = Marked();
        ASSERT_TRUE(LoadTableFile(path, false, entries, length)) << c.what;
        ASSERT_EQ(length, c.values.size()) << c.what;
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(entries[i], c.values[i]) << c.what << " " << i;
        // The entry after the last value must keep its mark, since the loader sets the length but
        // writes no terminator.
        EXPECT_EQ(entries[c.values.size()], 0xAAAA) << c.what;
    }
    EXPECT_TRUE(sink.Messages.empty());
}

// 3000 valid lines overfill the table; the load stops at MaxLength entries without a message, so
// the last entry is 2047 % 256.
TEST_F(TableFile, StopsAfterTheLastEntryAFileCanFill)
{
    std::string bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += std::to_string(i % 256) + "\n";
    bytes += "not a number\n"; // beyond the table: never read
    const std::string path = dir.File("long.txt");
    WriteFile(path, bytes);
    ASSERT_TRUE(LoadTableFile(path, false, entries, length));
    EXPECT_EQ(length, TOTabelle::MaxLength);
    EXPECT_EQ(entries[2047], 2047 % 256);
    EXPECT_TRUE(sink.Messages.empty());
}

// Each file must fail with exactly one message, 43 for an unreadable value or 44 for a file with
// no values, and leave the table and its length of 99 unchanged.
TEST_F(TableFile, HostileFilesAreReportedAndChangeNothing)
{
    struct Case {
        const char* what;
        std::string bytes;
        int message;
    } cases[] = {
        {"word", "1\n2\nthree\n", 43},
        {"NUL bytes", std::string("1\n\0\0\0\n", 6), 43},
        {"binary", "\x89PNG\r\n\x1a\n", 43},
        {"endless line", std::string(1 << 20, '7'), 43},
        {"negative", "-4\n", 43},
        {"empty", "", 44},
        {"blank only", "\n \r\n\t\n", 44},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File("bad.txt");
        WriteFile(path, c.bytes);
        sink.Messages.clear();
        ErrorCount = 0; // the fifth error of a row would silence the rest
        BuildAborted = 0;
        EXPECT_FALSE(LoadTableFile(path, true, entries, length)) << c.what;
        EXPECT_EQ(length, 99u) << c.what;
        EXPECT_EQ(entries, Marked()) << c.what;
        ASSERT_EQ(sink.Messages.size(), 1u) << c.what;
        EXPECT_NE(sink.Messages[0].Heading.find(std::to_string(c.message)), std::string::npos)
            << c.what << ": " << sink.Messages[0].Heading;
    }
}

// Endless or non-regular sources, namely /dev/zero, a named pipe and a directory, give message
// 235, and an 8 GiB file gives 234; each message's text must name the path.
TEST_F(TableFile, AnEndlessStreamOrAHugeFileReturnsWithAMessage)
{
    const std::string fifo = dir.File("pipe.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir.File("huge.txt");
    std::ofstream(huge).close();
    // resize_file extends the empty file to 8 GiB without writing any data into it.
    std::filesystem::resize_file(huge, uintmax_t{8} << 30);
    const struct {
        std::string path;
        int message;
    } cases[] = {{"/dev/zero", 235}, {fifo, 235}, {dir.Path().string(), 235}, {huge, 234}};
    for (const auto& c : cases) {
        sink.Messages.clear();
        EXPECT_FALSE(LoadTableFile(c.path, false, entries, length)) << c.path;
        EXPECT_EQ(length, 99u);
        EXPECT_EQ(entries, Marked());
        ASSERT_EQ(sink.Messages.size(), 1u) << c.path;
        EXPECT_NE(sink.Messages[0].Heading.find(std::to_string(c.message)), std::string::npos) << sink.Messages[0].Heading;
        EXPECT_NE(sink.Messages[0].Text.find(c.path), std::string::npos) << sink.Messages[0].Text;
    }
}

// A missing file fails the load without touching the length, and a save into a folder that does
// not exist fails; each adds one message.
TEST_F(TableFile, MissingFileAndUnwritableTargetAreReported)
{
    EXPECT_FALSE(LoadTableFile(dir.File("none.txt"), false, entries, length));
    EXPECT_EQ(length, 99u);
    EXPECT_FALSE(SaveTableFile(dir.File("no/such/folder.txt"), entries, 3));
    EXPECT_EQ(sink.Messages.size(), 2u);
}
