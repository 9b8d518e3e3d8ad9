#pragma once
// The generated text as lines, for comparisons in emitter tests.

#include "codegen/GEN.h"

#include <string>
#include <vector>

// The non-empty lines of AsmFile, without their CR LF.
inline std::vector<std::string> TextLines()
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = AsmFile.find("\r\n", start)) != std::string::npos; start = end + 2)
        if (end > start)
            lines.push_back(AsmFile.substr(start, end - start));
    return lines;
}
