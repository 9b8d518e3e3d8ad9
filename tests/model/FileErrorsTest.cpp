// Files that cannot be read or saved: every failure is reported, says why,
// and names the file; a refused file changes nothing.
#include "model/FileErrors.h"

#include "model/DFehler.h"
#include "model/OBauteil.h"
#include "model/MessageCatalogue.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/ProjectHeaders.h"
#include "model/Settings.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The language the expected headings are written in; the text checks below cover languages 1 to 3.
constexpr int English = 2;

// English headings, as the rows name them.
class TEnglish {
public:
    // Saves the current language and switches to English; the destructor restores it. Copying is
    // deleted so the restore happens only once.
    TEnglish() : saved_(Language) { Language = English; }
    ~TEnglish() { Language = saved_; }
    TEnglish(const TEnglish&) = delete;
    TEnglish& operator=(const TEnglish&) = delete;

private:
    int saved_;
};

TEST(FileErrors, ASaveFailureSaysWhy)
{
    const struct {
        int ErrorNumber;
        int Message;
    } rows[] = {
        {ENOSPC, 230}, {EDQUOT, 230}, {EFBIG, 230},  // the disk is full
        {EACCES, 231}, {EPERM, 231},                 // no access
        {EROFS, 232},                                // a read-only file
        {ENOENT, 6},   {ENOTDIR, 6},                 // the folder is missing
        {EISDIR, 235}, {ENODEV, 235},                // no file at all
        {EIO, 233},                                  // anything else, with its reason
    };
    for (const auto& row : rows)
        EXPECT_EQ(SaveFailureMessage(row.ErrorNumber), row.Message) << row.ErrorNumber;
    // Messages 234 and 236 are not produced by any row above, but they still need their own text
    // in every language.
    for (int message : {230, 231, 232, 233, 234, 235, 236})
        for (int language = 1; language <= 3; ++language)
            EXPECT_TRUE(MessageHasOwnText(message, language)) << message << " in language " << language;
}

class SaveReports : public ::testing::TestWithParam<bool> {
protected:
    // The parameter chooses whether errors are redirected; both settings must record the same
    // messages in the sink.
    SaveReports() : redirect_(EnvSettings.ReDirectErrors) { EnvSettings.ReDirectErrors = GetParam(); }
    ~SaveReports() override { EnvSettings.ReDirectErrors = redirect_; }

    TEnglish english;
    TRecordingSink sink;

private:
    bool redirect_;
};

// A full disk: the build's error count must not swallow the sixth and later
// failures, in the message window or as dialogs, nor after an aborted build.
TEST_P(SaveReports, ElevenFailedSavesGiveElevenMessages)
{
    // Both globals are preset to show that reporting a save failure neither counts as a build
    // error nor depends on the build's state.
    BuildAborted = 1;
    ErrorCount = 7;
    for (int save = 0; save < 11; ++save)
        ReportSaveFailure("/full/plan.pic", PrjIOError("Cannot save", ENOSPC));
    ASSERT_EQ(sink.Messages.size(), 11u);
    for (const TRecordedMessage& message : sink.Messages) {
        EXPECT_EQ(message.Heading, "Error 230");
        EXPECT_NE(message.Text.find("/full/plan.pic"), std::string::npos) << message.Text;
    }
    EXPECT_EQ(ErrorCount, 7u) << "a save is no part of a build";
    EXPECT_EQ(BuildAborted, 1);

    sink.Messages.clear();
    // For an errno outside the mapped groups, the text includes strerror's reason.
    ReportSaveFailure("/x/plan.pic", PrjIOError("Cannot save", EIO));
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_NE(sink.Messages[0].Text.find(std::strerror(EIO)), std::string::npos) << sink.Messages[0].Text;
}

INSTANTIATE_TEST_SUITE_P(MessageWindowOrDialog, SaveReports, ::testing::Bool());

class RefusedProjectFiles : public ::testing::Test {
protected:
    RefusedProjectFiles()
    {
        // Starts each test with a new project holding one node object. ProjectUnchanged is set to
        // 0 so a refused file can be shown to leave it alone.
        ClearProject();
        SetNewProjectDefaults();
        CreateObjectByType(otKnoten, 100, 100);
        ProjectUnchanged = 0;
    }
    ~RefusedProjectFiles() override { ClearProject(); }

    TEnglish english;
    TTempDir dir;
    TRecordingSink sink;
};

TEST_F(RefusedProjectFiles, AHugeFileOrAFolderIsRefusedByNameAndTheOpenPlanStays)
{
    const std::string huge = dir.File("huge.pic");
    std::ofstream(huge).close();
    // 64 << 30 is 68719476736 bytes; resize_file only sets the size, so the disk holds almost
    // nothing.
    fs::resize_file(huge, uintmax_t{64} << 30);
    const std::string folder = dir.File("folder.pic");
    fs::create_directory(folder);
    const struct {
        std::string Path;
        int Message;
    } rows[] = {{huge, 234}, {folder, 235}, {"/dev/zero", 235}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Path);
        sink.Messages.clear();
        EXPECT_NE(ReadProjectFile(row.Path), prLoaded);
        ASSERT_EQ(sink.Messages.size(), 1u);
        EXPECT_EQ(sink.Messages[0].Heading, "Error " + std::to_string(row.Message));
        EXPECT_NE(sink.Messages[0].Text.find(row.Path), std::string::npos);
        // The open plan stays as it was: one object, still marked as changed.
        EXPECT_EQ(ObjList.size(), 1u);
        EXPECT_EQ(ProjectUnchanged, 0);
    }
}

} // namespace
