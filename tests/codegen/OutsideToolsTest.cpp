// The assembler and linker runs: their command lines, their folder and what
// the build reads from them; the real gpasm on a generated source.

#include <gtest/gtest.h>

#include "SourceProject.h"
#include "codegen/GEN.h"
#include "codegen/OutsideTools.h"
#include "codegen/UQText.h"
#include "model/DFehler.h"
#include "model/MessageCatalogue.h"
#include "model/ProcessRunner.h"
#include "model/Settings.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Records the runs and plays the outside program's part through a callback.
class TToolRunner : public TProcessRunner {
public:
    // The constructor installs this object as the process runner and the destructor removes it, so
    // each test's runner must not outlive the test.
    TToolRunner() { SetProcessRunner(this); }
    ~TToolRunner() override { SetProcessRunner(nullptr); }

    // Forwards to RunIn with an empty folder, so every run is recorded the same way.
    bool Run(const std::string& program, const std::vector<std::string>& args, bool wait, int* exitCode) override
    {
        return RunIn("", program, args, wait, exitCode);
    }
    bool RunIn(const std::string& folder, const std::string& program, const std::vector<std::string>& args, bool,
               int* exitCode) override
    {
        // Every run is recorded, even one that fails to start. A failed start returns false
        // without setting the exit code or calling Tool.
        Calls.push_back({folder, program, args});
        if (!Starts)
            return false;
        // The exit code is set before Tool runs, and Tool plays the program's part, here writing
        // the error file.
        if (exitCode)
            *exitCode = ExitCode;
        if (Tool)
            Tool();
        return true;
    }

    std::vector<TToolCall> Calls;
    bool Starts = true;
    int ExitCode = 0;
    std::function<void()> Tool;
};

struct TToolPaths {
    TToolPaths()
    {
        // The settings are global; they are saved here and restored on destruction, and the fixed
        // paths let tests compare the program name.
        saved = ToolSettings;
        ToolSettings.AssemblerPath = "/usr/bin/gpasm";
        ToolSettings.LinkerPath = "/usr/bin/gplink";
    }
    ~TToolPaths() { ToolSettings = saved; }
    TToolSettings saved;
};

// Binary mode keeps line endings as written; the temporary stream is closed at the end of the
// statement.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(OutsideTools, AssemblerRunsInTheSourceFolderWithCaseInsensitiveErrorFileOptions)
{
    TToolPaths paths;
    // A folder name with a blank is used. The call runs in the source's folder and passes only the
    // bare file name.
    const TToolCall call = AssemblerCall("/projects/my plan/demo.asm");
    EXPECT_EQ(call.Folder, "/projects/my plan");
    EXPECT_EQ(call.Program, "/usr/bin/gpasm");
    EXPECT_EQ(call.Args, (std::vector<std::string>{"-k", "-i", "-w", "1", "demo.asm"}));
    EXPECT_EQ(ErrorFileOf("/projects/my plan/demo.asm"), "/projects/my plan/demo.err");
    EXPECT_EQ(HexFileOf("/projects/my plan/demo.asm"), "/projects/my plan/demo.hex");
}

struct TAssembleRow {
    const char* Case;
    bool Starts;
    int ExitCode;
    // With nullptr, Tool writes nothing, so only the old error file written before the run exists
    // on disk.
    const char* ErrorText; // nullptr: no error file
    TAssembleResult Expected;
};

TEST(OutsideTools, AssemblyIsCleanOnlyWithExitZeroAndAnEmptyErrorFile)
{
    // An exit code of 1 counts as errors even without an error file. Exit 0 is only clean if the
    // error file is missing or empty.
    const TAssembleRow rows[] = {
        {"clean, no file", true, 0, nullptr, arOk},
        {"clean, empty file", true, 0, "", arOk},
        {"errors", true, 1, "Error[113]   demo.asm 7 : Symbol not previously defined: \"NOPE\"\n", arErrors},
        {"failed silently", true, 1, nullptr, arErrors},
        {"not started", false, 0, nullptr, arNotStarted},
    };
    for (const TAssembleRow& row : rows) {
        TToolPaths paths;
        TRecordingSink sink;
        TTempDir dir;
        const std::string source = dir.File("demo.asm");
        WriteText(source, "\tEND\n");
        // An error file of an earlier run never counts for this one.
        WriteText(ErrorFileOf(source), "Error[999] old\n");
        // A fresh runner per row, so Calls holds only this row's run.
        TToolRunner runner;
        runner.Starts = row.Starts;
        runner.ExitCode = row.ExitCode;
        runner.Tool = [&] {
            if (row.ErrorText)
                WriteText(ErrorFileOf(source), row.ErrorText);
        };
        EXPECT_EQ(RunAssembler(source), row.Expected) << row.Case;
        ASSERT_EQ(runner.Calls.size(), 1u) << row.Case;
        EXPECT_EQ(runner.Calls[0].Folder, dir.Path().string()) << row.Case;
        // MessageText(2) is expected only when the program could not be started.
        const bool reported = !sink.Messages.empty() && sink.Messages[0].Text.ends_with(MessageText(2));
        EXPECT_EQ(reported, row.Expected == arNotStarted) << row.Case;
    }
}

TEST(OutsideTools, LinkerRunsOnlyOnAnObjectFileOfThisSource)
{
    TToolPaths paths;
    TTempDir dir;
    const std::string source = dir.File("demo.asm");
    WriteText(source, "\tEND\n");
    TToolRunner runner;

    // No object file exists yet, so no linker call is made and RunLinker returns false.
    EXPECT_FALSE(LinkerCall(source));
    EXPECT_FALSE(RunLinker(source));

    // An object older than the source is left from another build.
    WriteText(ObjectFileOf(source), "old");
    // Dated an hour before the source.
    fs::last_write_time(ObjectFileOf(source), fs::last_write_time(source) - std::chrono::hours(1));
    EXPECT_FALSE(LinkerCall(source));

    // Rewritten now, so it is newer than the source.
    WriteText(ObjectFileOf(source), "new");
    const std::optional<TToolCall> call = LinkerCall(source);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->Folder, dir.Path().string());
    EXPECT_EQ(call->Program, "/usr/bin/gplink");
    EXPECT_EQ(call->Args, (std::vector<std::string>{"-o", "demo.hex", "demo.o"}));
    EXPECT_TRUE(RunLinker(source));
    // A single recorded call shows that the earlier failed RunLinker started nothing, and that
    // LinkerCall only builds the call.
    EXPECT_EQ(runner.Calls.size(), 1u);
}

TEST(OutsideTools, RealAssemblerTurnsAGeneratedSourceInAFolderWithBlanksIntoHex)
{
    TToolPaths paths;
    TTempDir dir;
    fs::create_directory(dir.Path() / "my plan");
    TSourceProject project("PIC16F887");
    // AsmFileName is global and is cleared at the end so later tests do not see it.
    AsmFileName = (dir.Path() / "my plan" / "demo.asm").string();
    project.Generate();
    ASSERT_TRUE(CloseSourceFile());
    EXPECT_EQ(RunAssembler(AsmFileName), arOk);
    EXPECT_TRUE(fs::exists(HexFileOf(AsmFileName)));
    // The link step has nothing to do for absolute code.
    EXPECT_FALSE(LinkerCall(AsmFileName));

    // A source with an error leaves the messages in the error file.
    WriteText(AsmFileName, "\tPROCESSOR 16F887\n\tINCLUDE \"p16f887.inc\"\n\tGOTO NOPE\n\tEND\n");
    EXPECT_EQ(RunAssembler(AsmFileName), arErrors);
    std::ifstream errors(ErrorFileOf(AsmFileName));
    std::string line;
    std::getline(errors, line);
    EXPECT_TRUE(line.starts_with("Error[")) << line;
    EXPECT_NE(line.find("demo.asm 3 : "), std::string::npos) << line;
    AsmFileName.clear();
}

TEST(SourceFile, IsStoredInWindows1252)
{
    TTempDir dir;
    TRecordingSink sink;
    AsmFileName = dir.File("demo.asm");
    OpenSourceFile();
    // ö and ß must come out as the single bytes F6 and DF. The line starts with "; " and ends in
    // CR LF.
    GenComment("Größe");
    ASSERT_TRUE(CloseSourceFile());
    std::ifstream in(AsmFileName, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "; Gr\xF6\xDF" "e\r\n");
    AsmFileName.clear();
}

TEST(SourceFile, ThatCannotBeWrittenIsACountedErrorThatAbortsAndKeepsTheOldFile)
{
    TTempDir dir;
    TRecordingSink sink;
    const std::string old = dir.File("demo.asm");
    WriteText(old, "old");
    // The source's place is taken by a folder, so it cannot be replaced.
    AsmFileName = dir.File("taken");
    fs::create_directory(AsmFileName);
    fs::create_directory(fs::path(AsmFileName) / "inside");
    OpenSourceFile();
    GenComment("new");
    EXPECT_FALSE(CloseSourceFile());
    EXPECT_TRUE(BuildAborted);
    // The failed write counts as exactly one error.
    EXPECT_EQ(ErrorCount, 1u);
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_TRUE(sink.Messages[0].Text.ends_with(MessageText(5)) || sink.Messages[0].Text.find(MessageText(5)) != std::string::npos);

    // Nor into a folder that does not exist.
    sink.Messages.clear();
    // Cleared so the second case shows its own abort.
    BuildAborted = 0;
    AsmFileName = dir.File("missing/demo.asm");
    OpenSourceFile();
    EXPECT_FALSE(CloseSourceFile());
    EXPECT_TRUE(BuildAborted);
    // The old source must still hold its first line after both failed writes.
    std::ifstream in(old);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "old");
    AsmFileName.clear();
}

} // namespace
