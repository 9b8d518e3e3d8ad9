// A stand-in for the generated boot loader, for the link tests and the
// download benchmark. It takes Intel HEX records without line ends over a
// serial line (a pseudo terminal) or UDP, writes each one to a log file, one
// per line, and answers each with one byte as its script says.
//
//   fake_boot_target (--serial PATH | --pty PATH | --udp) [--log FILE] [--script LIST] [--baud N]
//
// --serial uses the pseudo terminal at PATH (one end of a relay such as
// socat); --pty makes a pseudo terminal of its own and links PATH to the end
// the PC opens, with no relay in between. Both print "ready" first; --udp
// binds a free loopback port and prints it as the first line of stdout.
// LIST gives the reply to each record in turn, separated by commas, then 6
// for all others:
//   N      the byte N at once        N@MS  the byte N after MS milliseconds
//   -      no reply at all           s     (UDP) a 21 from another port first, then 6
// --baud N: a record's reply waits until its characters would have crossed a
// serial line of N baud (10 bits each), counted from its first character.
// A byte that comes before the reply to the record in front of it is logged as
// "EARLY"; a byte that cannot start or continue a record as "JUNK <value>".

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct TReply {
    int Byte = 6; // -1: none
    int DelayMs = 0;
    bool Stray = false;
};

std::vector<TReply> ParseScript(const std::string& list)
{
    std::vector<TReply> replies;
    std::stringstream items(list);
    std::string item;
    while (std::getline(items, item, ',')) {
        TReply reply;
        if (item == "-")
            reply.Byte = -1;
        else if (item == "s")
            reply.Stray = true;
        else {
            const size_t at = item.find('@');
            reply.Byte = std::stoi(item.substr(0, at));
            if (at != std::string::npos)
                reply.DelayMs = std::stoi(item.substr(at + 1));
        }
        replies.push_back(reply);
    }
    return replies;
}

bool Readable(int fd, int waitMs)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, waitMs) > 0 && (p.revents & POLLIN);
}

struct TTarget {
    std::vector<TReply> Script;
    size_t Records = 0;
    std::ofstream Log;
    int Baud = 0;

    // The scripted reply to the record just received.
    TReply NextReply()
    {
        const size_t record = Records++;
        return record < Script.size() ? Script[record] : TReply{};
    }
    // Waits as the reply says and notes input that came before it. Result:
    // whether a byte is to be sent.
    bool AwaitReply(int fd, const TReply& reply)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(reply.DelayMs));
        // Without pacing a short pause gives a record sent too early the time
        // to arrive and be noticed.
        if (Baud == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (Readable(fd, 0))
            Logged("EARLY");
        return reply.Byte >= 0;
    }
    void Logged(const std::string& line)
    {
        Log << line << '\n';
        Log.flush();
    }
};

void MakeRaw(int fd)
{
    termios tty{};
    if (tcgetattr(fd, &tty) == 0) {
        cfmakeraw(&tty);
        tcsetattr(fd, TCSANOW, &tty);
    }
}

// Opens a pseudo terminal of its own and links path to the side the PC opens.
// Result: the side the target uses, or -1.
int OpenOwnPty(const std::string& path)
{
    const int fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0 || grantpt(fd) != 0 || unlockpt(fd) != 0) {
        std::perror("posix_openpt");
        return -1;
    }
    const char* pcSide = ptsname(fd);
    // Held open so that a PC side that closes and opens again never leaves
    // the target's side hung up; raw so that nothing is echoed back.
    const int held = pcSide ? open(pcSide, O_RDWR | O_NOCTTY) : -1;
    if (held < 0 || symlink(pcSide, path.c_str()) != 0) {
        std::perror("pty");
        return -1;
    }
    MakeRaw(held);
    return fd;
}

// Serial: records are told apart by their length field.
int RunSerial(TTarget& target, int fd)
{
    MakeRaw(fd);
    std::printf("ready\n");
    std::fflush(stdout);
    std::string record;
    Clock::time_point firstChar;
    for (;;) {
        if (!Readable(fd, -1))
            continue;
        char buffer[4096];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return 0;
        for (ssize_t i = 0; i < got; ++i) {
            const char c = buffer[i];
            if (record.empty()) {
                if (c != ':') {
                    target.Logged("JUNK " + std::to_string(static_cast<unsigned char>(c)));
                    continue;
                }
                firstChar = Clock::now();
            }
            record += c;
            if (record.size() < 3)
                continue;
            if (!std::isxdigit(static_cast<unsigned char>(record[1])) || !std::isxdigit(static_cast<unsigned char>(record[2]))) {
                target.Logged("JUNK " + record);
                record.clear();
                continue;
            }
            const size_t chars = 11u + 2u * std::stoul(record.substr(1, 2), nullptr, 16);
            if (record.size() < chars)
                continue;
            target.Logged(record);
            record.clear();
            if (i + 1 < got)
                target.Logged("EARLY");
            const TReply reply = target.NextReply();
            if (target.Baud > 0) {
                const auto wire = std::chrono::microseconds(static_cast<long long>(chars) * 10 * 1'000'000 / target.Baud);
                std::this_thread::sleep_until(firstChar + wire);
            }
            if (target.AwaitReply(fd, reply)) {
                const auto byte = static_cast<unsigned char>(reply.Byte);
                if (write(fd, &byte, 1) != 1)
                    return 1;
            }
        }
    }
}

// UDP: one record per datagram, answered to its sender.
int RunUdp(TTarget& target)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const int stray = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in own{};
    own.sin_family = AF_INET;
    own.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0) {
        std::perror("bind");
        return 1;
    }
    socklen_t length = sizeof own;
    getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length);
    std::printf("%d\n", ntohs(own.sin_port));
    std::fflush(stdout);
    for (;;) {
        char buffer[4096];
        sockaddr_in peer{};
        socklen_t peerLength = sizeof peer;
        const ssize_t got = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&peer), &peerLength);
        if (got < 0)
            return 1;
        target.Logged(std::string(buffer, static_cast<size_t>(got)));
        const TReply reply = target.NextReply();
        if (reply.Stray) {
            const unsigned char nak = 21;
            sendto(stray, &nak, 1, 0, reinterpret_cast<sockaddr*>(&peer), peerLength);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (target.AwaitReply(fd, reply)) {
            const auto byte = static_cast<unsigned char>(reply.Byte);
            sendto(fd, &byte, 1, 0, reinterpret_cast<sockaddr*>(&peer), peerLength);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    TTarget target;
    std::string serial;
    std::string pty;
    bool udp = false;
    std::string log = "/dev/null";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--udp")
            udp = true;
        else if (arg == "--serial")
            serial = argv[++i];
        else if (arg == "--pty")
            pty = argv[++i];
        else if (arg == "--log")
            log = argv[++i];
        else if (arg == "--script")
            target.Script = ParseScript(argv[++i]);
        else if (arg == "--baud")
            target.Baud = std::atoi(argv[++i]);
    }
    target.Log.open(log);
    // A UART has no timer slack: the paced replies come when the wire is through.
    prctl(PR_SET_TIMERSLACK, 1UL);
    if (udp)
        return RunUdp(target);
    if (!serial.empty()) {
        const int fd = open(serial.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0) {
            std::perror("open");
            return 1;
        }
        return RunSerial(target, fd);
    }
    if (!pty.empty()) {
        const int fd = OpenOwnPty(pty);
        return fd < 0 ? 1 : RunSerial(target, fd);
    }
    std::fprintf(stderr, "fake_boot_target: --serial PATH, --pty PATH or --udp\n");
    return 2;
}
