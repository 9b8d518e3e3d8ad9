// The boot-loader download of a 32 KB HEX file over a pseudo terminal to a
// fake target that takes the characters at 115200 baud and answers each
// record at once. Against the wire time (characters x 10 / baud) this shows
// what the stop-and-wait protocol and the link add per record.
//
// Timed: from Start (the port is opened) to Finished (the port is closed
// again), with the target already running, as a user's target is. Starting
// the target and the relay is not timed.
//
// Each iteration also runs the plainest possible sender over a fresh target
// of the same kind: write a record, block until the reply byte, write the
// next. Its ratio ("floor") is what the pseudo terminals, the relay and the
// fake target's own wake-ups cost on this machine at that moment; the
// download's ratio over it is what the download itself adds.
//
// Arguments: 0 a pseudo terminal the target holds itself (one kernel hop each
// way, as to a USB serial adapter), 1 a socat relay between two pseudo
// terminals (three hops and a relay process each way).

#include "app/download/BootDownload.h"
#include "link/KCOMPort.h"
#include "support/FakeBootTarget.h"
#include "support/HexText.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr int baud = 115200;
constexpr size_t hexFileBytes = 32 * 1024;

// Made once and never ended: Qt's own statics go first at program exit.
void StartApplication()
{
    static int argc = 1;
    static char name[] = "bench_download";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// Records of 16 bytes until the file (with CR LF line ends) holds 32 KB.
std::vector<std::string> HexFileOf32K()
{
    std::vector<std::string> records = HexProgram(1);
    const size_t lineBytes = records.front().size() + 2;
    return HexProgram(static_cast<int>((hexFileBytes - 13) / lineBytes));
}

// Seconds of the download through the link and the event loop; 0 when it
// did not end with every record acknowledged.
double DownloadSeconds(const TFakeBootTarget& target, const std::vector<std::string>& records)
{
    TCOMPort link("COMPort1");
    link.TimeOut = 2000;
    link.LoadSettings();
    link.Port = target.SerialPath();
    link.BaudIndex = 8;
    TBootDownload download(link);
    QEventLoop loop;
    QString status;
    QObject::connect(&download, &TBootDownload::Finished, [&](const QString& text, bool) {
        status = text;
        loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    download.Start(records);
    if (download.Running())
        loop.exec();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    return status == "Ready" && target.Log().size() == records.size() ? seconds : 0;
}

// Seconds of the same records sent by a blocking loop; 0 on a failure.
double FloorSeconds(const TFakeBootTarget& target, const std::vector<std::string>& records)
{
    const auto start = std::chrono::steady_clock::now();
    const int fd = open(target.SerialPath().c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return 0;
    termios tty{};
    tcgetattr(fd, &tty);
    cfmakeraw(&tty);
    tcsetattr(fd, TCSANOW, &tty);
    bool acknowledged = true;
    for (const std::string& record : records) {
        unsigned char reply = 0;
        pollfd p{fd, POLLIN, 0};
        acknowledged = write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size()) &&
                       poll(&p, 1, 2000) == 1 && read(fd, &reply, 1) == 1 && reply == TBootDownload::Ack;
        if (!acknowledged)
            break;
    }
    close(fd);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    return acknowledged ? seconds.count() : 0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void BM_DownloadToPtyTargetAt115200(benchmark::State& state)
{
    StartApplication();
    TTempDir config;
    TScopedEnv env;
    env.Set("XDG_CONFIG_HOME", config.Path().string());
    const auto transport = state.range(0) == 0 ? TFakeBootTarget::ttPty : TFakeBootTarget::ttSerial;
    state.SetLabel(transport == TFakeBootTarget::ttPty ? "own pty" : "socat relay");
    const std::vector<std::string> records = HexFileOf32K();
    size_t characters = 0;
    for (const std::string& record : records)
        characters += record.size();
    const double wireSeconds = static_cast<double>(characters) * 10 / baud;

    std::vector<double> ratios;
    std::vector<double> floorRatios;
    std::vector<double> overFloor;
    for (auto _ : state) {
        const double seconds = DownloadSeconds(TFakeBootTarget(transport, "", baud), records);
        const double floorSeconds = FloorSeconds(TFakeBootTarget(transport, "", baud), records);
        if (seconds == 0 || floorSeconds == 0) {
            state.SkipWithError("a download failed");
            return;
        }
        state.SetIterationTime(seconds);
        ratios.push_back(seconds / wireSeconds);
        floorRatios.push_back(floorSeconds / wireSeconds);
        overFloor.push_back(seconds / floorSeconds);
    }
    state.counters["records"] = static_cast<double>(records.size());
    state.counters["characters"] = static_cast<double>(characters);
    state.counters["wire_s"] = wireSeconds;
    state.counters["ratio"] = Median(ratios);
    state.counters["worst_ratio"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["floor_ratio"] = Median(floorRatios);
    state.counters["over_floor"] = Median(overFloor);
}

} // namespace

BENCHMARK(BM_DownloadToPtyTargetAt115200)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
