// The boot-loader download of a 32 KB HEX file over a pseudo terminal to a
// fake target that takes the characters at 115200 baud and answers each
// record at once. Against the wire time (characters x 10 / baud) this shows
// what the stop-and-wait protocol and the link add per record.

#include "app/download/BootDownload.h"
#include "link/KCOMPort.h"
#include "support/FakeBootTarget.h"
#include "support/HexText.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <algorithm>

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

void BM_DownloadToPtyTargetAt115200(benchmark::State& state)
{
    StartApplication();
    TTempDir config;
    TScopedEnv env;
    env.Set("XDG_CONFIG_HOME", config.Path().string());
    const std::vector<std::string> records = HexFileOf32K();
    size_t characters = 0;
    for (const std::string& record : records)
        characters += record.size();
    const double wireSeconds = static_cast<double>(characters) * 10 / baud;

    double worstRatio = 0;
    double totalSeconds = 0;
    for (auto _ : state) {
        TFakeBootTarget target(TFakeBootTarget::ttSerial, "", baud);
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
        state.SetIterationTime(seconds);
        if (status != "Ready" || target.Log().size() != records.size()) {
            state.SkipWithError(("download failed: " + status.toStdString()).c_str());
            return;
        }
        worstRatio = std::max(worstRatio, seconds / wireSeconds);
        totalSeconds += seconds;
    }
    state.counters["records"] = static_cast<double>(records.size());
    state.counters["characters"] = static_cast<double>(characters);
    state.counters["wire_s"] = wireSeconds;
    state.counters["ratio"] = totalSeconds / static_cast<double>(state.iterations()) / wireSeconds;
    state.counters["worst_ratio"] = worstRatio;
}

} // namespace

BENCHMARK(BM_DownloadToPtyTargetAt115200)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
