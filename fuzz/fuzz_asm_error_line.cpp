// The assembler's error file from any bytes, line by line: every line
// decodes to a place without reading outside it, and the file name found is
// a piece of the line.
#include "codegen/AsmErrorLine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        const TAsmErrorPlace place = ParseAsmErrorLine(line);
        if (line.find(place.FileName) == std::string_view::npos)
            std::abort();
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return 0;
}
