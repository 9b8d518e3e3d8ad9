#include "app/sheet/Clipboard.h"

#include "app/platform/TempFiles.h"
#include "app/sheet/SheetCommands.h"
#include "app/sheet/SheetEdit.h"
#include "app/sheet/UndoRing.h"
#include "app/sheet/WorkWin.h"
#include "blocks/logic/OKnoten.h"
#include "model/DFehler.h"
#include "model/FileErrors.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/RecordStream.h"

#include <filesystem>
#include <vector>

namespace {

// Numbers of copied elements start here, far above those of any plan they
// will be pasted into.
constexpr uint32_t ClipboardNumberBase = 1000000000;
// Shorter files hold no element.
constexpr size_t MinimalClipboardSize = 10;

bool cutActive = false;

// A selected element of the current sheet: copy and delete stay on it.
bool IsSelectedHere(const TOBauteil& element) { return element.Value && element.Page == CurrentPage; }

// A node's link belongs to the copy when both ends are copied: another
// selected node, or a pin whose block (or the macro pin itself) is selected.
bool LinkIsCopied(const TOBauteil& linked)
{
    const TOBauteil& holder = linked.Owner ? *linked.Owner : linked;
    return IsSelectedHere(holder);
}

void RenumberFrom(uint32_t first)
{
    RenumberCounter = first;
    RenumberAll(RenumberCounter);
}

// Only the copied elements take the high numbers, and with them their
// automatic names: a copied element that names one that stays (a table
// call its table, a data block's operand) keeps that name in the file.
void RenumberCopiedFrom(uint32_t first)
{
    TRenameBatch batch;
    RenumberCounter = first;
    for (size_t i = 0; i < ObjList.size(); ++i)
        if (IsSelectedHere(*ObjList.at(i)))
            ObjList.at(i)->Renumber(RenumberCounter);
}

std::vector<uint8_t> ClipboardBytes()
{
    TPrjWriter out;
    for (const auto& element : ObjList) {
        if (!IsSelectedHere(*element))
            continue;
        out.WriteByte(element->Typ);
        element->Save(out);
    }
    out.WriteByte(0);
    for (const auto& element : ObjList) {
        const auto* node = dynamic_cast<const TOKnoten*>(element.get());
        if (!node || !IsSelectedHere(*node))
            continue;
        for (int i = 0; i < node->LinkCount; ++i) {
            if (!LinkIsCopied(*node->Links[i]))
                continue;
            out.WriteLongInt(node->Number);
            out.WriteLongInt(node->Links[i]->CurrentNumber());
        }
    }
    out.WriteLongInt(0);
    return out.TakeBytes();
}

bool FileExists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

// The elements and links of the clipboard onto the current sheet; false and
// the reason's message number when the paste was refused.
bool ReadClipboard(const std::vector<uint8_t>& bytes, int& message)
{
    TPrjReader in(bytes);
    try {
        if (!PrjReadObjects(in)) {
            message = 79;
            return false;
        }
        PrjReadNodeLinks(in);
    } catch (const PrjIOError&) {
        message = 8;
        return false;
    }
    return true;
}

} // namespace

std::string ClipboardFileName() { return TempInstanceFile("T4cut.tmp"); }

bool ClipboardCopy()
{
    // Renumbering renames automatically named elements; the paste step's
    // tidy-up names the copies again.
    {
        TFlagScope paste(PasteMode);
        RenumberCopiedFrom(ClipboardNumberBase);
    }
    std::vector<uint8_t> bytes;
    try {
        bytes = ClipboardBytes();
    } catch (const PrjIOError& error) {
        // A text the file cannot hold: nothing is copied, the plan keeps its numbers.
        RenumberFrom(1);
        ReportSaveFailure(ClipboardFileName(), error);
        return false;
    }
    RenumberFrom(1);
    // No scratch folder (reported when it could not be made): no clipboard.
    if (ClipboardFileName().empty())
        return false;
    try {
        WriteFileAtomic(ClipboardFileName(), bytes, TFileDurability::Scratch);
    } catch (const PrjIOError& error) {
        ReportSaveFailure(ClipboardFileName(), error);
        return false;
    }
    if (!cutActive)
        ClearAllSelected();
    // Renumbering lets open pins drop the wire names the tidy step gave them
    // (a macro's inner pin named by its outer net); the tidy step gives them
    // back, so a copy leaves the plan as it found it.
    SheetCommands().ProjectRefresh();
    return true;
}

void ClipboardCut()
{
    UndoSnapshot();
    {
        TFlagScope cut(cutActive);
        // What could not be put on the clipboard is not deleted.
        if (!ClipboardCopy())
            return;
    }
    DeleteSelectedOnPage(CurrentPage);
    SheetCommands().ProjectRefresh();
    ProjectUnchanged = 0;
}

void ClipboardPaste()
{
    const std::string name = ClipboardFileName();
    if (!FileExists(name) || CurrentPage < 0)
        return;
    std::vector<uint8_t> bytes;
    try {
        bytes = ReadWholeFile(name);
    } catch (const PrjIOError& error) {
        ReportReadFailure(name, error);
        return;
    }
    if (bytes.size() < MinimalClipboardSize)
        return;
    ClearAllSelected();
    const size_t before = ObjList.size();
    int message = 0;
    bool pasted;
    {
        TFlagScope paste(PasteMode);
        pasted = ReadClipboard(bytes, message);
    }
    if (!pasted) {
        // Everything this paste made so far stands behind the old tail,
        // also an element whose record broke off half-way.
        while (ObjList.size() > before)
            DeleteObject(ObjList.Tail());
        ShowError(message, mkError);
    }
    std::error_code ignored;
    std::filesystem::remove(name, ignored);
    SheetCommands().ProjectRefresh();
    if (pasted)
        ProjectUnchanged = 0;
}
