// Any bytes read as a project file while a macro's sheet is edited, as the
// undo ring reads its snapshots there: a refused read leaves the macro's
// inside and its pins as they were; a loaded one leaves the macro's pin
// counts matching the pin elements read, and a plan that saves and reads back.
#include "fuzz/PlanFixture.h"
#include "model/DFehler.h"
#include "model/PlanGlobals.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

long CountOfType(int type)
{
    return std::count_if(ObjList.begin(), ObjList.end(), [type](const auto& e) { return e->Typ == type; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ClearProject();
    TOMacro& macro = BuildPlan();
    MacroEnter(&macro);
    CurrentPage = MacroPage;
    const uint8_t inputs = macro.InputCount;
    const uint8_t outputs = macro.OutputCount;
    const std::vector<uint8_t> inside = ListBytes();

    if (ReadProjectBytes(std::vector<uint8_t>(data, data + size)) != prLoaded) {
        Check(InMacro && CurrentMacro == &macro);
        Check(ListBytes() == inside);
        Check(macro.InputCount == inputs && macro.OutputCount == outputs);
    } else {
        Check(macro.InputCount == CountOfType(otMacroEingang));
        Check(macro.OutputCount == CountOfType(otMacroAusgang));
        TidyProject();
        MacroLeave();
        Check(ReadProjectBytes(WriteProjectBytes()) == prLoaded);
    }
    MacroLeave();
    ClearProject();
    CurrentPage = -1;
    ErrorCount = 0;
    BuildAborted = 0;
    return 0;
}
