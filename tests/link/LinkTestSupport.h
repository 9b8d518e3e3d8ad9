#pragma once
// What the link tests share: a link pointed at a fake boot target, and a
// download run to its end.

#include "link/KCOMPort.h"
#include "support/FakeBootTarget.h"
#include "support/HexText.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// "COMPort1" on the target's serial device at 115200 baud or its UDP port on
// 127.0.0.1, with the main window's 2000 ms time-out.
std::unique_ptr<TCOMPort> LinkTo(const TFakeBootTarget& target, TFakeBootTarget::TTransport transport);

struct TDownloadEnd {
    std::string Status;
    bool Error = false;
    bool Finished = false;
    std::vector<int> Sent; // the progress counts, in order
};
// Runs a download of the records over the link until it ends.
TDownloadEnd RunDownload(TBootLink& link, const std::vector<std::string>& records);
