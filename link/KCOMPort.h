#pragma once
// TCOMPort: carries bytes to and from a target over a serial port or a UDP
// socket. The main window's instance "COMPort1" serves the boot-loader
// download; its settings live in section "Default" of the settings file under
// keys "<name>_<field>", and the settings dialogs edit them.

#include "link/BootLink.h"

#include <QElapsedTimer>
#include <QObject>

#include <array>
#include <cstdint>
#include <string>

class QSerialPort;
class QTimer;
class QUdpSocket;
class QWidget;

enum TMBProtocoll : uint8_t { mpRTU, mpASCIIOmega };
enum TMBByteOrder : uint8_t { boLittleEndian, boBigEndian };

class TCOMPort : public QObject, public TBootLink {
    Q_OBJECT
public:
    static constexpr int BufferSize = 2048;
    static constexpr int BaudCount = 9;
    // Baud rates by BaudIndex.
    static constexpr int BaudRates[BaudCount] = {600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

    // name: the settings keys' prefix (the object name).
    explicit TCOMPort(const QString& name, QObject* parent = nullptr);
    ~TCOMPort() override;

    // Language of the settings dialogs (1 German, 2 English, 3 Italian).
    uint8_t Language = 1;
    // Reply time-out of ReadByte and ExpectReply, in ms.
    uint32_t TimeOut = 200;
    uint32_t ShortTimeOut = 50; // kept for the settings' owners, unused here
    // ReadByte lets pending events run while it waits.
    bool UsePM = false;
    // The serial dialog offers only the port name.
    bool OnlyCOMPortSelectable = false;
    // Kept with the settings for owners that speak Modbus over the link.
    uint8_t ModAddr = 1;
    TMBProtocoll ModProtocoll = mpRTU;
    TMBByteOrder ModByteOrder = boBigEndian;
    uint16_t ModErrorRepeat = 1;

    // The link settings; loaded once from the settings file.
    std::string Port;        // device path such as "/dev/ttyUSB0"
    uint8_t BaudIndex = 5;   // into BaudRates; another value keeps the port's rate
    uint8_t Parity = 0;      // 0 none, 1 odd, 2 even
    uint8_t StopBits = 0;    // 0 one, 1 one and a half, 2 two
    std::string IPAddress;   // the target's IPv4 address, dotted
    uint16_t UDPPort = 5020; // the target's UDP port

    // Set by the last read that gave up for lack of a reply.
    uint8_t TimedOut = 0;
    // ReadByte puts the byte at RecBuf[0]; Write sends from SendBuf[0].
    std::array<uint8_t, BufferSize> RecBuf{};
    std::array<uint8_t, BufferSize> SendBuf{};

    bool Active() const { return active_; }
    void SetActive(bool active);
    bool GetUDPMode();
    // A change closes the link and saves the settings.
    void SetUDPMode(bool udp);

    // Result: the link is open (already open: true at once).
    bool Open() override;
    TFailure OpenFailure() const override { return openFailure_; }
    void Close() override;
    // Sends SendBuf[0..count). False when closed, busy or count > BufferSize.
    bool Write(uint16_t count);
    // Waits up to TimeOut ms for one byte. 0 with TimedOut set on time-out;
    // 0 with TimedOut clear when closed, busy or on a line error.
    uint8_t ReadByte();
    // Drops pending input and fills both buffers with fill.
    void Purge(uint8_t fill);
    // Closes the link, shows the serial or UDP settings dialog, then opens
    // again whether or not the dialog was confirmed. Result: Open's.
    bool Setup(QWidget* owner);

    // Reads the settings once; later calls do nothing.
    void LoadSettings();
    void SaveSettings();

    bool Send(std::string_view bytes) override;
    // The reply time-out starts once the record sent last has crossed the line.
    void ExpectReply(TReplyHandler done) override;

private:
    void OpenSerial();
    void OpenUDP();
    // The next byte that is already waiting: serial input, or a datagram
    // from the target (others are dropped).
    bool TakeByte(uint8_t& byte);
    void InputArrived();
    void FinishReply(uint8_t byte, bool timedOut);
    // The serial port reports a lost device.
    bool LineBroken() const;
    std::string Key(const char* suffix) const;
    // How long count characters take on the serial line at its rate and frame.
    qint64 LineTimeMs(qint64 count) const;
    // What is left of the line time of the bytes written last.
    qint64 LineBusyMs() const;

    std::string iniName_;
    bool settingsLoaded_ = false;
    bool writeBusy_ = false;
    bool readBusy_ = false;
    bool active_ = false;
    bool udpMode_ = false;
    QSerialPort* serial_ = nullptr;
    QUdpSocket* socket_ = nullptr;
    QTimer* replyTimer_;
    QElapsedTimer lineClock_; // since the last write
    qint64 lineTimeMs_ = 0;   // what that write needs on the line
    TFailure openFailure_;
    TReplyHandler pendingReply_;
};

// The port name a link takes when none is stored: the first serial port the
// system lists, else "/dev/ttyS0".
std::string DefaultSerialPort();
// port when a UDP socket can use it (1..65535), else the default 5020.
uint16_t ValidUDPPort(int port);
// Four decimal numbers 0..255 separated by dots: the only address form the
// link sends to.
bool IsDottedIPv4(const std::string& address);
