#include "codegen/AsmErrorLine.h"

#include "model/Utils.h"

namespace {

// Where the message kind's fixed-width column ends when no bracket shows it.
constexpr size_t PathColumn = 13;
// A drive colon may stand at the path's second character; the search for
// the colon before the text starts past it.
constexpr size_t ColonSearchOffset = 3;

size_t PathStart(std::string_view line)
{
    const size_t bracket = line.find(']');
    if (bracket == std::string_view::npos)
        return PathColumn;
    size_t start = bracket + 1;
    while (start < line.size() && line[start] == ' ')
        ++start;
    return start;
}

} // namespace

TAsmErrorPlace ParseAsmErrorLine(std::string_view line)
{
    const size_t start = PathStart(line);
    // Positions of the last two blanks seen; npos while none.
    size_t before = std::string_view::npos;
    size_t last = std::string_view::npos;
    for (size_t i = start + ColonSearchOffset; i < line.size() && line[i] != ':'; ++i) {
        if (line[i] == ' ') {
            before = last;
            last = i;
        }
    }
    TAsmErrorPlace place;
    if (before == std::string_view::npos)
        return place;
    place.LineNumber = StrToIntDef(line.substr(before, last - before), 1);
    if (before > start)
        place.FileName = std::string(line.substr(start, before - start));
    return place;
}
