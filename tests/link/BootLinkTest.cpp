// The download over a real link to a fake boot target, on a socat pseudo
// terminal, on a pseudo terminal of the target's own and on loopback UDP:
// what arrives, in which order, and the status every kind of reply gives.

#include "LinkTestSupport.h"

#include "app/download/BootDownload.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

using TTransport = TFakeBootTarget::TTransport;

class BootLink : public ::testing::TestWithParam<TTransport> {
protected:
    BootLink() { env.Set("XDG_CONFIG_HOME", config.Path().string()); }

    TTempDir config;
    TScopedEnv env;
};

std::string TransportName(const ::testing::TestParamInfo<TTransport>& info)
{
    switch (info.param) {
    case TFakeBootTarget::ttSerial: return "Serial";
    case TFakeBootTarget::ttPty: return "Pty";
    default: return "Udp";
    }
}

} // namespace

TEST_P(BootLink, EveryRecordArrivesOnceWithoutLineEndAndOnlyAfterTheReplyBefore)
{
    TFakeBootTarget target(GetParam());
    const std::unique_ptr<TCOMPort> link = LinkTo(target, GetParam());
    const std::vector<std::string> records = HexProgram(40);

    const TDownloadEnd end = RunDownload(*link, records);

    ASSERT_TRUE(end.Finished);
    EXPECT_EQ(end.Status, "Ready");
    EXPECT_FALSE(end.Error);
    // The log has neither EARLY nor JUNK entries, nor any CR or LF in a record.
    EXPECT_EQ(target.Log(), records);
    EXPECT_FALSE(link->Active()) << "the download closes the link";
}

TEST_P(BootLink, EachReplyGivesItsStatusAndTheFirstRefusalStops)
{
    struct Row {
        const char* script;
        const char* status;
        size_t recordsSent;
    } rows[] = {
        {"6,21", "Error: <checksum-error>", 2},
        {"0", "Error: returns <0>", 1},
        {"65", "Error: returns <65>", 1},
        {"6,6,21", "Error: <checksum-error>", 3}, // a NAK on the last record
        {"-", "Error: <time-out>", 1},
        {"6@1500", "Ready", 3}, // late, but within the 2000 ms
    };
    const std::vector<std::string> records = HexProgram(2);
    for (const Row& row : rows) {
        TFakeBootTarget target(GetParam(), row.script);
        const std::unique_ptr<TCOMPort> link = LinkTo(target, GetParam());
        QElapsedTimer clock;
        clock.start();
        const TDownloadEnd end = RunDownload(*link, records);
        EXPECT_EQ(end.Status, row.status) << row.script;
        EXPECT_EQ(end.Error, end.Status != "Ready") << row.script;
        const std::vector<std::string> expected(records.begin(), records.begin() + static_cast<long>(row.recordsSent));
        EXPECT_EQ(target.Log(), expected) << row.script;
        if (std::string(row.script) == "-") {
            EXPECT_GE(clock.elapsed(), 2000) << "the main window's link waits 2000 ms";
        }
    }
}

TEST_P(BootLink, ReadByteTellsAReplyOfZeroFromSilence)
{
    TFakeBootTarget target(GetParam(), "0,-");
    const std::unique_ptr<TCOMPort> link = LinkTo(target, GetParam());
    link->TimeOut = 300;
    ASSERT_TRUE(link->Open());
    const std::vector<std::string> records = HexProgram(1);

    ASSERT_TRUE(link->Send(records[0]));
    EXPECT_EQ(link->ReadByte(), 0);
    EXPECT_EQ(link->TimedOut, 0);

    ASSERT_TRUE(link->Send(records[1]));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(link->ReadByte(), 0);
    EXPECT_EQ(link->TimedOut, 1);
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_EQ(target.Log(), records);
}

// A record of 255 data bytes is 521 characters: 2.2 s on a 2400 baud line,
// more than the reply time-out, which therefore starts once it has crossed.
TEST(BootLinkSerial, TheReplyTimeOutStartsOnceALongRecordHasCrossedASlowLine)
{
    for (TTransport transport : {TFakeBootTarget::ttPty, TFakeBootTarget::ttSerial}) {
        TFakeBootTarget target(transport, "", 2400);
        const std::unique_ptr<TCOMPort> link = LinkTo(target, transport);
        link->BaudIndex = 2; // 2400
        const std::vector<std::string> records = {HexRecord(0, std::vector<uint8_t>(255, 0xA5)), ":00000001FF"};
        ASSERT_EQ(records[0].size(), 521u);
        const TDownloadEnd end = RunDownload(*link, records);
        EXPECT_EQ(end.Status, "Ready") << transport;
        EXPECT_EQ(target.Log(), records) << transport;
    }
}

TEST(BootLinkSerial, APortThatDoesNotExistIsNamedWithTheReason)
{
    TTempDir config;
    TScopedEnv env;
    env.Set("XDG_CONFIG_HOME", config.Path().string());
    TCOMPort link("COMPort1");
    link.LoadSettings();
    link.Port = config.File("ttyNONE");
    const TDownloadEnd end = RunDownload(link, HexProgram(1));
    EXPECT_TRUE(end.Error);
    EXPECT_NE(end.Status.find(link.Port), std::string::npos) << end.Status;
    EXPECT_EQ(link.OpenFailure().Where, link.Port);
    EXPECT_FALSE(link.OpenFailure().Why.empty());
}

INSTANTIATE_TEST_SUITE_P(Transports, BootLink, ::testing::Values(TFakeBootTarget::ttSerial, TFakeBootTarget::ttPty, TFakeBootTarget::ttUdp),
                         TransportName);

TEST(BootLinkUdp, RepliesFromAnyoneButTheTargetAreIgnored)
{
    TTempDir config;
    TScopedEnv env;
    env.Set("XDG_CONFIG_HOME", config.Path().string());
    // Before each of the first two records' acknowledgements a NAK comes from
    // another port of the same host.
    TFakeBootTarget target(TFakeBootTarget::ttUdp, "s,s");
    const std::unique_ptr<TCOMPort> link = LinkTo(target, TFakeBootTarget::ttUdp);
    const std::vector<std::string> records = HexProgram(3);

    const TDownloadEnd end = RunDownload(*link, records);

    EXPECT_EQ(end.Status, "Ready");
    EXPECT_EQ(target.Log(), records);
}
