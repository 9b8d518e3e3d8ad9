#pragma once
// The core's way to start outside programs (assembler, linker, user tools).
// The program gets exactly the arguments given, with no shell in between, so
// blanks and quotes in paths need no escaping. Tests install a recording runner.

#include <string>
#include <vector>

class TProcessRunner {
public:
    virtual ~TProcessRunner() = default;
    // Starts program (a path, or a bare name searched on PATH) with args.
    // With wait the call blocks until the program ends and *exitCode (when
    // given) receives its exit status, -1 when a signal ended it.
    // Result: the program could be started; when not, errno tells why.
    virtual bool Run(const std::string& program, const std::vector<std::string>& args,
        bool wait, int* exitCode) = 0;
    // As Run, with folder as the program's working folder. Runners that
    // cannot change it (recording runners of tests) run as Run does.
    virtual bool RunIn(const std::string& folder, const std::string& program,
        const std::vector<std::string>& args, bool wait, int* exitCode)
    {
        (void)folder;
        return Run(program, args, wait, exitCode);
    }
};

// Replaces the runner; nullptr restores the operating system's.
void SetProcessRunner(TProcessRunner* runner);
TProcessRunner& ProcessRunner();
