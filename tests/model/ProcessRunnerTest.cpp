/*
 * Tests RunProgram, which starts a program with an argument list and can wait for its exit code.
 * It is exercised both on the real POSIX runner and through a replacement TProcessRunner installed
 * with SetProcessRunner. The real runner passes arguments without shell expansion, searches bare
 * names on PATH, reports death by a signal as -1 and leaves errno set when a start fails.
 */
#include "model/Utils.h"

#include "support/FileText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>

namespace {

TEST(PosixProcessRunner, PassesEachArgumentAsGiven)
{
    TTempDir dir;
    const std::string out = dir.File("out with blank.txt");
    // The script writes each remaining argument followed by '|' to $0, which is the output path;
    // blanks, quotes, $HOME, * and the empty string must all arrive unchanged.
    const std::vector<std::string> args = {"-c", "printf '%s|' \"$@\" > \"$0\"", out, "a b", "\"q\"", "$HOME", "*", ""};
    int exitCode = -2;
    ASSERT_TRUE(RunProgram("/bin/sh", args, true, &exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(FileText(out), "a b|\"q\"|$HOME|*||");
}

TEST(PosixProcessRunner, ReportsTheExitStatusWhenWaiting)
{
    int exitCode = -2;
    ASSERT_TRUE(RunProgram("sh", {"-c", "exit 3"}, true, &exitCode)) << "a bare name is searched on PATH";
    EXPECT_EQ(exitCode, 3);
    ASSERT_TRUE(RunProgram("/bin/sh", {"-c", "kill -9 $$"}, true, &exitCode));
    // A process killed by a signal has no exit status, which is reported as -1.
    EXPECT_EQ(exitCode, -1);
}

TEST(PosixProcessRunner, FailsForAMissingProgram)
{
    EXPECT_FALSE(RunProgram("/nonexistent/program", {}, true));
    EXPECT_FALSE(RunProgram("", {}, false));
}

TEST(PosixProcessRunner, ReturnsAtOnceWithoutWaiting)
{
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunProgram("/bin/sleep", {"0.5"}, false));
    // The sleep lasts 500 ms, so returning within 400 ms shows the call did not wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
}

TEST(PosixProcessRunner, AProgramThatCannotStartLeavesTheReasonInErrno)
{
    errno = 0;
    EXPECT_FALSE(RunProgram("/nonexistent/tool", {}, false));
    EXPECT_EQ(errno, ENOENT);
    TTempDir dir;
    const std::string script = dir.File("not-executable");
    std::ofstream(script) << "#!/bin/sh\n";
    errno = 0;
    EXPECT_FALSE(RunProgram(script, {}, false));
    // An existing file without execute permission fails with EACCES rather than ENOENT.
    EXPECT_EQ(errno, EACCES);
}

class TRecordingRunner : public TProcessRunner {
public:
    // Records the call instead of starting anything, and reports exit code 0 when asked.
    bool Run(const std::string& program, const std::vector<std::string>& args, bool wait, int* exitCode) override
    {
        Program = program;
        Args = args;
        Waited = wait;
        if (exitCode)
            *exitCode = 0;
        return true;
    }
    std::string Program;
    std::vector<std::string> Args;
    bool Waited = false;
};

TEST(ProcessRunnerSeam, RunProgramGoesThroughTheInstalledRunner)
{
    TRecordingRunner recorder;
    SetProcessRunner(&recorder);
    EXPECT_TRUE(RunProgram("/usr/bin/gpasm", {"-c", "/p/my project.asm"}, true));
    SetProcessRunner(nullptr);
    EXPECT_EQ(recorder.Program, "/usr/bin/gpasm");
    EXPECT_EQ(recorder.Args, (std::vector<std::string>{"-c", "/p/my project.asm"}));
    EXPECT_TRUE(recorder.Waited);
    // Passing nullptr brings back the system's runner instead of leaving none installed.
    EXPECT_NE(&ProcessRunner(), &recorder) << "nullptr restores the system's runner";
}

} // namespace
