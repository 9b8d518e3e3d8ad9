/*
 * Checks the string, number, time and file helpers of Utils against tables of cases. These cover
 * number parsing with its prefixes, signs and overflow, binary strings in both directions, and
 * thousands separators. They also cover file names and substrings counted in characters, tab
 * expansion, field extraction, character codes, rounding, a delay, file copying and the file
 * dialog's start folder. Each failing table check prints its input, so the failing row can be
 * found. The file tests work in a TTempDir, and the start-folder test sets HOME and
 * XDG_CONFIG_HOME through a TScopedEnv.
 */
#include "model/Utils.h"

#include "model/Paths.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace fs = std::filesystem;

namespace {

// IsNumber accepts text that starts with a number after optional blanks and a sign, with "$" or
// "0x" for hex. Text after the number is ignored ("12X" gives 12). A leading letter or underscore,
// or a sign or prefix with no digit after it, gives false. In the overflow row, twenty nines give
// eighteen: a nineteenth nine would pass the int64 maximum of about 9.22e18.
TEST(IsNumber, TellsNumbersFromNames)
{
    struct TCase {
        const char* Text;
        bool Result;
        int64_t Value;
    };
    const TCase cases[] = {
        {"12", true, 12},
        {"A1", false, 0},
        {"a1", false, 0},
        {"", false, 0},
        {"12X", true, 12},
        {"-5", true, -5},
        {"+7", true, 7},
        {"$FF", true, 255},
        {"$ff", true, 255},
        {"0x1A", true, 26},
        {" 3", true, 3},
        {"4294967295", true, 4294967295LL},
        {"-2147483648", true, -2147483648LL},
        {"99999999999999999999", true, 999999999999999999LL}, // stops before the digit that overflows
        {"-", false, 0},
        {"$", false, 0},
        {"$G", false, 0},
        {" ", false, 0},
        {"PORTB.1", false, 0},
        {"_count", false, 0},
        {"0", true, 0},
    };
    for (const TCase& c : cases) {
        // The value starts at -1, so a value left unwritten would show up; it is checked only for
        // rows that must succeed.
        int64_t value = -1;
        EXPECT_EQ(IsNumber(c.Text, value), c.Result) << c.Text;
        if (c.Result) {
            EXPECT_EQ(value, c.Value) << c.Text;
        }
    }
}

// Unlike IsNumber, StrToIntDef needs the whole text to be a number, blanks around it aside, so
// "12X" gives the default. 2147483648 is one past the int maximum, so it also gives the default.
TEST(StrToIntDef, TakesOnlyWholeNumbersThatFitIn32Bits)
{
    struct TCase {
        const char* Text;
        int Expected;
    };
    const TCase cases[] = {
        {"42", 42}, {" -11 ", -11}, {"$10", 16}, {"0x10", 16}, {"abc", -1}, {"12X", -1}, {"", -1},
        {"2147483647", 2147483647}, {"2147483648", -1}, {"-2147483648", std::numeric_limits<int>::min()},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(StrToIntDef(c.Text, -1), c.Expected) << c.Text;
}

// The second argument of IntToBinStr counts bytes, eight digits each. 0x1FF with one byte keeps
// only 0xFF. Counts of 0 and 5 give "0", so only 1 to 4 give digits. BinStrToInt skips a leading
// "%" and keeps the low 32 bits: "1" followed by 32 zeros gives 0.
TEST(BinaryStrings, ConvertBothWays)
{
    EXPECT_EQ(IntToBinStr(5, 1), "00000101");
    EXPECT_EQ(IntToBinStr(5, 2), "0000000000000101");
    EXPECT_EQ(IntToBinStr(0x1FF, 1), "11111111") << "only the lowest byte";
    EXPECT_EQ(IntToBinStr(-1, 4), std::string(32, '1'));
    EXPECT_EQ(IntToBinStr(0x800000, 3), "100000000000000000000000");
    EXPECT_EQ(IntToBinStr(5, 0), "0");
    EXPECT_EQ(IntToBinStr(5, 5), "0");

    EXPECT_EQ(BinStrToInt("%101"), 5);
    EXPECT_EQ(BinStrToInt("0101"), 5);
    EXPECT_EQ(BinStrToInt(""), 0);
    EXPECT_EQ(BinStrToInt(std::string(32, '1')), -1);
    EXPECT_EQ(BinStrToInt("1" + std::string(32, '0')), 0) << "bits beyond 32 fall off";
    EXPECT_EQ(BinStrToInt(IntToBinStr(0xA5C3, 2)), 0xA5C3);
}

// The grouping character is the opposite of the decimal separator passed in: with ',' as the
// decimal separator, groups of three digits from the right are marked with '.'.
TEST(ThousandsSeparators, FollowTheDecimalSeparator)
{
    EXPECT_EQ(InsertThousandsSep("1234567", ','), "1.234.567");
    EXPECT_EQ(InsertThousandsSep("1234567", '.'), "1,234,567");
    EXPECT_EQ(InsertThousandsSep("123", ','), "123");
    EXPECT_EQ(InsertThousandsSep("1234", ','), "1.234");
    EXPECT_EQ(InsertThousandsSep("-123456", ','), "-123.456") << "the sign is no digit";
    EXPECT_EQ(InsertThousandsSep("", ','), "");
    EXPECT_EQ(RemoveThousandsSep("1.234.567", ','), "1234567");
    EXPECT_EQ(RemoveThousandsSep("1,234.5", '.'), "1234.5");
}

// Only the final extension is removed. A dot in a folder name, or the leading dot of a hidden
// name, does not start an extension.
TEST(ExtractFileNameNoExt, RemovesOnlyTheFinalExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/p/a.pic.d/x.pic", "/p/a.pic.d/x"},
        {"/p/x.tar.gz", "/p/x.tar"},
        {"/p/a.d/x", "/p/a.d/x"},
        {"x.asm", "x"},
        {"/p/.hidden", "/p/.hidden"},
        {"", ""},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(ExtractFileNameNoExt(path), expected) << path;
}

// "ä" is two bytes in UTF-8 but counts as one character. MidStr counts from 1 and treats 0 like 1.
// A start past the end gives an empty string, and a negative count gives an empty string.
TEST(CharacterCounts, CountCharactersNotBytes)
{
    EXPECT_EQ(LeftStr("Zähler", 2), "Zä");
    EXPECT_EQ(LeftStr("abc", 10), "abc");
    EXPECT_EQ(LeftStr("abc", -1), "");
    EXPECT_EQ(MidStr("Zähler", 2, 3), "ähl");
    EXPECT_EQ(MidStr("abc", 0, 2), "ab") << "positions start at 1";
    EXPECT_EQ(MidStr("abc", 5, 2), "");
    EXPECT_EQ(RightStr("Zähler", 5), "ähler");
    EXPECT_EQ(RightStr("abc", 10), "abc");
    EXPECT_EQ(RightStr("abc", 0), "");
}

// A tab fills to the next multiple of the width. "abcd" already ends at stop 4, so its tab adds a
// full four blanks. A width of 0 turns each tab into one blank.
TEST(ExpandTabs, FillsToTheNextTabStop)
{
    EXPECT_EQ(ExpandTabs("a\tb", 4), "a   b");
    EXPECT_EQ(ExpandTabs("abcd\tb", 4), "abcd    b");
    EXPECT_EQ(ExpandTabs("\t", 8), "        ");
    EXPECT_EQ(ExpandTabs("ä\tb", 4), "ä   b") << "a character is one column";
    EXPECT_EQ(ExpandTabs("ab\n\tc", 4), "ab\n    c") << "a new line starts at column 0";
    EXPECT_EQ(ExpandTabs("a\tb", 0), "a b");
}

// Fields are counted from 0. An index past the end, or a negative one, gives an empty field with
// last set. An empty field between two separators is not the last.
TEST(ExtractField, FindsTheFieldAndTellsTheLast)
{
    struct TCase {
        const char* Text;
        int Index;
        const char* Field;
        bool Last;
    };
    const TCase cases[] = {
        {"a;b;c", 0, "a", false},
        {"a;b;c", 1, "b", false},
        {"a;b;c", 2, "c", true},
        {"a;b;c", 3, "", true},
        {"a;;c", 1, "", false},
        {"", 0, "", true},
        {"a;b", -1, "", true},
    };
    for (const TCase& c : cases) {
        // "stale" and false are set first so that each check shows the call overwrote them.
        std::string field = "stale";
        bool last = false;
        ExtractField(c.Text, ';', c.Index, field, last);
        EXPECT_EQ(field, c.Field) << c.Text << " #" << c.Index;
        EXPECT_EQ(last, c.Last) << c.Text << " #" << c.Index;
    }
}

// Codes end with "#" or ",". A code that is not a number gives "#" before "#" and "?" before ",",
// and so does a code above 255. A code left open at the end is dropped. Codes 128 and 176 come out
// as multi-byte UTF-8 characters. Literal rows expect the results listed, with length not checked.
TEST(ExpandCharCodes, TurnsCodesIntoCharacters)
{
    struct TCase {
        const char* Text;
        bool Literal;
        const char* Expected;
    };
    const TCase cases[] = {
        {"A#66#C", false, "ABC"},
        {"A#66#C", true, "A#C"},
        {"#65,B", false, "AB"},
        {"#65,BC", true, "BC"},
        {"#x#", false, "#"},
        {"#x,", false, "?"},
        {"##", false, "#"},
        {"#300#", false, "#"},
        {"ab#12", false, "ab"},
        {"#128#", false, "€"},
        {"#176#C", false, "°C"},
        {"#65,ä", true, "ä"},
        {"#65,", true, ""},
        {"plain", false, "plain"},
    };
    for (const TCase& c : cases) {
        std::string result;
        int length = -1;
        ExpandCharCodes(c.Text, length, c.Literal, result);
        EXPECT_EQ(result, c.Expected) << c.Text << (c.Literal ? " literal" : "");
    }
}

// Length counts characters: "A", code 0 and "°" make 3, while the result holds 4 bytes. The
// expected string is built with an explicit size so that its NUL byte is kept.
TEST(ExpandCharCodes, LengthCountsCharactersAndKeepsCodeZero)
{
    std::string result;
    int length = 0;
    ExpandCharCodes("A#0#°", length, false, result);
    EXPECT_EQ(result, std::string("A\0°", 4));
    EXPECT_EQ(length, 3);
}

// 2.4999 still rounds down to 2. Values beyond the int64 range clamp to its limits, and NaN gives
// 0.
TEST(RoundHalfAway, RoundsHalvesAwayFromZero)
{
    const std::pair<double, int64_t> cases[] = {
        {2.5, 3}, {-2.5, -3}, {2.4999, 2}, {-0.5, -1}, {0.0, 0}, {1e300, std::numeric_limits<int64_t>::max()},
        {-1e300, std::numeric_limits<int64_t>::min()}, {std::nan(""), 0},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(RoundHalfAway(value), expected) << value;
}

TEST(DelayMs, WaitsAtLeastTheGivenTime)
{
    // steady_clock is used so that a change of the wall clock during the wait cannot skew the
    // measurement.
    const auto start = std::chrono::steady_clock::now();
    DelayMs(30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    DelayMs(-5); // returns at once
}

TEST(ShellCopyFile, CopiesIntoFilesAndFolders)
{
    TTempDir dir;
    const std::string source = dir.File("a.txt");
    std::ofstream(source) << "content";
    // The target is longer than the source, so its reading back as exactly "content" shows the old
    // tail was cut off.
    std::ofstream(dir.File("b.txt")) << "old and longer";
    EXPECT_EQ(ShellCopyFile(source, dir.File("b.txt")), 0);
    fs::create_directory(dir.File("sub"));
    // A folder as the target gets a copy under the source's own name, sub/a.txt.
    EXPECT_EQ(ShellCopyFile(source, dir.File("sub")), 0);
    for (const std::string& copy : {dir.File("b.txt"), dir.File("sub/a.txt")}) {
        std::ifstream in(copy);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "content") << copy;
    }
    EXPECT_NE(ShellCopyFile(dir.File("missing"), dir.File("c.txt")), 0);
}

TEST(FileDialogStartFolder, StartsInAnExistingFolderElseThePersonalOne)
{
    TTempDir dir;
    TScopedEnv env;
    env.Set("HOME", dir.File(""));
    env.Set("XDG_CONFIG_HOME", dir.File("config"));
    // A start path in an existing folder gives that folder with its trailing separator: dropping
    // the five characters of "x.pic" leaves exactly that prefix. A missing folder, or a bare name
    // with no folder, gives the personal folder.
    EXPECT_EQ(FileDialogStartFolder(dir.File("x.pic")), dir.File("x.pic").substr(0, dir.File("x.pic").size() - 5));
    EXPECT_EQ(FileDialogStartFolder(dir.File("gone/x.pic")), GetPersonalFolder());
    EXPECT_EQ(FileDialogStartFolder("x.pic"), GetPersonalFolder());
}

} // namespace
