/*
 * Checks the message catalogue through its free functions. MessageNumbers lists the catalogue's
 * numbers, and MessageText and MessageHasOwnText look up a text by number and language.
 * MessageHeading gives the heading for a message kind, and NoticeText joins several texts into one
 * multi-line notice. The tests share only the language codes and the list of numbers the program
 * reports, and they need no setup or call order. A language without its own text is expected to
 * show the German one, unknown language codes also give German, and numbers without an entry give
 * an empty string.
 */
#include "model/DFehler.h"
#include "model/MessageCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Language codes as MessageText and MessageHeading take them; codes 1 to 3 also index the heading
// columns below as language - 1.
constexpr int German = 1;
constexpr int English = 2;
constexpr int Italian = 3;
constexpr int Languages[] = {German, English, Italian};

// Every message number the program reports somewhere.
const std::vector<int> UsedMessageNumbers = {
    1,  2,  4,  8,  11, 12, 13, 15, 16, 17, 18, 19, 22, 23, 24, 27, 30, 34, 35, 38, 39, 40, 42, 43, 44,
    45, 46, 47, 48, 49, 50, 52, 53, 54, 57, 58, 59, 60, 61, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73,
    74, 75, 76, 77, 78, 79, 81, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 98, 99, 100, 101, 102,
};

// Texts a language lacks on purpose; it shows the German one instead.
bool IsGermanStandIn(int n, int language) {
    // The sets are static, so they are built once. Every English gap is also an Italian gap, so
    // message 75 is German in all three languages, as KnownTextsAreExact checks.
    static const std::set<int> noEnglish = {75};
    static const std::set<int> noItalian = {75, 78, 89, 94, 99, 100};
    if (language == English)
        return noEnglish.contains(n);
    if (language == Italian)
        return noItalian.contains(n);
    // German, and any other code, never counts as lacking a text of its own.
    return false;
}

TEST(MessageCatalogue, EveryUsedMessageHasATextInEveryLanguageOrItsGermanStandIn) {
    const std::vector<int> numbers = MessageNumbers();
    for (int n : UsedMessageNumbers) {
        SCOPED_TRACE("message " + std::to_string(n));
        // binary_search is only valid if MessageNumbers returns its numbers in ascending order, so
        // this check also relies on that order.
        EXPECT_TRUE(std::binary_search(numbers.begin(), numbers.end(), n));
        const std::string german = MessageText(n, German);
        EXPECT_FALSE(german.empty());
        for (int language : {English, Italian}) {
            SCOPED_TRACE("language " + std::to_string(language));
            const bool standIn = IsGermanStandIn(n, language);
            // Both directions are checked: a text that falls back to German must report no own
            // text, and every other text must report one.
            EXPECT_EQ(MessageHasOwnText(n, language), !standIn);
            // Fallback texts must equal the German text exactly, while own texts must differ from
            // it, so a copy of the German text left in a translated slot fails as untranslated.
            if (standIn)
                EXPECT_EQ(MessageText(n, language), german);
            else
                EXPECT_NE(MessageText(n, language), german) << "untranslated";
        }
    }
}

TEST(MessageCatalogue, KnownTextsAreExact) {
    struct Row {
        int n;
        int language;
        const char* text;
    };
    // The strings are compared byte for byte, including the doubled spaces in messages 4 and 101,
    // so any edit to these catalogue texts shows up here.
    const Row rows[] = {
        {1, German, "Ungültige Bezeichnung bei Bauteil"},
        {1, English, "No bit-name at object"},
        {1, Italian, "Specificare il bit-name del blocco funzionale"},
        {4, English, "Current file not saved! Save  now?"},
        {15, German, "Anzahl der Eingänge muß zwischen 1 und 16 liegen!"},
        {30, German, "Die Impulslänge muss korrigiert werden - Mono-Flop!"},
        {34, German, "Die Impulslänge muss korrigiert werden - Timer"},
        {48, German, "Anzahl der Ausgänge muss zwischen 1 und 8 liegen!"},
        {53, German, "Ungültige Bit-Bezeichnung!"},
        {53, English, "Invalid bit-name!"},
        {61, English, "')' exspected!"},
        {66, German, "Ausgang darf nicht konstant sein >>>"},
        {66, English, "Output cannot be constant >>>"},
        {66, Italian, "Uscita non può essere costante >>>"},
        {69, German, "Variable existiert schon!"},
        {75, German, "Analog-Eingang nicht vorhanden!"},
        {75, English, "Analog-Eingang nicht vorhanden!"},
        {75, Italian, "Analog-Eingang nicht vorhanden!"},
        {99, German, "Dieses ist keine Tovira-Datei!"},
        {99, English, "This isn't a Tovira-file!"},
        {99, Italian, "Dieses ist keine Tovira-Datei!"},
        {101, English, "Internal EEPROM  not available at this PIC!"},
        {102, English, "really delete it?"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MessageText(row.n, row.language), row.text) << "message " << row.n << ", language " << row.language;
}

TEST(MessageCatalogue, NoChosenLanguageOrAnUnknownOneShowsGerman) {
    // 0 means no language was chosen, and 4 and -1 lie outside 1 to 3; all three give the German
    // text.
    for (int language : {0, 4, -1})
        EXPECT_EQ(MessageText(53, language), "Ungültige Bit-Bezeichnung!") << "language " << language;
    // The heading falls back to German for language 0 in the same way.
    EXPECT_EQ(MessageHeading(mkError, 0), "Fehler");
}

TEST(MessageCatalogue, NumberWithoutEntryHasEmptyText) {
    // 0, 3, 80 and 84 lie inside the numbered range but have no entry, while -1 and 1000 lie
    // outside it; each gives an empty string rather than an error.
    for (int n : {-1, 0, 3, 80, 84, 1000})
        EXPECT_EQ(MessageText(n, English), "") << "message " << n;
}

TEST(MessageCatalogue, HeadingsByKindAndLanguage) {
    struct Row {
        int kind;
        const char* texts[3];
    };
    const Row rows[] = {
        {mkError, {"Fehler", "Error", "Errore"}},
        {mkHint, {"Hinweis", "Hint", "Indicazione"}},
        {mkQuestion, {"Hinweis", "Hint", "Indicazione"}},
        {mkNotice, {"", "", ""}},
    };
    // mkQuestion is expected to share mkHint's headings, and mkNotice has an empty heading in
    // every language.
    for (const Row& row : rows)
        for (int language : Languages)
            EXPECT_EQ(MessageHeading(row.kind, language), row.texts[language - 1])
                << "kind " << row.kind << ", language " << language;
}

TEST(MessageCatalogue, RetiredObjectsNoticeIsFiveLinesWithoutNumbers) {
    EXPECT_EQ(NoticeText(87, English),
              "The objects I2C-Data and  I2C-Base have been completely redesigned.\n"
              "The previous I2C-objects can not be edited from this release of Tovira\n"
              "and are removed from this file. Please use the new I2C-objects.\n"
              "Important:\n"
              "If you want to keep the old version, save this file under a different name.");
    // Italian has four lines of its own; the third is the German one.
    const std::string italian = NoticeText(87, Italian);
    // For Italian, only the opening and one embedded line are checked: the third line must be
    // exactly German message 89, with a newline on both sides.
    EXPECT_TRUE(italian.starts_with("Gli oggetti I2C-Data e I2C-Base")) << italian;
    EXPECT_NE(italian.find("\n" + MessageText(89, German) + "\n"), std::string::npos) << italian;
    const std::string german = NoticeText(87, German);
    // The German notice is pinned by its first line and by the line that opens its final part.
    EXPECT_TRUE(german.starts_with("Die Objekte I2C-Base und I2C-Data wurden komplett überarbeitet.\n")) << german;
    EXPECT_NE(german.find("\nWichtig:\n"), std::string::npos) << german;
}

TEST(MessageCatalogue, NoticeFromANumberedMessageKeepsTheNumbers) {
    // Lines that do not exist stay empty.
    EXPECT_EQ(NoticeText(79, English).substr(0, 5), "79 : ");
    // Each line of such a notice starts with its number and " : ". Message 80 has no text, so its
    // line is empty, and the notice starts with a newline followed by 81's line.
    EXPECT_EQ(NoticeText(80, English).substr(0, 6), "\n81 : "); // 80 has no text
    const std::vector<int> numbers = MessageNumbers();
    const std::string last = NoticeText(numbers.back(), English);
    // The last catalogue number has no following entries, so the four lines after it are empty and
    // the notice ends in four newlines.
    EXPECT_TRUE(last.ends_with("\n\n\n\n")) << last;
}

} // namespace
