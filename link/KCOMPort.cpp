/*
 * Drives one link to the target over a serial port or a UDP socket, whichever the stored mode
 * names. Settings are kept in the program's ini file under keys prefixed by the object name. Open
 * loads the settings once and creates exactly one of serial_ and socket_. Send copies a record
 * into SendBuf, and Write puts it on the link and notes how long a serial line needs to carry it.
 * A reply byte is taken either by ReadByte, which blocks, or by ExpectReply. For ExpectReply,
 * FinishReply runs the handler once, whether the byte, a line error or the timer comes first.
 */
#include "link/KCOMPort.h"

#include "link/DCOMPort.h"
#include "link/DUDP.h"
#include "model/DFehler.h"
#include "model/InfFiles.h"
#include "model/SettingsFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMessageBox>
#include <QNetworkDatagram>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>

#if defined(__linux__)
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace {

constexpr const char* settingsSection = "Default";
// The target's address when none is stored: the usual address of a network
// module on a home or lab network.
constexpr const char* defaultIPAddress = "192.168.0.100";
constexpr int defaultUDPPort = 5020;
// A read that lets events run looks at the link at least this often.
constexpr int eventSliceMs = 10;

// Codes 0 to 2 are what the dialog offers. Code 3 gives mark parity, 4 gives space parity, and any
// other code gives none.
QSerialPort::Parity ParityOf(uint8_t code)
{
    switch (code) {
    case 1: return QSerialPort::OddParity;
    case 2: return QSerialPort::EvenParity;
    case 3: return QSerialPort::MarkParity;
    case 4: return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
    }
}

// USB serial adapters hold received bytes back for up to 16 ms to fill a USB
// packet; with one reply byte per record that wait would rule the download.
// Drivers that know the flag then pass every byte on at once. Others (a
// pseudo terminal, a plain UART) refuse it, which changes nothing.
void AskForLowLatency([[maybe_unused]] QSerialPort& port)
{
#if defined(__linux__)
    serial_struct settings{};
    const int fd = static_cast<int>(port.handle());
    if (ioctl(fd, TIOCGSERIAL, &settings) == 0 && !(settings.flags & ASYNC_LOW_LATENCY)) {
        settings.flags |= ASYNC_LOW_LATENCY;
        ioctl(fd, TIOCSSERIAL, &settings);
    }
#endif
}

// Code 1 is one and a half stop bits, 2 is two, and anything else is one.
QSerialPort::StopBits StopBitsOf(uint8_t code)
{
    switch (code) {
    case 1: return QSerialPort::OneAndHalfStop;
    case 2: return QSerialPort::TwoStop;
    default: return QSerialPort::OneStop;
    }
}

} // namespace

// Values out of range fall back to 5020, for example 0 or 70000.
uint16_t ValidUDPPort(int port) { return port >= 1 && port <= 65535 ? static_cast<uint16_t>(port) : defaultUDPPort; }

bool IsDottedIPv4(const std::string& address)
{
    int parts = 0;
    size_t at = 0;
    for (;;) {
        // find gives npos for the last part, and min turns that into the end of the string.
        const size_t dot = std::min(address.find('.', at), address.size());
        const std::string part = address.substr(at, dot - at);
        // Each part must be one to three digits with a value up to 255. An empty part rejects "",
        // "1..2.3" and a trailing dot.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos
            || std::stoi(part) > 255)
            return false;
        ++parts;
        // There must be exactly four parts, so "1.2.3" and "1.2.3.4.5" are both refused.
        if (dot == address.size())
            return parts == 4;
        at = dot + 1;
    }
}

std::string DefaultSerialPort()
{
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    // The first port the system reports, or "/dev/ttyS0" when it reports none.
    return ports.isEmpty() ? "/dev/ttyS0" : ports.first().systemLocation().toStdString();
}

TCOMPort::TCOMPort(const QString& name, QObject* parent)
    : QObject(parent), IPAddress(defaultIPAddress), iniName_(GetProgramIniName()), replyTimer_(new QTimer(this))
{
    setObjectName(name);
    // One time-out per expected reply; each ExpectReply starts it again.
    replyTimer_->setSingleShot(true);
    // A coarse timer may fire 5 % early: a target that answers within the
    // time-out must never be cut off.
    replyTimer_->setTimerType(Qt::PreciseTimer);
    connect(replyTimer_, &QTimer::timeout, this, [this] {
        // Set before the handler runs, so the handler can read it.
        TimedOut = 1;
        FinishReply(0, true);
    });
}

TCOMPort::~TCOMPort() { Close(); }

void TCOMPort::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

// Loads the settings first, so the stored mode is returned even before any Open.
bool TCOMPort::GetUDPMode()
{
    LoadSettings();
    return udpMode_;
}

void TCOMPort::SetUDPMode(bool udp)
{
    LoadSettings();
    if (udp == udpMode_)
        return;
    // The open device belongs to the old mode, so the link is closed; the next Open creates the
    // other kind.
    Close();
    udpMode_ = udp;
    SaveSettings();
}

// An empty object name gives bare keys such as "_Port", and Open warns about that case.
std::string TCOMPort::Key(const char* suffix) const { return objectName().toStdString() + suffix; }

void TCOMPort::LoadSettings()
{
    // Loaded once per object, so later calls keep values set since, such as those from the
    // dialogs.
    if (settingsLoaded_ || iniName_.empty())
        return;
    settingsLoaded_ = true;
    // Set before the file is read, so it is the default when the file has no port entry.
    Port = DefaultSerialPort();
    try {
        TInfFile ini;
        ini.IniLoad(iniName_);
        Port = ini.IniReadString(settingsSection, Key("_Port"), Port);
        // The default baud index 5 is labelled 19200 in the dialog.
        BaudIndex = static_cast<uint8_t>(ini.IniReadInteger(settingsSection, Key("_Baud"), 5));
        Parity = static_cast<uint8_t>(ini.IniReadInteger(settingsSection, Key("_Parity"), 0));
        StopBits = static_cast<uint8_t>(ini.IniReadInteger(settingsSection, Key("_StopBits"), 0));
        udpMode_ = ini.IniReadBool(settingsSection, Key("_UDPMode"), false);
        IPAddress = ini.IniReadString(settingsSection, Key("_IPAddress"), defaultIPAddress);
        UDPPort = ValidUDPPort(ini.IniReadInteger(settingsSection, Key("_UDPPort"), defaultUDPPort));
        // The stored number is compared with mpASCIIOmega and only the true or false result is
        // cast, so every other stored value reads the same.
        ModProtocoll = static_cast<TMBProtocoll>(ini.IniReadInteger(settingsSection, Key("_Protocoll"), mpRTU) == mpASCIIOmega);
        ModAddr = static_cast<uint8_t>(ini.IniReadInteger(settingsSection, Key("_ID"), 1));
        // In the same way, every nonzero stored value reads as one order and zero as the other.
        ModByteOrder = static_cast<TMBByteOrder>(ini.IniReadInteger(settingsSection, Key("_DataAlignment"), boBigEndian) != 0);
        ini.IniFlushAndFree();
    } catch (const EInfFileError&) {
        // An unreadable settings file leaves the defaults; the start-up reports it.
    }
}

void TCOMPort::SaveSettings()
{
    if (iniName_.empty())
        return;
    try {
        TInfFile ini;
        // The file is loaded before writing, so the written file starts from its current contents.
        ini.IniLoad(iniName_);
        ini.IniWriteString(settingsSection, Key("_Port"), Port);
        ini.IniWriteInteger(settingsSection, Key("_Baud"), BaudIndex);
        ini.IniWriteInteger(settingsSection, Key("_Parity"), Parity);
        ini.IniWriteInteger(settingsSection, Key("_StopBits"), StopBits);
        ini.IniWriteBool(settingsSection, Key("_UDPMode"), udpMode_);
        ini.IniWriteString(settingsSection, Key("_IPAddress"), IPAddress);
        ini.IniWriteInteger(settingsSection, Key("_UDPPort"), UDPPort);
        ini.IniWriteInteger(settingsSection, Key("_Protocoll"), ModProtocoll);
        ini.IniWriteInteger(settingsSection, Key("_ID"), ModAddr);
        ini.IniWriteInteger(settingsSection, Key("_DataAlignment"), ModByteOrder);
        ini.IniFlushAndFree();
    } catch (const EInfFileError&) {
        ShowError(7, mkHint, iniName_);
    }
}

bool TCOMPort::Open()
{
    // Opening a link that is already open does nothing and reports success.
    if (active_)
        return true;
    LoadSettings();
    // Cleared so that OpenFailure reports only this attempt.
    openFailure_ = {};
    if (udpMode_)
        OpenUDP();
    else
        OpenSerial();
    // With no name the settings keys have no prefix; the warning appears even when the open
    // worked.
    if (objectName().isEmpty())
        QMessageBox::warning(nullptr, "Tovira", "Interner Fehler! COMPort hat keinen Namen");
    return active_;
}

void TCOMPort::OpenSerial()
{
    auto* serial = new QSerialPort(this);
    serial->setPortName(QString::fromStdString(Port));
    if (!serial->open(QIODevice::ReadWrite)) {
        // The port is deleted at once; nothing is kept from a failed open.
        openFailure_ = {Port, serial->errorString().toStdString()};
        delete serial;
        return;
    }
    // A BaudIndex out of range leaves the rate the port opened with.
    serial_ = serial;
    active_ = true;
    // Like the target's UART: what a setting cannot do (1.5 stop bits on
    // most adapters, DTR on a pseudo terminal) is left as the port has it.
    if (BaudIndex < BaudCount)
        serial->setBaudRate(BaudRates[BaudIndex]);
    serial->setDataBits(QSerialPort::Data8);
    serial->setParity(ParityOf(Parity));
    serial->setStopBits(StopBitsOf(StopBits));
    serial->setFlowControl(QSerialPort::NoFlowControl);
    serial->setDataTerminalReady(true);
    AskForLowLatency(*serial);
    // Clears any error left by a setting the port refused, so LineBroken does not treat it as a
    // broken line.
    serial->clearError();
    connect(serial, &QSerialPort::readyRead, this, &TCOMPort::InputArrived);
    // This only matters while a reply is awaited: the buffers are filled with 0xEE and the handler
    // gets byte 0 without the time-out flag.
    connect(serial, &QSerialPort::errorOccurred, this, [this] {
        if (pendingReply_ && LineBroken()) {
            Purge(0xEE);
            FinishReply(0, false);
        }
    });
}

void TCOMPort::OpenUDP()
{
    auto* socket = new QUdpSocket(this);
    // Any local port; the target answers to the one it sees.
    if (!socket->bind(QHostAddress::AnyIPv4, 0)) {
        // The failure names the target, although the bind itself is local.
        openFailure_ = {"UDP " + IPAddress + ":" + std::to_string(UDPPort), socket->errorString().toStdString()};
        delete socket;
        return;
    }
    socket_ = socket;
    active_ = true;
    connect(socket, &QUdpSocket::readyRead, this, &TCOMPort::InputArrived);
}

void TCOMPort::Close()
{
    if (!active_)
        return;
    // A pending handler is dropped without being called.
    replyTimer_->stop();
    pendingReply_ = nullptr;
    if (serial_) {
        // Sends whatever is still buffered before the input is purged and the port is closed.
        serial_->flush();
        Purge(0);
        serial_->close();
        // Close may run inside one of the port's own signals.
        serial_->deleteLater();
        serial_ = nullptr;
    }
    if (socket_) {
        socket_->close();
        socket_->deleteLater();
        socket_ = nullptr;
    }
    active_ = false;
}

bool TCOMPort::Write(uint16_t count)
{
    // writeBusy_ refuses a write that starts while another is running, and more than BufferSize
    // bytes are refused.
    if (!active_ || writeBusy_ || count > BufferSize)
        return false;
    writeBusy_ = true;
    const auto* bytes = reinterpret_cast<const char*>(SendBuf.data());
    bool sent = false;
    if (socket_) {
        // The whole datagram must be accepted; a partial count reports failure.
        sent = socket_->writeDatagram(bytes, count, QHostAddress(QString::fromStdString(IPAddress)), UDPPort) == count;
    } else {
        sent = serial_->write(bytes, count) == count;
        // Out now rather than at the next turn of the event loop.
        serial_->flush();
        // The clock starts after the flush, so it counts the time the bytes still need on the line
        // from this point.
        lineClock_.start();
        lineTimeMs_ = LineTimeMs(count);
    }
    writeBusy_ = false;
    return sent;
}

qint64 TCOMPort::LineTimeMs(qint64 count) const
{
    const qint64 baud = serial_ ? serial_->baudRate() : 0;
    if (baud <= 0)
        return 0;
    // A start bit, 8 data bits, an optional parity bit, and the stop bits, with one and a half
    // counted as two.
    const qint64 bitsPerCharacter = 1 + 8 + (Parity != 0 ? 1 : 0) + (StopBits == 0 ? 1 : 2);
    // Rounded up: 10 bytes at 9600 baud with no parity and one stop bit take 100000/9600 = 10.4
    // ms, which gives 11.
    return (count * bitsPerCharacter * 1000 + baud - 1) / baud;
}

qint64 TCOMPort::LineBusyMs() const
{
    // What is left of that time, never negative; 0 before any serial write.
    return lineClock_.isValid() ? std::max<qint64>(0, lineTimeMs_ - lineClock_.elapsed()) : 0;
}

bool TCOMPort::Send(std::string_view bytes)
{
    if (bytes.size() > BufferSize)
        return false;
    // The record overwrites the start of SendBuf; bytes beyond it keep their old values.
    std::copy(bytes.begin(), bytes.end(), SendBuf.begin());
    return Write(static_cast<uint16_t>(bytes.size()));
}

bool TCOMPort::LineBroken() const
{
    // A time-out does not count as a broken line.
    return serial_ && serial_->error() != QSerialPort::NoError && serial_->error() != QSerialPort::TimeoutError;
}

bool TCOMPort::TakeByte(uint8_t& byte)
{
    if (serial_) {
        char c = 0;
        // One byte per call; the rest stay buffered for later calls.
        if (serial_->bytesAvailable() <= 0 || !serial_->getChar(&c))
            return false;
        byte = static_cast<uint8_t>(c);
        return true;
    }
    if (!socket_)
        return false;
    const QHostAddress target(QString::fromStdString(IPAddress));
    while (socket_->hasPendingDatagrams()) {
        // Datagrams are read at most BufferSize bytes long. Only the first byte of the target's
        // datagram is used, and an empty datagram gives 0.
        const QNetworkDatagram datagram = socket_->receiveDatagram(BufferSize);
        // Only the target answers; anybody else's datagram is dropped.
        if (!datagram.senderAddress().isEqual(target, QHostAddress::ConvertV4MappedToIPv4) ||
            datagram.senderPort() != UDPPort)
            continue;
        byte = datagram.data().isEmpty() ? 0 : static_cast<uint8_t>(datagram.data().front());
        return true;
    }
    return false;
}

uint8_t TCOMPort::ReadByte()
{
    // Cleared first, so after a return only a real time-out leaves it at 1.
    TimedOut = 0;
    if (!active_ || readBusy_)
        return 0;
    // Stops a second read that an event inside processEvents below might start.
    readBusy_ = true;
    QIODevice* device = serial_ ? static_cast<QIODevice*>(serial_) : socket_;
    QElapsedTimer clock;
    clock.start();
    // The wait covers the line time still to run. For example, a TimeOut of 100 plus 11 ms of line
    // time gives 111 ms.
    const qint64 wait = static_cast<qint64>(TimeOut) + LineBusyMs();
    uint8_t byte = 0;
    for (;;) {
        if (LineBroken()) {
            // A broken line ends the read with 0, and TimedOut stays 0.
            Purge(0xEE);
            byte = 0;
            break;
        }
        if (TakeByte(byte)) {
            RecBuf[0] = byte;
            break;
        }
        const qint64 left = wait - clock.elapsed();
        if (left <= 0) {
            TimedOut = 1;
            byte = 0;
            break;
        }
        // With UsePM the wait is cut into slices of at most 10 ms so the event loop keeps running;
        // otherwise it waits the whole remainder in one call.
        device->waitForReadyRead(static_cast<int>(UsePM ? std::min<qint64>(left, eventSliceMs) : left));
        if (UsePM)
            QCoreApplication::processEvents();
        if (!active_)
            break; // closed by an event that ran meanwhile
    }
    readBusy_ = false;
    return byte;
}

void TCOMPort::ExpectReply(TReplyHandler done)
{
    TimedOut = 0;
    // A closed link, or a second request while one is pending, gets 0 at once, and not as a
    // time-out.
    if (!active_ || pendingReply_) {
        done(0, false);
        return;
    }
    pendingReply_ = std::move(done);
    // The same wait as ReadByte: TimeOut plus the line time still to run.
    replyTimer_->start(static_cast<int>(static_cast<qint64>(TimeOut) + LineBusyMs()));
    uint8_t byte = 0;
    // A byte that arrived before the request is used at once, because no readyRead signal will
    // come for it.
    if (TakeByte(byte))
        FinishReply(byte, false);
}

void TCOMPort::InputArrived()
{
    uint8_t byte = 0;
    // Input that arrives with no pending request stays buffered for the next ExpectReply or
    // ReadByte.
    if (pendingReply_ && TakeByte(byte))
        FinishReply(byte, false);
}

void TCOMPort::FinishReply(uint8_t byte, bool timedOut)
{
    replyTimer_->stop();
    RecBuf[0] = byte;
    // The handler is moved out and the slot cleared before the call, so the handler may call
    // ExpectReply again.
    TReplyHandler done = std::move(pendingReply_);
    pendingReply_ = nullptr;
    if (done)
        done(byte, timedOut);
}

void TCOMPort::Purge(uint8_t fill)
{
    if (!active_)
        return;
    if (serial_) {
        // Empties both the driver's input buffer and what QSerialPort holds, then clears the error
        // that may have caused the purge.
        serial_->clear(QSerialPort::Input);
        serial_->readAll();
        serial_->clearError();
    }
    if (socket_)
        while (socket_->hasPendingDatagrams())
            socket_->receiveDatagram(BufferSize);
    // The fill value marks both buffers; Close uses 0.
    RecBuf.fill(fill);
    SendBuf.fill(fill);
}

bool TCOMPort::Setup(QWidget* owner)
{
    // Closed first so the edited settings take effect at the next Open.
    Close();
    LoadSettings();
    if (udpMode_) {
        TDlgUDP dialog(*this, owner);
        dialog.exec();
    } else {
        TDlgCOMPort dialog(*this, owner);
        dialog.exec();
    }
    // The result tells whether the link opened with the new settings.
    return Open();
}
