/*
 * Installs itself as the process runner for its lifetime and records every call. Run is RunIn with
 * an empty folder.
 */
#include "support/FakeToolRunner.h"

TFakeToolRunner::TFakeToolRunner() { SetProcessRunner(this); }

TFakeToolRunner::~TFakeToolRunner() { SetProcessRunner(nullptr); }

bool TFakeToolRunner::Run(const std::string& program, const std::vector<std::string>& args, bool wait, int* exitCode)
{
    return RunIn("", program, args, wait, exitCode);
}

bool TFakeToolRunner::RunIn(const std::string& folder, const std::string& program,
    const std::vector<std::string>& args, bool wait, int* exitCode)
{
    // The run is recorded before the Starts check, so refused starts appear in Runs too. exitCode
    // is set before Tool runs.
    Runs.push_back({folder, program, args, wait});
    if (!Starts)
        return false;
    if (exitCode)
        *exitCode = ExitCode;
    if (Tool)
        Tool(Runs.back());
    return true;
}
