/*
 * Saves a macro's record to a file and reads such a record back into a new macro placed on the
 * plan. SaveMacroFile writes the bytes that MacroFileBytes collects from the macro's own Save.
 * LoadMacroFile reads the whole file and passes the bytes to ReadMacroBytes, which creates the
 * macro, loads it and positions it. Read and write failures arrive as PrjIOError and become a
 * message plus a false or null result.
 */
#include "blocks/logic/OMacroFile.h"

#include "blocks/logic/OMacro.h"
#include "model/DFehler.h"
#include "model/FileErrors.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RecordStream.h"

#include <algorithm>

namespace {

constexpr int MsgFileNotFound = 85;

} // namespace

std::vector<uint8_t> MacroFileBytes(TOMacro& macro)
{
    TPrjWriter out;
    macro.Save(out);
    return out.TakeBytes();
}

bool SaveMacroFile(const std::string& path, TOMacro& macro)
{
    try {
        WriteFileAtomic(path, MacroFileBytes(macro));
        return true;
    } catch (const PrjIOError& error) {
        ReportSaveFailure(path, error);
        return false;
    }
}

TOMacro* ReadMacroBytes(std::span<const uint8_t> bytes, int x, int y)
{
    // A new macro would leave the one being edited half entered.
    if (InMacro) {
        ShowError(79, mkError);
        return nullptr;
    }
    // The macro is created before its record is read. If loading fails, it is taken back out of
    // ObjList and finished with Done.
    auto* macro = static_cast<TOMacro*>(CreateObjectByType(otMacro, 0, 0));
    TPrjReader in(bytes);
    try {
        macro->Load(in);
    } catch (const PrjIOError&) {
        ObjList.Extract(macro)->Done();
        ShowError(8, mkHint);
        return nullptr;
    }
    macro->X = x;
    macro->Y = y;
    // A negative CurrentPage is clamped, so the macro lands on page 0.
    macro->Page = std::max(CurrentPage, 0);
    // The macro's child pins are moved to the macro's page so they appear together with it.
    for (TOBauteil* pin = macro->FirstChild; pin; pin = pin->NextSibling)
        pin->Page = macro->Page;
    macro->Value = 1;
    return macro;
}

TOMacro* LoadMacroFile(const std::string& path, int x, int y)
{
    std::vector<uint8_t> bytes;
    try {
        bytes = ReadWholeFile(path);
    } catch (const PrjIOError& error) {
        ReportReadFailure(path, error, MsgFileNotFound);
        return nullptr;
    }
    return ReadMacroBytes(bytes, x, y);
}
