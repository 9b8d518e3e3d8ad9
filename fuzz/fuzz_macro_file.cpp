// Reads arbitrary bytes as a macro file: every input ends in a loaded macro
// or a refusal, with the plan outside any macro afterwards; a loaded macro
// writes a file that reads back into the same bytes.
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
    ObjList.Clear();
    if (TOMacro* macro = ReadMacroBytes(std::span(data, size), 0, 0)) {
        const std::vector<uint8_t> saved = MacroFileBytes(*macro);
        ObjList.Clear();
        TOMacro* again = ReadMacroBytes(saved, 0, 0);
        if (!again || MacroFileBytes(*again) != saved)
            std::abort();
    }
    if (InMacro || CurrentMacro)
        std::abort();
    ObjList.Clear();
    ErrorCount = 0;
    BuildAborted = 0;
    return 0;
}
