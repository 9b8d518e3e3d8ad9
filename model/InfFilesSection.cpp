/*
 * Lists a section's keys and removes whole sections for TInfFile, matching names
 * case-insensitively byte by byte through std::toupper.
 */
#include "model/InfFiles.h"

#include <algorithm>
#include <cctype>

namespace {

bool SameKey(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

} // namespace

// Keys are returned as stored, not upper-cased, and raw lines are skipped.
std::vector<std::string> TInfFile::IniReadSectionKeys(std::string_view section)
{
    std::vector<std::string> keys;
    if (!IniFindSection(section))
        return keys;
    for (const TLine& line : sections_[static_cast<size_t>(current_)].Lines) {
        if (line.Raw)
            continue;
        // A repeated key counts once, as its first line is the one that is read.
        if (std::none_of(keys.begin(), keys.end(), [&](const std::string& k) { return SameKey(k, line.Key); }))
            keys.push_back(line.Key);
    }
    return keys;
}

bool TInfFile::IniEraseSection(std::string_view section)
{
    // As with IniDeleteKey, the removal is recorded even when no such section is here, but only a
    // removal that happens sets dirty_.
    changes_.push_back({std::string(section), std::nullopt, std::nullopt});
    if (!RemoveSections(section))
        return false;
    dirty_ = true;
    return true;
}

// Every section of the name goes, not only the first. The name is compared as given, without
// trimming.
bool TInfFile::RemoveSections(std::string_view section)
{
    const size_t before = sections_.size();
    std::erase_if(sections_, [&](const TSection& s) { return SameKey(s.Name, section); });
    // Removal shifts the indices, so no section stays current.
    current_ = -1;
    return sections_.size() != before;
}
