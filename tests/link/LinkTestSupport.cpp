/*
 * Builds "COMPort1" links aimed at a fake boot target and runs a boot download to its end,
 * gathering its progress counts and final status. LinkTo loads the stored settings first and
 * overrides the transport fields afterwards, so the test values win; RunDownload connects its
 * handlers before Start, so no signal is missed.
 */
#include "LinkTestSupport.h"

#include "app/download/BootDownload.h"

#include <QSignalSpy>

std::unique_ptr<TCOMPort> LinkTo(const TFakeBootTarget& target, TFakeBootTarget::TTransport transport)
{
    auto link = std::make_unique<TCOMPort>("COMPort1");
    link->TimeOut = 2000;
    link->LoadSettings();
    if (transport != TFakeBootTarget::ttUdp) {
        link->Port = target.SerialPath();
        link->BaudIndex = 8;
    } else {
        link->SetUDPMode(true);
        link->IPAddress = "127.0.0.1";
        link->UDPPort = static_cast<uint16_t>(target.UdpPort());
    }
    return link;
}

TDownloadEnd RunDownload(TBootLink& link, const std::vector<std::string>& records)
{
    TBootDownload download(link);
    TDownloadEnd end;
    QObject::connect(&download, &TBootDownload::Sent, [&](int count) { end.Sent.push_back(count); });
    QObject::connect(&download, &TBootDownload::Finished, [&](const QString& status, bool error) {
        end.Status = status.toStdString();
        end.Error = error;
        end.Finished = true;
    });
    QSignalSpy finished(&download, &TBootDownload::Finished);
    download.Start(records);
    // Finished may already have come during Start; waiting only when it has not saves a needless
    // 60-second wait.
    if (!end.Finished)
        finished.wait(60000);
    return end;
}
