// The link component on its own: settings in the settings file, the send
// buffer's limit, opening and closing.

#include "LinkTestSupport.h"

#include "model/InfFiles.h"
#include "model/SettingsFile.h"
#include "support/FileText.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Each test gets its own settings folder: XDG_CONFIG_HOME points at a temporary directory before
// any link is made, so the settings file that the links and GetProgramIniName use lies inside it.
class COMPort : public ::testing::Test {
protected:
    COMPort() { env.Set("XDG_CONFIG_HOME", config.Path().string()); }

    // Loads the settings file, sets one key in its Default section and writes it back, so a test
    // can plant a stored value, even a non-number, before a link reads it.
    void WriteDefaultKey(const std::string& key, const std::string& value)
    {
        TInfFile ini;
        ini.IniLoad(GetProgramIniName());
        ini.IniWriteString("Default", key, value);
        ini.IniFlushAndFree();
    }

    TTempDir config;
    TScopedEnv env;
};

} // namespace

// Nothing has been loaded or saved, so these are the values the link starts with; BaudIndex
// indexes TCOMPort::BaudRates, whose entry 5 is 19200.
TEST_F(COMPort, WithoutSettingsTheLinkIsEightNOneAt19200OnTheFirstPort)
{
    TCOMPort link("COMPort1");
    EXPECT_FALSE(link.GetUDPMode());
    EXPECT_EQ(link.Port, DefaultSerialPort());
    EXPECT_EQ(link.BaudIndex, 5);
    EXPECT_EQ(TCOMPort::BaudRates[link.BaudIndex], 19200);
    EXPECT_EQ(link.Parity, 0) << "no parity, as the generated loader's UART";
    EXPECT_EQ(link.StopBits, 0);
    EXPECT_EQ(link.UDPPort, 5020);
    EXPECT_FALSE(link.IPAddress.empty());
}

// The first link lives in an inner block, so it is gone before the file is read. The keys are then
// looked for in the file, upper-cased and prefixed with the component name.
TEST_F(COMPort, SettingsRoundTripThroughTheSettingsFile)
{
    {
        TCOMPort link("COMPort1");
        link.LoadSettings();
        link.Port = "/dev/ttyUSB3";
        link.BaudIndex = 8;
        link.Parity = 2;
        link.StopBits = 2;
        link.IPAddress = "10.1.2.3";
        link.UDPPort = 6000;
        link.ModAddr = 7;
        link.ModProtocoll = mpASCIIOmega;
        link.ModByteOrder = boLittleEndian;
        // Set last because, as the test expects, the values above stay in memory only until this
        // call writes them all.
        link.SetUDPMode(true); // a change of mode saves
    }
    const std::string text = FileText(GetProgramIniName());
    // mpASCIIOmega is stored as 1 and boLittleEndian as 0.
    for (const char* line : {"COMPORT1_PORT=/dev/ttyUSB3", "COMPORT1_BAUD=8", "COMPORT1_PARITY=2", "COMPORT1_STOPBITS=2",
                             "COMPORT1_UDPMODE=1", "COMPORT1_IPADDRESS=10.1.2.3", "COMPORT1_UDPPORT=6000",
                             "COMPORT1_PROTOCOLL=1", "COMPORT1_ID=7", "COMPORT1_DATAALIGNMENT=0"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    // Built without LoadSettings, yet expected to report the stored values.
    TCOMPort again("COMPort1");
    EXPECT_TRUE(again.GetUDPMode());
    EXPECT_EQ(again.Port, "/dev/ttyUSB3");
    EXPECT_EQ(again.BaudIndex, 8);
    EXPECT_EQ(again.Parity, 2);
    EXPECT_EQ(again.StopBits, 2);
    EXPECT_EQ(again.IPAddress, "10.1.2.3");
    EXPECT_EQ(again.UDPPort, 6000);
    EXPECT_EQ(again.ModAddr, 7);
    EXPECT_EQ(again.ModProtocoll, mpASCIIOmega);
    EXPECT_EQ(again.ModByteOrder, boLittleEndian);

    TCOMPort other("COMPort2");
    EXPECT_FALSE(other.GetUDPMode()) << "each component has its own keys";
}

// Each value is refused: not a number, 0, one past 65535, and a negative number; each gives 5020.
TEST_F(COMPort, AStoredUdpPortOutsideTheRangeGivesTheDefault)
{
    for (const char* stored : {"abc", "0", "65536", "-1"}) {
        WriteDefaultKey("COMPort1_UDPPort", stored);
        TCOMPort link("COMPort1");
        link.LoadSettings();
        EXPECT_EQ(link.UDPPort, 5020) << stored;
    }
}

// A closed link refuses even a full buffer. An open one refuses one byte more than BufferSize
// through Write and Send alike, and sends a full buffer as one datagram.
TEST_F(COMPort, WriteTakesAtMostTheSendBuffer)
{
    TFakeBootTarget target(TFakeBootTarget::ttUdp);
    const std::unique_ptr<TCOMPort> link = LinkTo(target, TFakeBootTarget::ttUdp);
    link->SendBuf.fill('A');
    EXPECT_FALSE(link->Write(TCOMPort::BufferSize)) << "closed";
    ASSERT_TRUE(link->Open());
    EXPECT_FALSE(link->Write(TCOMPort::BufferSize + 1));
    EXPECT_FALSE(link->Send(std::string(TCOMPort::BufferSize + 1, 'B')));
    EXPECT_TRUE(link->Write(TCOMPort::BufferSize));
    link->TimeOut = 300;
    link->ReadByte(); // the target has answered the datagram once it was logged
    // A single entry: the refused calls sent nothing.
    EXPECT_EQ(target.Log(), std::vector<std::string>{std::string(TCOMPort::BufferSize, 'A')});
}

// Close on a link that was never opened leaves it inactive; a second Open on an open link still
// returns true.
TEST_F(COMPort, OpenTwiceKeepsTheLinkAndCloseWhenClosedDoesNothing)
{
    TFakeBootTarget target(TFakeBootTarget::ttSerial);
    const std::unique_ptr<TCOMPort> link = LinkTo(target, TFakeBootTarget::ttSerial);
    link->Close();
    EXPECT_FALSE(link->Active());
    ASSERT_TRUE(link->Open());
    EXPECT_TRUE(link->Open());
    link->SetActive(false);
    EXPECT_FALSE(link->Active());
    link->SetActive(true);
    EXPECT_TRUE(link->Active());
    link->TimeOut = 200;
    // Within the 200 ms time-out ReadByte returns 0 and sets TimedOut to 1.
    EXPECT_EQ(link->ReadByte(), 0) << "nothing was sent, so nothing answers";
    EXPECT_EQ(link->TimedOut, 1);
}

TEST_F(COMPort, AMissingPortDoesNotOpen)
{
    TCOMPort link("COMPort1");
    link.LoadSettings();
    // A path inside the temporary folder that was never created.
    link.Port = config.File("no-such-tty");
    EXPECT_FALSE(link.Open());
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(link.ReadByte(), 0);
    EXPECT_EQ(link.TimedOut, 0) << "a closed link reads nothing without waiting";
}

// Runs once per transport: a record is sent, its acknowledgement is left unread, and Purge must
// drop it as well as fill both buffers with 0x55.
TEST_F(COMPort, PurgeDropsWaitingInputAndFillsBothBuffers)
{
    for (TFakeBootTarget::TTransport transport : {TFakeBootTarget::ttSerial, TFakeBootTarget::ttUdp}) {
        TFakeBootTarget target(transport);
        const std::unique_ptr<TCOMPort> link = LinkTo(target, transport);
        link->TimeOut = 300;
        ASSERT_TRUE(link->Open());
        const std::vector<std::string> records = HexProgram(0);
        ASSERT_TRUE(link->Send(records[0]));
        // Let the acknowledgement arrive and wait unread.
        ASSERT_TRUE(QTest::qWaitFor([&] { return target.Log().size() == 1; }, 2000));
        // The fake target logs a record before it answers, so the extra 100 ms lets the reply byte
        // arrive after the log shows the record.
        QTest::qWait(100);

        link->Purge(0x55);

        EXPECT_TRUE(std::all_of(link->RecBuf.begin(), link->RecBuf.end(), [](uint8_t b) { return b == 0x55; }));
        EXPECT_TRUE(std::all_of(link->SendBuf.begin(), link->SendBuf.end(), [](uint8_t b) { return b == 0x55; }));
        EXPECT_EQ(link->ReadByte(), 0) << transport;
        // A TimedOut of 1 means ReadByte waited the full 300 ms: the reply byte was gone before
        // the read.
        EXPECT_EQ(link->TimedOut, 1) << "the acknowledgement was drained";
    }
}
