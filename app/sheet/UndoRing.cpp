#include "app/sheet/UndoRing.h"

#include "app/platform/TempFiles.h"
#include "model/DFehler.h"
#include "model/FileErrors.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/RecordStream.h"

#include <algorithm>
#include <filesystem>
#include <vector>

int32_t UndoIndex = 0;

namespace {

bool undoEnabled = false;
// Snapshots that can still be stepped back to. A full ring holds 100 files,
// and the slot before the oldest is the newest: without the count the 101st
// undo would jump forward to it.
int snapshotCount = 0;
// The project ring while the macro sheet has a ring of its own.
int32_t projectUndoIndex = 0;
bool projectUndoEnabled = false;
int projectSnapshotCount = 0;

int32_t NextSlot(int32_t slot) { return (slot + 1) % UndoRingSize; }
int32_t PreviousSlot(int32_t slot) { return (slot + UndoRingSize - 1) % UndoRingSize; }

// Swaps in a snapshot's file name and an empty password for the length of a
// snapshot or a restore and puts the project's own values back on every way
// out, a thrown write error included.
class TProjectIdentityGuard {
public:
    TProjectIdentityGuard()
        : fileName_(ProjectFileName), password_(ProjectSettings.Password),
          lastChange_(ProjectSettings.LastChange), created_(ProjectSettings.Created),
          unchanged_(ProjectUnchanged)
    {
    }
    ~TProjectIdentityGuard()
    {
        ProjectFileName = fileName_;
        ProjectSettings.Password = password_;
        ProjectSettings.LastChange = lastChange_;
        ProjectSettings.Created = created_;
        ProjectUnchanged = unchanged_;
    }
    TProjectIdentityGuard(const TProjectIdentityGuard&) = delete;
    TProjectIdentityGuard& operator=(const TProjectIdentityGuard&) = delete;

    void MarkChanged() { unchanged_ = 0; }

private:
    std::string fileName_;
    std::string password_;
    double lastChange_;
    double created_;
    uint8_t unchanged_;
};

bool FileExists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

// A macro's pins register with the macro as they are read, so its inner plan
// is emptied before a snapshot is read into it and read back from rollback
// when the snapshot cannot be read.
bool ReadSnapshot(const std::vector<uint8_t>& bytes)
{
    if (!InMacro)
        return ReadProjectBytes(bytes) == prLoaded;
    const std::vector<uint8_t> rollback = WriteProjectBytes();
    ObjList.Clear();
    if (ReadProjectBytes(bytes) == prLoaded)
        return true;
    ObjList.Clear();
    ReadProjectBytes(rollback);
    return false;
}

} // namespace

std::string UndoFileName(int slot)
{
    return TempInstanceFile((InMacro ? "T4MCSave" : "T4Save") + std::to_string(slot) + ".tmp");
}

void UndoSnapshot()
{
    // No scratch folder (reported when it could not be made): no undo.
    if (UndoFileName(UndoIndex).empty()) {
        undoEnabled = false;
        return;
    }
    TProjectIdentityGuard guard;
    ProjectSettings.Password.clear();
    ProjectFileName = UndoFileName(UndoIndex);
    try {
        WriteFileAtomic(ProjectFileName, WriteProjectBytes(), TFileDurability::Scratch);
    } catch (const PrjIOError& error) {
        ReportSaveFailure(ProjectFileName, error);
        return;
    }
    UndoIndex = NextSlot(UndoIndex);
    snapshotCount = std::min(snapshotCount + 1, UndoRingSize);
    undoEnabled = true;
}

bool UndoRestore()
{
    UndoIndex = PreviousSlot(UndoIndex);
    TProjectIdentityGuard guard;
    ProjectFileName = UndoFileName(UndoIndex);
    bool restored = false;
    if (snapshotCount > 0 && FileExists(ProjectFileName)) {
        try {
            restored = ReadSnapshot(ReadWholeFile(ProjectFileName));
        } catch (const PrjIOError&) {
            restored = false;
        }
    }
    if (!restored) {
        UndoIndex = NextSlot(UndoIndex);
        undoEnabled = false;
        return false;
    }
    --snapshotCount;
    guard.MarkChanged();
    return true;
}

void UndoDeleteTempFiles()
{
    std::error_code ignored;
    for (int slot = 0; slot < UndoRingSize; ++slot)
        std::filesystem::remove(UndoFileName(slot), ignored);
    UndoIndex = 0;
    snapshotCount = 0;
    // The external-object block's work file.
    std::filesystem::remove(TempInstanceFile("T4eao.tmp"), ignored);
    if (!InMacro)
        undoEnabled = false;
}

bool UndoAvailable() { return undoEnabled; }

void UndoMacroSheetOpened()
{
    projectUndoIndex = UndoIndex;
    projectUndoEnabled = undoEnabled;
    projectSnapshotCount = snapshotCount;
    snapshotCount = 0;
    // The macro's ring is empty: Undo would otherwise offer a project state.
    undoEnabled = false;
}

void UndoMacroSheetClosed()
{
    UndoDeleteTempFiles();
    UndoIndex = projectUndoIndex;
    undoEnabled = projectUndoEnabled;
    snapshotCount = projectSnapshotCount;
}
