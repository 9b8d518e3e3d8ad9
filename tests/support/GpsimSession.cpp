/*
 * Runs gpsim as a child in interactive mode over two pipes, sending one command line and reading
 * output until the prompt. A failed write, end of output, or a wait past the timeout clears
 * alive_. After that, Command returns empty text and Value and Ram return nullopt. The constructor
 * reads up to the first prompt before loading the program.
 */
#include "support/GpsimSession.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <regex>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Bounds both the whole read for one command and each poll inside it.
constexpr int CommandTimeoutMs = 60000;
constexpr const char* Prompt = "**gpsim> ";

std::string Hex(uint32_t value)
{
    char text[16];
    // Example: 32 becomes "0x20", the form passed to reg().
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

} // namespace

TGpsimSession::TGpsimSession(const std::string& codFile)
{
    int toChild[2];
    int fromChild[2];
    // If a pipe cannot be made, pid_ stays -1 and alive_ stays false.
    if (pipe(toChild) != 0)
        return;
    if (pipe(fromChild) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        // stderr also goes to the pipe, so gpsim's error text appears in command output.
        dup2(fromChild[1], STDERR_FILENO);
        close(toChild[1]);
        close(fromChild[0]);
        execlp("gpsim", "gpsim", "-i", static_cast<char*>(nullptr));
        // If exec fails, the child exits at once; the parent then reads end of file and marks the
        // session dead.
        _exit(127);
    }
    close(toChild[0]);
    // The parent closes the child's ends so a read sees end of file once gpsim exits.
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    alive_ = pid_ > 0;
    ReadToPrompt();
    Command("load " + codFile);
}

TGpsimSession::~TGpsimSession()
{
    // Asks gpsim to quit first. The SIGKILL that follows ends it if it has not, and waitpid reaps
    // it.
    if (alive_)
        Command("quit");
    if (in_ >= 0)
        close(in_);
    if (out_ >= 0)
        close(out_);
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::string TGpsimSession::ReadToPrompt()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(CommandTimeoutMs);
    std::string text;
    // Output is gathered across reads and tested as a whole, because the prompt can arrive split
    // between chunks.
    while (alive_ && !text.ends_with(Prompt)) {
        if (std::chrono::steady_clock::now() > deadline) {
            alive_ = false;
            break;
        }
        pollfd ready{out_, POLLIN, 0};
        char buffer[4096];
        ssize_t n = 0;
        if (poll(&ready, 1, CommandTimeoutMs) <= 0 || (n = read(out_, buffer, sizeof buffer)) <= 0) {
            alive_ = false;
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

std::string TGpsimSession::Command(const std::string& line)
{
    if (!alive_)
        return "";
    const std::string text = line + "\n";
    if (write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        alive_ = false;
        return "";
    }
    return ReadToPrompt();
}

std::optional<uint32_t> TGpsimSession::Value(const std::string& name)
{
    const std::string answer = Command(name);
    std::smatch m;
    // Example: the answer "pc = 0x1a" for Value("pc") gives 26.
    if (!std::regex_search(answer, m, std::regex(name + R"( = 0x([0-9a-fA-F]+))")))
        return std::nullopt;
    return static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16));
}

std::optional<uint8_t> TGpsimSession::Ram(uint32_t address)
{
    const std::string answer = Command("reg(" + Hex(address) + ")");
    std::smatch m;
    // Example: an answer containing "= $2a =" gives 0x2A.
    if (!std::regex_search(answer, m, std::regex(R"(= \$([0-9a-fA-F]+) =)")))
        return std::nullopt;
    return static_cast<uint8_t>(std::stoul(m[1].str(), nullptr, 16));
}
