// Reads arbitrary bytes as a macro file: every input ends in a loaded macro
// or a refusal, with the plan outside any macro afterwards; a loaded macro
// writes a file that reads back, and then writes the same bytes again.
#include "blocks/logic/OMacro.h"
#include "blocks/logic/OMacroFile.h"
#include "model/DFehler.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first save may order a node's link slots differently from the
    // input; from then on the bytes stay the same.
    std::vector<uint8_t> saved;
    for (int round = 0; round < 3; ++round) {
        ObjList.Clear();
        TOMacro* macro = ReadMacroBytes(round == 0 ? std::span(data, size) : std::span<const uint8_t>(saved), 0, 0);
        if (!macro) {
            if (round > 0)
                std::abort();
            break;
        }
        std::vector<uint8_t> bytes = MacroFileBytes(*macro);
        if (round == 2 && bytes != saved)
            std::abort();
        saved = std::move(bytes);
    }
    if (InMacro || CurrentMacro)
        std::abort();
    ObjList.Clear();
    ErrorCount = 0;
    BuildAborted = 0;
    return 0;
}
