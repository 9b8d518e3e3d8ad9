#pragma once
// What the link tests share: Intel HEX records made with their checksum, a
// link pointed at a fake boot target, and a download run to its end.

#include "link/KCOMPort.h"
#include "support/FakeBootTarget.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ":" count address 00 data checksum, in upper-case hex.
std::string HexRecord(uint16_t address, const std::vector<uint8_t>& data);
// count data records of 16 bytes, then the end-of-file record.
std::vector<std::string> HexProgram(int count);

// "COMPort1" on the target's serial device at 115200 baud or its UDP port on
// 127.0.0.1, with the main window's 2000 ms time-out.
std::unique_ptr<TCOMPort> LinkTo(const TFakeBootTarget& target, TFakeBootTarget::TTransport transport);

struct TDownloadEnd {
    std::string Status;
    bool Error = false;
    bool Finished = false;
};
// Runs a download of the records over the link until it ends.
TDownloadEnd RunDownload(TBootLink& link, const std::vector<std::string>& records);
