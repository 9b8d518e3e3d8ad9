// Clipboard bytes pasted onto a sheet of a small wired plan, or into the
// macro whose sheet is being edited. The first byte chooses where; the rest
// is the clipboard. A refused paste, with what it made taken away again as
// the clipboard does and the plan tidied as after every change, leaves the
// plan byte for byte as it was; an accepted one leaves a plan that is saved
// and read back.
#include "fuzz/PlanFixture.h"
#include "model/DFehler.h"
#include "model/PlanGlobals.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

// The paste of the clipboard code: false when refused, with every element
// the paste made removed again.
bool Paste(std::span<const uint8_t> clipboard)
{
    const size_t before = ObjList.size();
    bool pasted = false;
    PasteMode = true;
    TPrjReader in(clipboard);
    try {
        pasted = PrjReadObjects(in) && (PrjReadNodeLinks(in), true);
    } catch (const PrjIOError&) {
        pasted = false;
    }
    PasteMode = false;
    if (!pasted)
        while (ObjList.size() > before)
            DeleteObject(ObjList.Tail());
    return pasted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    ClearProject();
    TOMacro& macro = BuildPlan();
    const bool intoMacro = data[0] & 1;
    if (intoMacro) {
        MacroEnter(&macro);
        CurrentPage = MacroPage;
    } else {
        CurrentPage = data[0] >> 1 & 3;
    }
    TidyProject();
    const uint8_t inputs = macro.InputCount;
    const uint8_t outputs = macro.OutputCount;
    const std::vector<uint8_t> plan = ListBytes();

    const bool pasted = Paste(std::span(data + 1, size - 1));
    TidyProject();
    if (!pasted) {
        Check(ListBytes() == plan);
        Check(macro.InputCount == inputs && macro.OutputCount == outputs);
    } else {
        MacroLeave();
        const std::vector<uint8_t> saved = WriteProjectBytes();
        Check(ReadProjectBytes(saved) == prLoaded);
    }
    MacroLeave();
    ClearProject();
    CurrentPage = -1;
    ErrorCount = 0;
    BuildAborted = 0;
    return 0;
}
