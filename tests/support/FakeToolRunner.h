#pragma once
// A process runner for tests: records every run and plays the outside
// program's part through a callback. It installs itself while it lives.

#include "model/ProcessRunner.h"

#include <functional>
#include <string>
#include <vector>

struct TRecordedRun {
    std::string Folder;
    std::string Program;
    std::vector<std::string> Args;
    bool Wait = false;
};

class TFakeToolRunner : public TProcessRunner {
public:
    TFakeToolRunner();
    ~TFakeToolRunner() override;
    TFakeToolRunner(const TFakeToolRunner&) = delete;
    TFakeToolRunner& operator=(const TFakeToolRunner&) = delete;

    bool Run(const std::string& program, const std::vector<std::string>& args, bool wait, int* exitCode) override;
    bool RunIn(const std::string& folder, const std::string& program, const std::vector<std::string>& args,
        bool wait, int* exitCode) override;

    std::vector<TRecordedRun> Runs;
    // False: no program can be started.
    bool Starts = true;
    int ExitCode = 0;
    // What the program does, given its run.
    std::function<void(const TRecordedRun&)> Tool;
};
