/*
 * Parses gpasm listing text into a map from address to the line's opcode words, upper-case
 * mnemonic and operand text. A text line counts as code only when its first field is 4 or 6
 * upper-case hex digits, then one or more 4-digit hex words, then an all-digit line-number field
 * of at least 5 characters. TListingIndex parses its assembly's listing once and keeps a reference
 * to that assembly for symbol lookups. Find scans this map upward from an address, After adds 2
 * bytes per opcode word, and AfterCall builds on both.
 */
#include "support/ListingLines.h"

#include "support/PicSim.h"

#include <cctype>
#include <sstream>

namespace {

bool IsHex(const std::string& s)
{
    // Only upper-case digits pass, so a lower-case hex field is not taken as an address or word;
    // the empty string fails.
    return !s.empty() && s.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    // The length runs from the first to the last character that is not a blank or tab, so inner
    // spaces stay.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

std::map<uint32_t, TListingLine> ReadListingLines(const std::string& listing)
{
    std::map<uint32_t, TListingLine> lines;
    std::istringstream in(listing);
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream fields(text);
        std::string address;
        fields >> address;
        // Headers, blank lines and lines without an address fail this test and are skipped.
        if ((address.size() != 4 && address.size() != 6) || !IsHex(address))
            continue;
        TListingLine line;
        std::string field;
        // The loop stops at the first field that is not a 4-digit hex word, and that field stays
        // in `field` for the line-number check below.
        while (fields >> field && field.size() == 4 && IsHex(field))
            line.Words.push_back(static_cast<uint16_t>(std::stoul(field, nullptr, 16)));
        // The source line number: 5 digits, 6 from line 100000 on.
        if (line.Words.empty() || field.size() < 5 || field.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string source;
        std::getline(fields, source);
        // Everything from the first ';' on is dropped before the mnemonic and operands are split.
        source = source.substr(0, source.find(';'));
        std::istringstream words(source);
        words >> line.Mnemonic >> line.Operand;
        std::getline(words, line.Operands);
        // Operand holds only the first word, so it is joined to the rest: "LOW" and " LCD_T1" give
        // "LOW LCD_T1", while "V8,A" with nothing after stays "V8,A".
        line.Operands = Trimmed(line.Operand + line.Operands);
        for (char& c : line.Mnemonic)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // A later line at the same address replaces an earlier one.
        lines[static_cast<uint32_t>(std::stoul(address, nullptr, 16))] = std::move(line);
    }
    return lines;
}

TListingIndex::TListingIndex(const TAssembly& assembly)
    : assembly_(assembly), lines_(ReadListingLines(assembly.Listing))
{
}

uint32_t TListingIndex::Symbol(const std::string& name) const
{
    // std::map::at throws std::out_of_range when the assembly has no such symbol.
    return static_cast<uint32_t>(assembly_.Symbols.at(name));
}

std::optional<uint32_t> TListingIndex::Find(const std::string& mnemonic, const std::string& operands,
                                            uint32_t from) const
{
    for (auto it = lines_.lower_bound(from); it != lines_.end(); ++it) {
        const TListingLine& line = it->second;
        // The operand must end at the prefix or continue with a comma: "X" matches "X" and "X,A"
        // but not "XY".
        if (line.Mnemonic == mnemonic && line.Operands.starts_with(operands) &&
            (line.Operands.size() == operands.size() || line.Operands[operands.size()] == ','))
            return it->first;
    }
    return std::nullopt;
}

uint32_t TListingIndex::After(uint32_t address) const
{
    // For example, a line at 0x100 with two words gives 0x104; at throws if no code line starts at
    // the address.
    return address + 2 * static_cast<uint32_t>(lines_.at(address).Words.size());
}

std::optional<uint32_t> TListingIndex::AfterCall(const std::string& label, uint32_t from) const
{
    const auto call = Find("CALL", label, from);
    const auto rcall = Find("RCALL", label, from);
    if (!call && !rcall)
        return std::nullopt;
    // Both are searched and the lower address wins: a CALL at 0x240 and an RCALL at 0x220 give the
    // address after 0x220.
    return After(call && (!rcall || *call < *rcall) ? *call : *rcall);
}
