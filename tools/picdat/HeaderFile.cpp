/*
 * Reads a gputils .inc header line by line. A line starting ";-----" sets the current section,
 * except bank markers. Each "NAME EQU value" line is stored in Symbols with its trailing comment,
 * and also in Registers while the section is "Register Files", or under its register in Bits while
 * the section title ends in " Bits". Lines starting "__" feed __MAXRAM and __BADRAM.
 */
#include "HeaderFile.h"

#include <fstream>
#include <sstream>

#include "TextUtil.h"

namespace {

// ";----- PORTC Bits ----" gives "PORTC"; the register list has its own title.
std::string SectionTitle(const std::string& line)
{
    // Skips the six characters ";-----" and cuts at the first " -": ";----- PORTC Bits ----" gives
    // "PORTC Bits".
    std::string title = Trim(line.substr(6));
    const size_t dashes = title.find(" -");
    if (dashes != std::string::npos)
        title = Trim(title.substr(0, dashes));
    return title;
}

void ParseRamDirective(const std::string& line, THeaderFile& header)
{
    const std::string word = FirstWord(line);
    const std::string rest = Trim(Trim(line).substr(word.size()));
    if (word == "__MAXRAM") {
        ParseNumber(rest, header.MaxRam);
    } else if (word == "__BADRAM") {
        for (const std::string& item : Split(rest, ',')) {
            // Each item is "first-last" or a single address, which becomes a range of one; an item
            // whose first number does not parse is skipped.
            const auto ends = Split(Trim(item), '-');
            uint32_t first = 0, last = 0;
            if (!ParseNumber(Trim(ends[0]), first))
                continue;
            last = first;
            if (ends.size() > 1)
                ParseNumber(Trim(ends[1]), last);
            header.BadRam.emplace_back(first, last);
        }
    }
}

} // namespace

bool THeaderFile::HasRegister(const std::string& name) const
{
    // Linear scan in file order; the first match decides.
    for (const auto& r : Registers)
        if (r.first == name)
            return true;
    return false;
}

int THeaderFile::BitOf(const std::string& reg, const std::string& bit) const
{
    const auto it = Bits.find(reg);
    if (it == Bits.end())
        return -1;
    for (const auto& b : it->second)
        if (b.first == bit)
            return static_cast<int>(b.second);
    return -1;
}

bool THeaderFile::HasBit(const std::string& reg, const std::string& bit) const { return BitOf(reg, bit) >= 0; }

bool ReadHeaderFile(const std::string& path, THeaderFile& header)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string section;
    std::string line;
    while (std::getline(in, line)) {
        if (StartsWith(line, ";-----")) {
            // Bank markers leave the section as it is, so the register list goes on across banks.
            if (!StartsWith(line, ";-----Bank"))
                section = SectionTitle(line);
            continue;
        }
        const std::string code = Trim(line.substr(0, line.find(';')));
        if (code.empty())
            continue;
        // A directive line still goes through the EQU check below, which it only passes if its
        // second word is EQU.
        if (StartsWith(code, "__"))
            ParseRamDirective(code, header);
        std::istringstream words(code);
        std::vector<std::string> parts;
        // At most three words are read, so anything after the value is ignored.
        for (std::string w; parts.size() < 3 && words >> w;)
            parts.push_back(w);
        if (parts.size() < 3 || Upper(parts[1]) != "EQU")
            continue;
        uint32_t value = 0;
        if (!ParseNumber(parts[2], value))
            continue;
        const size_t semicolon = line.find(';');
        // A repeated name overwrites the earlier symbol; the comment comes from the raw line after
        // its first ';'.
        header.Symbols[parts[0]] = {value, semicolon == std::string::npos ? "" : Trim(line.substr(semicolon + 1))};
        if (section == "Register Files")
            header.Registers.emplace_back(parts[0], value);
        else if (section.size() > 5 && section.substr(section.size() - 5) == " Bits")
            header.Bits[section.substr(0, section.size() - 5)].emplace_back(parts[0], value);
    }
    return true;
}
