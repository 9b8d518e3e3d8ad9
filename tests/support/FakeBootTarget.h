#pragma once
// The boot-loader stand-in (tests/link/target) started for one test or
// benchmark: on the far end of a socat pseudo-terminal pair, on a pseudo
// terminal of its own, or on a loopback UDP port. It logs every record it
// receives and answers by its script.

#include "support/TempDir.h"

#include <sys/types.h>

#include <string>
#include <vector>

class TFakeBootTarget {
public:
    // ttPty: like ttSerial without the relay process in between, so a
    // record crosses one kernel hop each way as on a real serial line.
    enum TTransport { ttSerial, ttUdp, ttPty };

    // script and baud: see the stand-in's usage. Throws when it cannot start.
    explicit TFakeBootTarget(TTransport transport, const std::string& script = "", int baud = 0);
    ~TFakeBootTarget();
    TFakeBootTarget(const TFakeBootTarget&) = delete;
    TFakeBootTarget& operator=(const TFakeBootTarget&) = delete;

    // The serial device the PC side opens.
    const std::string& SerialPath() const { return pcSide_; }
    // The UDP port the target listens on (127.0.0.1).
    int UdpPort() const { return udpPort_; }
    // What the target logged so far, one entry per record (or EARLY/JUNK).
    std::vector<std::string> Log() const;

private:
    pid_t Spawn(const std::vector<std::string>& args, int stdoutFd);

    TTempDir folder_;
    std::string pcSide_;
    int udpPort_ = 0;
    pid_t socat_ = 0;
    pid_t target_ = 0;
};
