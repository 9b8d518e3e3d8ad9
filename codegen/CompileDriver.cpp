#include "codegen/CompileDriver.h"

#include "blocks/logic/OMacro.h"
#include "codegen/GEN.h"
#include "codegen/PartPlacement.h"
#include "codegen/UQText.h"
#include "model/DFehler.h"
#include "model/DeviceLacks.h"
#include "model/ElementNames.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"
#include "model/ProjectFile.h"
#include "model/TickTime.h"
#include "model/UndrivenInputs.h"
#include "model/Version.h"

namespace {

constexpr int PlacementUnsettledMessage = 109;

void ClearCodePages(TOBauteil& element)
{
    element.PageInterrupt = element.PageSubroutines = element.PageInitStart = 0;
    element.PageInitEnd = element.PageMainStart = element.PageMain = 0;
}

// Every build starts with all code pages at 0, inside macros too.
void ClearAllCodePages()
{
    for (size_t i = 0; i < ObjList.size(); ++i) {
        TOBauteil* element = ObjList.at(i);
        ClearCodePages(*element);
        if (auto* macro = dynamic_cast<TOMacro*>(element)) {
            MacroEnter(macro);
            MacroClearCodePages();
        }
    }
}

// One pass; false when the build ended inside it.
bool WritePass()
{
    if (!OpenSourceFile())
        return false;
    WriteSourceHeader(ProgramVersionText(), SourceDateTimeText(NowAsDateTime()));
    WriteSourcePrologue();
    if (!WriteMainBody()) {
        CloseSourceFile();
        return false;
    }
    WriteSourceEpilogue();
    return CloseSourceFile();
}

// The passes of one build, until its labels settle; false when the build
// ended inside one.
bool WritePasses()
{
    ClearAllCodePages();
    GenClearLabels();
    PassCount = 0;
    // Whether the placement moved in the later passes: labels that still
    // move then may do so in its wake, without it moving in the last pass.
    bool placementMovedLate = false;
    for (bool done = false; !done;) {
        ++PassCount;
        GenClearRenames();
        LabelsMoved = 0;
        if (!WritePass())
            return false;
        done = !LabelsMoved;
        placementMovedLate = placementMovedLate || (PlacementMoved && PassCount > QuietPasses / 2);
        // An early pass guesses the labels it has not reached yet, and its
        // page bits and vectors with them: only code that still overflows
        // once they settle, or at the last quiet pass, does not fit; or code
        // beyond the memory by a third of it once the first pass told the
        // labels, far more than the guesses cost.
        const int64_t overflow = ProgramCounter - CodeWordLimit();
        if (overflow > 0 && (done || PassCount >= QuietPasses ||
                             (PassCount >= 2 && overflow > static_cast<int64_t>(PicDevice.ProgramSize) / 3))) {
            ShowError(39, mkError);
            done = true;
        }
        // Code parts, tables or vectors that still move after the quiet
        // passes do not settle: told so, instead of each label they move.
        if (!done && PassCount == QuietPasses && placementMovedLate) {
            ShowError(PlacementUnsettledMessage, mkError);
            done = true;
        }
        if (PassCount > QuietPasses) {
            ShowError(78, mkError, "INCLUDE-File", "Label");
            done = true;
        }
    }
    return true;
}

// Messages that tell a plan's code found no placement.
bool PlacementRefused(const TReportHold& hold)
{
    for (int n : {39, 78, 103, PlacementUnsettledMessage, TableOutOfReachMessage})
        if (hold.Holds(n))
            return true;
    return false;
}

// Another way of placing code parts saves the fillings in front of page
// starts, and some page bits and vectors: code beyond the memory by more than
// that does not fit any way.
bool AnotherWayMayFit()
{
    constexpr int64_t OtherSavings = 128;
    return ProgramCounter - CodeWordLimit() <= PageFillWords() + OtherSavings;
}

// Every build starts with code parts moved to the page they reached.
struct TRestorePartPlacement {
    TRestorePartPlacement() { PartPlacement = TPartPlacement::MoveToPage; }
    ~TRestorePartPlacement() { PartPlacement = TPartPlacement::MoveToPage; }
    TRestorePartPlacement(const TRestorePartPlacement&) = delete;
    TRestorePartPlacement& operator=(const TRestorePartPlacement&) = delete;
};

} // namespace

void CreateSource()
{
    BuildAborted = 0;
    // A plan beyond the device's RAM is told so, and not by the checks as
    // the unknown variables it leaves behind.
    const uint32_t refused = RamRequestsRefused();
    AllocateRam();
    if (RamRequestsRefused() != refused) {
        BuildAborted = 1;
        return;
    }
    const uint32_t lacks = DeviceLacksReported();
    const uint32_t names = SourceNamesRefused();
    const uint32_t undriven = UndrivenInputsReported();
    const uint32_t times = TickTimesRefused();
    CheckAllObjects();
    // What the device lacks, names the source cannot carry and inputs on a
    // wire nothing drives only the assembler would refuse, and a time of no
    // ticks would run at the speed of the main loop: the build ends here, as
    // one the checks aborted, and writes nothing.
    if (DeviceLacksReported() != lacks || SourceNamesRefused() != names || UndrivenInputsReported() != undriven ||
        TickTimesRefused() != times)
        BuildAborted = 1;
    if (BuildAborted)
        return;
    if (!Core12Bit || PicDevice.RomPages < 2) {
        WritePasses();
        return;
    }
    // The 12-bit core: each way of placing code parts leaves memory unused
    // somewhere else, so a plan refused one way is built the next before its
    // first way's messages refuse it.
    const TRestorePartPlacement restore;
    TReportHold first;
    if (!WritePasses() || !PlacementRefused(first) || !AnotherWayMayFit()) {
        first.Release();
        return;
    }
    first.End();
    for (TPartPlacement way : {TPartPlacement::RunOn, TPartPlacement::MoveBackWhenShort}) {
        PartPlacement = way;
        TReportHold hold;
        if (!WritePasses() || !PlacementRefused(hold)) {
            hold.Release();
            return;
        }
    }
    first.Release();
}
