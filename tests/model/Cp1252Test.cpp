/*
 * Checks conversion between single-byte Windows-1252 text and UTF-8 in both directions. Each of
 * the 256 bytes becomes one UTF-8 character and comes back unchanged. Characters the code page
 * lacks, and malformed UTF-8, become '?'. FirstCharOutsideCp1252 names the first such character
 * with its code point, and Utf8Left and Utf8Length count characters rather than bytes.
 */
#include "model/Cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, EveryByteSurvivesARoundTrip)
{
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(byte)), byte) << "byte " << b;
        EXPECT_EQ(Utf8Length(Cp1252ToUtf8(byte)), 1u) << "byte " << b;
    }
}

TEST(Cp1252, MapsTheCharactersUsersType)
{
    struct Row {
        std::string bytes;
        std::string utf8;
    } rows[] = {
        {"\xE4", "ä"},
        {"\x80", "€"},
        {"\xDF", "ß"},
        {"Z\xE4hler", "Zähler"},
        {"\x9F", "Ÿ"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Cp1252ToUtf8(row.bytes), row.utf8);
        EXPECT_EQ(Utf8ToCp1252(row.utf8), row.bytes);
    }
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(Utf8ToCp1252("Ω→x"), "??x");
    EXPECT_EQ(Utf8ToCp1252("\xFF\xC3"), "??"); // malformed UTF-8
}

TEST(Cp1252, NamesTheFirstCharacterOutsideTheCodePage)
{
    const struct {
        const char* text;
        const char* named;
    } rows[] = {
        {"Zähler € 5 °C Œ", ""},
        {"≤ 5 °C", "\"≤\" (U+2264)"},
        {"Tank Насос", "\"Н\" (U+041D)"},
        {"a😀", "\"😀\" (U+1F600)"},
        {"x\xFF", "\"\xEF\xBF\xBD\" (U+FFFD)"}, // malformed UTF-8
    };
    // An empty result means every character of the text fits the code page.
    for (const auto& row : rows)
        EXPECT_EQ(FirstCharOutsideCp1252(row.text), row.named) << row.text;
}

TEST(Cp1252, CutsByCharactersNotBytes)
{
    // Each "ä" takes two UTF-8 bytes, so cutting at 2 characters keeps 4 bytes and never splits
    // one.
    EXPECT_EQ(Utf8Left("ääää", 2), "ää");
    EXPECT_EQ(Utf8Left("ab", 5), "ab");
    // "€" takes three UTF-8 bytes, so "€uro" is six bytes but four characters.
    EXPECT_EQ(Utf8Length("€uro"), 4u);
}
