// The undo ring: snapshots before edits, stepping back, the macro's own ring.

#include "app/platform/TempFiles.h"
#include "app/sheet/UndoRing.h"
#include "blocks/logic/OMacro.h"
#include "blocks/logic/OSPL.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/ProjectHeaders.h"
#include "model/RecordStream.h"
#include "SheetTestSupport.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

// Fixture that resets the shared globals each test touches: the object list, the undo temp files,
// the project file name and the password.
class UndoRingTest : public ::testing::Test {
protected:
    // Clearing the list and the undo files first means no test sees blocks or snapshots left by
    // another; the fixed file name is what the identity tests compare against after a snapshot or
    // a restore.
    UndoRingTest()
    {
        ObjList.Clear();
        UndoDeleteTempFiles();
        ProjectFileName = "/projects/plan.pic";
        ProjectSettings.Password.clear();
    }
    ~UndoRingTest() override
    {
        // Leaves any macro a test may have stopped inside before the undo files and the list are
        // cleared.
        MacroLeave();
        UndoDeleteTempFiles();
        ObjList.Clear();
        ProjectFileName.clear();
        ProjectSettings.Password.clear();
    }

    // One edit: a snapshot, then a gate more.
    static void AddGateAfterSnapshot(int n)
    {
        // The snapshot comes first, so restoring it removes exactly the gate added next. Gates go
        // in rows of 300 ten apart: n = 1 lands at (10, 100), n = 301 at (10, 200).
        UndoSnapshot();
        CreateObjectByType(otGatter, 10 * (n % 300), 100 + 100 * (n / 300));
    }

    // Collects the messages the undo code reports; the failed-snapshot test looks for error 235 in
    // it.
    TRecordingSink sink;
};

TEST_F(UndoRingTest, HundredUndosAfter101EditsGiveTheStateAfterTheFirst)
{
    // Snapshot n holds the plan with n - 1 gates, so the first holds the empty plan.
    for (int n = 1; n <= 101; ++n)
        AddGateAfterSnapshot(n);
    // Each undo takes one gate away: after undo k, 101 - k gates remain, so the hundredth leaves
    // one.
    for (int n = 0; n < 100; ++n)
        ASSERT_TRUE(UndoRestore()) << "undo " << n + 1;
    EXPECT_EQ(ObjList.size(), 1u);
    // The state before the first edit was overwritten: the ring ends here.
    EXPECT_FALSE(UndoRestore());
    EXPECT_EQ(ObjList.size(), 1u);
    EXPECT_FALSE(UndoAvailable());
}

// With no snapshot taken, a restore fails, leaves the plan alone and keeps the index at 0.
TEST_F(UndoRingTest, UndoWithoutSnapshotDoesNothingAndDisablesUndo)
{
    CreateObjectByType(otGatter, 100, 100);
    EXPECT_FALSE(UndoRestore());
    EXPECT_EQ(ObjList.size(), 1u);
    EXPECT_FALSE(UndoAvailable());
    EXPECT_EQ(UndoIndex, 0);
}

// Neither the unchanged flag, the last-change time, the password nor the file name may change when
// a snapshot is written.
TEST_F(UndoRingTest, SnapshotLeavesTheProjectsIdentityAlone)
{
    ProjectUnchanged = 1;
    ProjectSettings.LastChange = 12345.5;
    ProjectSettings.Password = "secret";
    CreateObjectByType(otGatter, 100, 100);
    UndoSnapshot();
    EXPECT_EQ(ProjectUnchanged, 1);
    EXPECT_EQ(ProjectSettings.LastChange, 12345.5);
    EXPECT_EQ(ProjectSettings.Password, "secret");
    EXPECT_EQ(ProjectFileName, "/projects/plan.pic");
    EXPECT_TRUE(UndoAvailable());

    // No snapshot holds the password.
    const std::vector<uint8_t> bytes = ReadWholeFile(UndoFileName(0));
    // The snapshot file starts with the banner plus one byte, then the encoded project settings;
    // the size check keeps the decode inside the bytes read.
    const size_t bannerSize = 1 + std::string(BannerCurrent).size();
    ASSERT_GT(bytes.size(), bannerSize + ProjectSettingsSize);
    EXPECT_EQ(DecodeProjectSettings(bytes.data() + bannerSize).Password, "");
}

// Restoring brings back the empty plan from before the gate but keeps the current password, last
// change and file name, and clears ProjectUnchanged.
TEST_F(UndoRingTest, RestoreKeepsTheProjectsIdentityAndMarksItModified)
{
    ProjectSettings.Password = "secret";
    ProjectSettings.LastChange = 777.0;
    AddGateAfterSnapshot(1);
    // Set after the snapshot, so only the restore can clear it.
    ProjectUnchanged = 1;
    ASSERT_TRUE(UndoRestore());
    EXPECT_TRUE(ObjList.empty());
    EXPECT_EQ(ProjectSettings.Password, "secret");
    EXPECT_EQ(ProjectSettings.LastChange, 777.0);
    EXPECT_EQ(ProjectFileName, "/projects/plan.pic");
    EXPECT_EQ(ProjectUnchanged, 0);
}

TEST_F(UndoRingTest, FailedSnapshotPutsTheProjectsNameAndPasswordBack)
{
    ProjectSettings.Password = "secret";
    // A folder where the snapshot file should go makes the write fail.
    std::filesystem::create_directories(UndoFileName(0));
    // A subfolder too keeps the folder from being empty.
    std::filesystem::create_directories(UndoFileName(0) + "/blocker");
    UndoSnapshot();
    EXPECT_EQ(ProjectFileName, "/projects/plan.pic");
    EXPECT_EQ(ProjectSettings.Password, "secret");
    // After the failed write the index stays at 0 and undo stays off, as if no snapshot had been
    // taken.
    EXPECT_EQ(UndoIndex, 0);
    EXPECT_FALSE(UndoAvailable());
    EXPECT_TRUE(HasError(sink, 235)) << "a folder stands where the snapshot goes";
    // Removes the folder so slot 0 can be written by later tests.
    std::filesystem::remove_all(UndoFileName(0));
}

TEST_F(UndoRingTest, SnapshotDeletedOutsideEndsTheChain)
{
    // Slot 0 gets the empty plan, slot 1 the plan with one gate; with slot 0 gone, slot 1 still
    // restores to one gate, then the chain ends.
    AddGateAfterSnapshot(1);
    AddGateAfterSnapshot(2);
    std::filesystem::remove(UndoFileName(0));
    EXPECT_TRUE(UndoRestore());
    EXPECT_EQ(ObjList.size(), 1u);
    EXPECT_FALSE(UndoRestore());
    EXPECT_EQ(ObjList.size(), 1u);
}

TEST_F(UndoRingTest, FilesLiveInAFolderOfThisInstanceOnly)
{
    // Slot 7 is named T4Save7.tmp inside this instance's own temp folder, which exists and is not
    // the system temp directory itself.
    const std::filesystem::path file = UndoFileName(7);
    EXPECT_EQ(file.filename(), "T4Save7.tmp");
    EXPECT_EQ(file.parent_path().string() + "/", TempInstanceFolder());
    EXPECT_TRUE(std::filesystem::is_directory(TempInstanceFolder()));
    EXPECT_NE(file.parent_path(), std::filesystem::temp_directory_path());
}

TEST_F(UndoRingTest, UndoInsideAMacroUsesItsOwnRing)
{
    auto* macro = dynamic_cast<TOMacro*>(CreateObjectByType(otMacro, 100, 100));
    ASSERT_NE(macro, nullptr);
    AddGateAfterSnapshot(1); // the project: a macro and a gate
    // Noted before entering, to check the macro's ring leaves the project's index unchanged.
    const int32_t projectSlot = UndoIndex;

    MacroEnter(macro);
    // From here the snapshot names use the macro's T4MCSave prefix.
    UndoMacroSheetOpened();
    AddGateAfterSnapshot(2);
    AddGateAfterSnapshot(3);
    EXPECT_EQ(std::filesystem::path(UndoFileName(0)).filename(), "T4MCSave0.tmp");
    ASSERT_TRUE(UndoRestore());
    EXPECT_EQ(ObjList.size(), 1u);
    // The gate left is the one made on the macro's page.
    EXPECT_EQ(ObjList.at(0)->Page, MacroPage);
    ASSERT_TRUE(UndoRestore());
    EXPECT_TRUE(ObjList.empty());
    // The macro's ring has no older state; the project's stays untouched.
    EXPECT_FALSE(UndoRestore());
    // Closing the macro sheet deletes its snapshot files.
    UndoMacroSheetClosed();
    EXPECT_FALSE(std::filesystem::exists(UndoFileName(0)));
    MacroLeave();

    EXPECT_EQ(UndoIndex, projectSlot);
    // The project's own snapshot holds the macro alone, taken before the project's gate.
    ASSERT_TRUE(UndoRestore());
    ASSERT_EQ(ObjList.size(), 1u);
    EXPECT_EQ(ObjList.at(0)->Typ, otMacro);
}

} // namespace

namespace {

// The plan undone is torn down before the snapshot's plan becomes current:
// a source label going with it must not rename the restored targets "NC".
TEST_F(UndoRingTest, UndoOfAddingASourceLeavesItsTargetsTheirName)
{
    // The snapshot holds one target label named MOTOR; the second MOTOR label is added after it
    // and torn down by the restore.
    auto* target = static_cast<TOSPL*>(CreateObjectByType(otSPL, 100, 100));
    target->SetRole(lrTarget);
    target->SetName("MOTOR");
    UndoSnapshot();
    CreateObjectByType(otSPL, 300, 100)->SetName("MOTOR");
    ASSERT_TRUE(UndoRestore());
    ASSERT_EQ(ObjList.size(), 1u);
    EXPECT_EQ(ObjList.at(0)->Name, "MOTOR");
}

} // namespace
