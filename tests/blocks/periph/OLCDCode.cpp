/*
 * Reduces the emitted assembly to comparable lines: comments, spacing and bank-select instructions
 * are stripped, so tests can match exact lines or a labelled section whatever the device's
 * banking.
 */
#include "LCDCode.h"

#include "codegen/GEN.h"

#include <algorithm>
#include <sstream>

std::vector<std::string> LCDCodeLines()
{
    std::vector<std::string> lines;
    std::istringstream text(AsmFile);
    for (std::string line; std::getline(text, line);) {
        // Text from the first ';' on is a comment and is dropped.
        if (const size_t comment = line.find(';'); comment != std::string::npos)
            line.erase(comment);
        std::istringstream fields(line);
        std::string folded, field;
        // Runs of blanks and tabs fold to single spaces, so "MOVLW   17" compares as "MOVLW 17".
        while (fields >> field)
            folded += (folded.empty() ? "" : " ") + field;
        if (!folded.empty() && folded.find("STATUS,RP") == std::string::npos && !folded.starts_with("BANKSEL") &&
            !folded.starts_with("MOVLB"))
            lines.push_back(folded);
    }
    return lines;
}

std::vector<std::string> LCDCodeSection(const std::string& from, const std::string& to)
{
    const std::vector<std::string> lines = LCDCodeLines();
    auto first = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(from); });
    // The section runs from the first line starting with from up to, but not including, the next
    // line starting with to. It is empty if from is missing and runs to the end if to is missing.
    auto last = first == lines.end() ? first
                                     : std::find_if(first + 1, lines.end(),
                                                    [&](const std::string& l) { return l.starts_with(to); });
    return {first, last};
}
