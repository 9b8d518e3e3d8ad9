/*
 * Provides the operating system's runner behind ProcessRunner(): a posix_spawnp runner held in a
 * file-local object, and a pointer that SetProcessRunner swaps. RunIn builds a null-terminated
 * argv whose first entry is the program itself, then spawns it with an optional change of folder
 * in the child. After that it either waits for the child or records its pid in running_. Each
 * later RunIn first polls the recorded pids without blocking and drops those that ended. Run is
 * RunIn with an empty folder.
 */
#include "model/ProcessRunner.h"

#include <algorithm>
#include <cerrno>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// Starts programs with posix_spawnp. Children started without waiting are
// reaped on later calls, so no zombies pile up while the program runs.
class TPosixProcessRunner : public TProcessRunner {
public:
    bool Run(const std::string& program, const std::vector<std::string>& args, bool wait,
        int* exitCode) override
    {
        return RunIn("", program, args, wait, exitCode);
    }

    bool RunIn(const std::string& folder, const std::string& program, const std::vector<std::string>& args,
        bool wait, int* exitCode) override
    {
        ReapFinished();
        std::vector<std::string> argvText;
        argvText.reserve(args.size() + 1);
        argvText.push_back(program);
        argvText.insert(argvText.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers are taken only after argvText is complete, so no later insertion can move
        // the strings they point into.
        for (std::string& text : argvText)
            argv.push_back(text.data());
        argv.push_back(nullptr);

        pid_t pid = 0;
        // An empty program is refused as a missing file, without spawning anything.
        if (program.empty()) {
            errno = ENOENT;
            return false;
        }
        if (!Spawn(folder, program, argv, pid))
            return false;
        if (!wait) {
            running_.push_back(pid);
            return true;
        }
        const int status = WaitFor(pid);
        if (exitCode)
            *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    }

private:
    // The child changes to folder (when given) before it starts the program.
    // A failure leaves its reason in errno.
    static bool Spawn(const std::string& folder, const std::string& program, std::vector<char*>& argv, pid_t& pid)
    {
        posix_spawn_file_actions_t actions;
        // The posix_spawn functions return an error number instead of setting errno, so it is
        // copied to errno further down.
        int error = ::posix_spawn_file_actions_init(&actions);
        if (error == 0) {
            if (!folder.empty())
                error = ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
            if (error == 0)
                error = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
            ::posix_spawn_file_actions_destroy(&actions);
        }
        if (error != 0)
            errno = error;
        return error == 0;
    }

    static int WaitFor(pid_t pid)
    {
        int status = 0;
        // A wait interrupted by a signal is repeated; any other failure gives status -1.
        while (::waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR)
                return -1;
        }
        return status;
    }

    void ReapFinished()
    {
        std::erase_if(running_, [](pid_t pid) {
            int status = 0;
            // waitpid returns 0 while the child still runs. Any other result, the reaped pid or -1
            // on failure, drops the entry, so a pid that cannot be waited for is not polled again.
            return ::waitpid(pid, &status, WNOHANG) != 0;
        });
    }

    std::vector<pid_t> running_;
};

TPosixProcessRunner posixRunner;
// The runner in use; SetProcessRunner(nullptr) points it back here.
TProcessRunner* currentRunner = &posixRunner;

} // namespace

void SetProcessRunner(TProcessRunner* runner) { currentRunner = runner ? runner : &posixRunner; }

TProcessRunner& ProcessRunner() { return *currentRunner; }
