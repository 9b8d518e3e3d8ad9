// Any bytes as a table text file: the cells are bounded in number and width,
// every cell either fails as a number or gives a value that each display
// shows in a form that reads back as the same value.
#include "FuzzCheck.h"
#include "blocks/logic/OTabelleFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void CheckShownValueReadsBack(uint16_t value, bool is16Bit)
{
    for (int display : {tdDecimal, tdHex, tdBinary})
        Check(ParseTableValue(FormatTableValue(value, display, is16Bit), is16Bit) == value);
    const std::optional<uint16_t> character = ParseTableValue(FormatTableValue(value, tdAscii, is16Bit), false);
    Check(character && *character == (value & 0xFF));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> cells = TableFileCells(std::string_view(reinterpret_cast<const char*>(data), size));
    Check(cells.size() <= TOTabelle::MaxLength);
    for (const std::string& cell : cells) {
        Check(!cell.empty());
        for (bool is16Bit : {false, true}) {
            const std::optional<uint16_t> value = ParseTableValue(cell, is16Bit);
            if (!value)
                continue;
            Check(is16Bit || *value <= 0xFF);
            CheckShownValueReadsBack(*value, is16Bit);
        }
    }
    return 0;
}
