// The build's judgement of the assembler run, by the files it leaves, and
// the raised build number.

#include "codegen/BuildSteps.h"
#include "codegen/OutsideTools.h"
#include "model/DFehler.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/Settings.h"
#include "support/FakeToolRunner.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class AssembleAndLinkTest : public ::testing::Test {
protected:
    AssembleAndLinkTest()
    {
        savedTools = ToolSettings;
        ToolSettings.AssemblerPath = "/usr/bin/gpasm";
        ToolSettings.LinkerPath = "/usr/bin/gplink";
        WriteText(asmPath, "\tEND\n");
        // Files of an earlier, successful run.
        WriteText(HexFileOf(asmPath), ":00000001FF\n");
        WriteText(ErrorFileOf(asmPath), "Error[113]   old.asm 1 : stale\n");
    }
    ~AssembleAndLinkTest() override { ToolSettings = savedTools; }

    TTempDir folder;
    const std::string asmPath = folder.File("plan.asm");
    TToolSettings savedTools;
    TRecordingSink sink;
    TFakeToolRunner runner;
};

struct TAssemblerRow {
    const char* Case;
    bool Starts;
    int ExitCode;
    bool WritesHex;
    const char* ErrorText; // nullptr: no error file
    TAssembleOutcome Expected;
    int Message; // 0: none
};

const TAssemblerRow assemblerRows[] = {
    {"clean run", true, 0, true, "", aoHexFile, 0},
    {"clean run without error file", true, 0, true, nullptr, aoHexFile, 0},
    {"errors listed", true, 1, false, "Error[113]   plan.asm 1 : x\n", aoErrorFile, 0},
    {"warnings only still listed", true, 0, true, "Warning[231] plan.asm 1 : x\n", aoErrorFile, 0},
    {"crash without messages", true, -1, false, nullptr, aoNoHexFile, 85},
    {"failure status with a HEX file", true, 1, true, "", aoNoHexFile, 85},
    {"exit 0 but no HEX file written", true, 0, false, "", aoNoHexFile, 85},
    {"assembler missing", false, 0, false, nullptr, aoNotStarted, 2},
};

TEST_F(AssembleAndLinkTest, SuccessNeedsExitZeroNoMessagesAndAFreshHexFile)
{
    // Each row first puts back the stale HEX and error files and clears the sink and ErrorCount,
    // so no row inherits the files or messages of the one before.
    for (const TAssemblerRow& row : assemblerRows) {
        WriteText(HexFileOf(asmPath), ":00000001FF\n");
        WriteText(ErrorFileOf(asmPath), "Error[113]   old.asm 1 : stale\n");
        sink.Messages.clear();
        ErrorCount = 0;
        runner.Starts = row.Starts;
        runner.ExitCode = row.ExitCode;
        // The fake tool replaces the assembler run and leaves only the files the row asks for; a
        // null ErrorText leaves the stale error file in place, as written above.
        runner.Tool = [&](const TRecordedRun&) {
            if (row.WritesHex)
                WriteText(HexFileOf(asmPath), ":00000001FF\n");
            if (row.ErrorText)
                WriteText(ErrorFileOf(asmPath), row.ErrorText);
        };
        // A row of messages only warnings still yields aoErrorFile, and an exit code of 0 without
        // a fresh HEX file yields aoNoHexFile: exit status, error file and HEX file are all
        // judged.
        EXPECT_EQ(AssembleAndLink(asmPath), row.Expected) << row.Case;
        if (row.Message == 0) {
            EXPECT_TRUE(sink.Messages.empty()) << row.Case;
        } else {
            // The expected number only has to appear somewhere in the single message's heading.
            ASSERT_EQ(sink.Messages.size(), 1u) << row.Case;
            EXPECT_NE(sink.Messages[0].Heading.find(std::to_string(row.Message)), std::string::npos) << row.Case;
        }
        // For every outcome but aoHexFile, a HEX file exists afterwards only when the tool wrote
        // one, so the stale file must be gone before the run.
        if (row.Expected != aoHexFile) {
            EXPECT_EQ(fs::exists(HexFileOf(asmPath)), row.WritesHex) << row.Case << ": the old HEX file is gone";
        }
    }
}

TEST_F(AssembleAndLinkTest, TheRealAssemblerTellsAGoodSourceFromABadOne)
{
    SetProcessRunner(nullptr);
    WriteText(asmPath, "\tPROCESSOR 16F887\n\tINCLUDE \"p16f887.inc\"\n\tORG 0\n\tgoto $\n\tEND\n");
    EXPECT_EQ(AssembleAndLink(asmPath), aoHexFile);
    // A good source leaves an error file of zero bytes, not a missing one.
    EXPECT_EQ(fs::file_size(ErrorFileOf(asmPath)), 0u);

    // The goto names an undefined label, so assembly fails, an error file is listed and no HEX
    // file remains.
    WriteText(asmPath, "\tPROCESSOR 16F887\n\tINCLUDE \"p16f887.inc\"\n\tgoto NOWHERE\n\tEND\n");
    EXPECT_EQ(AssembleAndLink(asmPath), aoErrorFile);
    EXPECT_FALSE(fs::exists(HexFileOf(asmPath)));
    SetProcessRunner(&runner);
}

struct TVersionRow {
    uint8_t AutoIncrement;
    uint8_t Minor, Build;
    uint8_t ExpectedMinor, ExpectedBuild;
    bool Modified;
};

// With AutoIncrement 1, build 255 wraps to 0 and adds one to minor, and 255.255 wraps both to 0
// while major stays 1; with AutoIncrement 0 the numbers stay and the project is not marked
// modified.
const TVersionRow versionRows[] = {
    {1, 0, 0, 0, 1, true},
    {1, 0, 255, 1, 0, true},
    {1, 255, 255, 0, 0, true},
    {0, 0, 255, 0, 255, false},
};

TEST(RaiseBuildNumber, CarriesIntoMinorNeverMajorAndMarksTheProjectModified)
{
    const TProjectSettings saved = ProjectSettings;
    for (const TVersionRow& row : versionRows) {
        ProjectSettings.AutoIncrement = row.AutoIncrement;
        ProjectSettings.VersionMajor = 1;
        ProjectSettings.VersionMinor = row.Minor;
        ProjectSettings.VersionBuild = row.Build;
        // Reset on each row so that a cleared flag comes from this call alone.
        ProjectUnchanged = 1;
        RaiseBuildNumber();
        EXPECT_EQ(ProjectSettings.VersionMajor, 1);
        EXPECT_EQ(ProjectSettings.VersionMinor, row.ExpectedMinor);
        EXPECT_EQ(ProjectSettings.VersionBuild, row.ExpectedBuild);
        EXPECT_EQ(ProjectUnchanged == 0, row.Modified);
    }
    // The global settings and flag are put back so later tests start from the saved project.
    ProjectSettings = saved;
    ProjectUnchanged = 1;
}

} // namespace
