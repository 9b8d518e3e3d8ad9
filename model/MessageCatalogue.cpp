/*
 * Parses the compiled-in message text once, on first use, into two headings and a map of entries
 * by number. Lookups take the text of the chosen language and fall back to the first column,
 * German, when that text is empty or the language number is out of range.
 */
#include "model/MessageCatalogue.h"

#include "model/DFehler.h"
#include "model/MessageCatalogueResource.h"
#include "model/Settings.h"

#include <array>
#include <charconv>
#include <map>
#include <string_view>

namespace {

constexpr int LanguageCount = 3;
constexpr int NoticeLineCount = 5;

// Texts by language; an empty text means the language lacks it.
using TTexts = std::array<std::string, LanguageCount>;

struct TEntry {
    bool Numbered = true; // shown with its "n : " prefix
    TTexts Texts;
};

struct TCatalogue {
    TTexts ErrorHeading;
    TTexts HintHeading;
    std::map<int, TEntry> Entries;
};

// 0 and any number outside 1 to 3 select German.
size_t LanguageIndex(int language) {
    return language >= 1 && language <= LanguageCount ? static_cast<size_t>(language - 1) : 0;
}

const std::string& InLanguage(const TTexts& texts, int language) {
    const std::string& own = texts[LanguageIndex(language)];
    return own.empty() ? texts[0] : own;
}

// n separators give n + 1 parts, including empty ones: "a\t\tb" gives "a", "", "b", and an empty
// text gives one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Line format: key TAB German TAB English TAB Italian, where the key is
// "E", "H", a message number, or "*" and a number for an unnumbered line.
void AddLine(TCatalogue& catalogue, std::string_view line) {
    // Missing language fields stay empty and so fall back to German, and fields after the fourth
    // are ignored.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.empty() || line.front() == '#')
        return;
    const std::vector<std::string_view> fields = Split(line, '\t');
    TTexts texts;
    for (size_t i = 0; i < LanguageCount && i + 1 < fields.size(); ++i)
        texts[i] = fields[i + 1];
    std::string_view key = fields[0];
    if (key == "E") {
        catalogue.ErrorHeading = texts;
        return;
    }
    if (key == "H") {
        catalogue.HintHeading = texts;
        return;
    }
    const bool numbered = !key.starts_with('*');
    if (!numbered)
        key.remove_prefix(1);
    // The key must be a whole positive number: "12a", "0" and "-3" are dropped. A later line with
    // the same number replaces the earlier one.
    int n = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), n);
    if (error == std::errc() && end == key.data() + key.size() && n > 0)
        catalogue.Entries[n] = TEntry{numbered, texts};
}

const TCatalogue& Catalogue() {
    // A function-local static is built once, and its first use in any thread waits for that build.
    static const TCatalogue catalogue = [] {
        TCatalogue parsed;
        for (std::string_view line : Split(MessageCatalogueResource, '\n'))
            AddLine(parsed, line);
        return parsed;
    }();
    return catalogue;
}

const TEntry* FindEntry(int n) {
    const auto& entries = Catalogue().Entries;
    const auto found = entries.find(n);
    // The pointer stays valid for the life of the program, since the map is never changed after
    // parsing.
    return found == entries.end() ? nullptr : &found->second;
}

std::string CatalogueLine(int n, int language) {
    const TEntry* entry = FindEntry(n);
    // A number without an entry gives an empty line, not an error.
    if (!entry)
        return "";
    const std::string& text = InLanguage(entry->Texts, language);
    return entry->Numbered ? std::to_string(n) + " : " + text : text;
}

} // namespace

std::string MessageText(int n, int language) {
    const TEntry* entry = FindEntry(n);
    return entry ? InLanguage(entry->Texts, language) : "";
}

std::string MessageText(int n) { return MessageText(n, Language); }

bool MessageHasOwnText(int n, int language) {
    const TEntry* entry = FindEntry(n);
    // No fallback here: language 0 tests the German text itself.
    return entry && !entry->Texts[LanguageIndex(language)].empty();
}

std::string MessageHeading(int kind, int language) {
    switch (kind) {
    case mkError:
        return InLanguage(Catalogue().ErrorHeading, language);
    case mkNotice:
        return "";
    // Any kind other than error or notice, including unknown values, gets the hint heading.
    default:
        return InLanguage(Catalogue().HintHeading, language);
    }
}

std::string MessageHeading(int kind) { return MessageHeading(kind, Language); }

std::string NoticeText(int n, int language) {
    std::string text = CatalogueLine(n, language);
    // Always five lines joined by four line breaks, even where an entry is missing: n = 100 uses
    // entries 100 to 104.
    for (int line = 1; line < NoticeLineCount; ++line)
        text += "\n" + CatalogueLine(n + line, language);
    return text;
}

std::vector<int> MessageNumbers() {
    std::vector<int> numbers;
    // std::map keeps its keys ordered, so the numbers come out ascending.
    for (const auto& [n, entry] : Catalogue().Entries)
        numbers.push_back(n);
    return numbers;
}
