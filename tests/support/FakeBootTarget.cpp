/*
 * Starts the fake boot target program for one test and stops it again when the object ends. For
 * serial, a socat relay pairs two pseudo terminals. For pty, the target makes its own terminal.
 * For UDP, it reports its chosen port. In every case the constructor waits for the first line of
 * the target's stdout before returning. Log reads back the records file that the target writes
 * into the object's temporary folder.
 */
#include "support/FakeBootTarget.h"
#include "BuildPaths.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

// One limit, used both for socat's terminal links to appear and for the target's first line.
constexpr auto startWait = std::chrono::seconds(10);

// The first line the process writes to fd, within the start wait.
std::string FirstLine(int fd)
{
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + startWait;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char c = 0;
        if (read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return line;
        line += c;
    }
    throw std::runtime_error("the fake boot target did not start");
}

void Stop(pid_t pid)
{
    // A pid of 0 means that process was never started, as socat_ is for the pty and UDP
    // transports.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // waitpid reaps the child after SIGTERM.
    waitpid(pid, nullptr, 0);
}

} // namespace

TFakeBootTarget::TFakeBootTarget(TTransport transport, const std::string& script, int baud)
{
    std::vector<std::string> args = {std::string(TOVIRA_BINARY_DIR) + "/tests/fake_boot_target", "--log",
                                     folder_.File("records.log"), "--script", script, "--baud", std::to_string(baud)};
    if (transport == ttSerial) {
        pcSide_ = folder_.File("pc");
        const std::string targetSide = folder_.File("target");
        // socat's stdout goes to /dev/null. It creates the link files after it starts, so the loop
        // below polls every 5 ms until both exist or the wait ends.
        socat_ = Spawn({"socat", "pty,raw,echo=0,link=" + pcSide_, "pty,raw,echo=0,link=" + targetSide}, -1);
        const auto deadline = std::chrono::steady_clock::now() + startWait;
        while (!(std::filesystem::exists(pcSide_) && std::filesystem::exists(targetSide))) {
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("socat made no pseudo terminals");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        args.insert(args.end(), {"--serial", targetSide});
    } else if (transport == ttPty) {
        pcSide_ = folder_.File("pc");
        args.insert(args.end(), {"--pty", pcSide_});
    } else {
        // No path is passed here; the target picks a port and prints it as its ready line, which
        // is parsed below.
        args.push_back("--udp");
    }
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        throw std::runtime_error("no pipe");
    target_ = Spawn(args, pipeFds[1]);
    // The parent's write end is closed so the read side sees end of file if the target exits
    // without a line.
    close(pipeFds[1]);
    const std::string ready = FirstLine(pipeFds[0]);
    close(pipeFds[0]);
    // stoi throws if the ready line holds no number.
    if (transport == ttUdp)
        udpPort_ = std::stoi(ready);
}

TFakeBootTarget::~TFakeBootTarget()
{
    // The target is stopped before socat, so its serial end is still present while it exits.
    Stop(target_);
    Stop(socat_);
}

pid_t TFakeBootTarget::Spawn(const std::vector<std::string>& args, int stdoutFd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A stdoutFd below 0 sends stdout to /dev/null; stderr always goes there.
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH for a bare name such as "socat". The argv pointers point into
    // args, which outlives the call.
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        throw std::runtime_error("cannot start " + args[0]);
    return pid;
}

std::vector<std::string> TFakeBootTarget::Log() const
{
    std::vector<std::string> lines;
    std::ifstream file(folder_.File("records.log"));
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}
