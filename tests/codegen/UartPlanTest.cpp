// UART and UART data blocks compiled by the compile driver, assembled by
// gpasm and run in gpsim with its usart module on the PIC's TX and RX pins:
// the frames on the wire, the variables a received frame writes, and the RAM
// around the receive buffer, which no frame may touch.

#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/periph/OUData.h"
#include "blocks/periph/OUart.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <random>
#include <sstream>

namespace {

constexpr uint64_t StartCycle = 100000; // start-up and RAM clearing are long over
constexpr uint32_t Fosc = 4000000;

struct TUartDevice {
    const char* Device;
    const char* TxPin; // gpsim pin names
    const char* RxPin;
    TPlanPort Enable;
    TPlanPort Active;
    uint8_t Uart = 0; // UART1..UART4 = 0..3
    // gpsim 0.31 runs the second EUSART of the 18F26K22 but drives no pin with it.
    bool TxOnPin = true;
};

const TUartDevice uartDevices[] = {
    {"PIC16F887", "portc6", "portc7", {"RB.0", "portb0"}, {"RB.1", "portb1"}},
    {"PIC18F4520", "portc6", "portc7", {"RB.0", "portb0"}, {"RB.1", "portb1"}},
    {"PIC16F1825", "portc4", "portc5", {"RA.2", "porta2"}, {"RA.1", "porta1"}},
    {"PIC18F26K22", "portb6", "portb7", {"RA.0", "porta0"}, {"RA.1", "porta1"}, 1, false},
};

// The Modbus RTU CRC, low byte first on the wire.
uint16_t ModbusCrc(const std::vector<uint8_t>& bytes)
{
    uint16_t crc = 0xFFFF;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

std::vector<uint8_t> WithCrc(std::vector<uint8_t> bytes)
{
    const uint16_t crc = ModbusCrc(bytes);
    bytes.push_back(static_cast<uint8_t>(crc & 0xFF));
    bytes.push_back(static_cast<uint8_t>(crc >> 8));
    return bytes;
}

std::vector<uint8_t> WithSum(std::vector<uint8_t> bytes)
{
    unsigned sum = 170;
    for (uint8_t b : bytes)
        sum += b;
    bytes.push_back(static_cast<uint8_t>(sum));
    return bytes;
}

std::string Hex(uint32_t value)
{
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

class UartPlan : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        device_ = uartDevices[GetParam()];
        project_ = std::make_unique<TSourceProject>(device_.Device);
        ASSERT_TRUE(project_->Loaded()) << device_.Device;
        ProjectSettings.OscFrequency = Fosc;
        CurrentPage = 0;
    }
    void TearDown() override { project_.reset(); }

    TOUart* AddUart(uint8_t baudIndex, uint8_t checkMode)
    {
        auto* uart = static_cast<TOUart*>(CreateObjectByType(otUart, 100, 100));
        uart->BaudIndex = baudIndex;
        uart->CheckMode = checkMode;
        uart->UartNumber = device_.Uart;
        return uart;
    }

    // A data block on the UART with its enable and ACT on port pins.
    TOUData* AddData(const TOUart& uart, uint8_t function, std::vector<std::string> items)
    {
        auto* data = static_cast<TOUData*>(CreateObjectByType(otUData, 300, 100));
        data->Function = function;
        data->InterfaceName = uart.Name;
        data->Items = std::move(items);
        data->En->SetSignalName(device_.Enable.Signal);
        data->Act->SetSignalName(device_.Active.Signal);
        return data;
    }

    // A byte variable the main loop keeps at a value (or leaves alone).
    void AddVariable(const std::string& name, std::optional<uint8_t> value = std::nullopt)
    {
        TDeclaringElement& element = AddElement(name, 1);
        if (value)
            element.MainCode = [name, value] {
                GenMovlw(*value, 0);
                GenMovwf(name, 0);
            };
    }

    bool Build() { return BuildPlanProgram(project_->Sink, dir_.File("uart.asm"), sim_, assembly_); }

    uint32_t Address(const std::string& name) const
    {
        const auto it = assembly_.Symbols.find(name);
        EXPECT_NE(it, assembly_.Symbols.end()) << "no symbol " << name;
        return it == assembly_.Symbols.end() ? 0 : static_cast<uint32_t>(it->second);
    }

    std::string Processor() const { return GpsimProcessor(device_.Device); }

    // The head of a script: clock, the usart module on TX and RX at the baud rate.
    std::string ScriptHead(uint32_t baud) const
    {
        std::ostringstream s;
        const std::string p = Processor();
        // gpsim's p16f1825 lacks the RAM banks above 5 that the chip has.
        const char* breakOnInvalid = p == "p16f1825" ? "false" : "true";
        s << p << ".frequency = " << Fosc << "\n"
          << p << ".BreakOnInvalidRegisterRead = " << breakOnInvalid << "\n"
          << p << ".BreakOnInvalidRegisterWrite = " << breakOnInvalid << "\n"
          << "module library libgpsim_modules\n"
          << "module load usart U1\n"
          << "U1.txbaud = " << baud << "\nU1.rxbaud = " << baud << "\n"
          << "U1.console = true\nU1.hex = true\n"
          << "node n_tx\nattach n_tx U1.RXPIN " << device_.TxPin << "\n"
          << "node n_rx\nattach n_rx U1.TXPIN " << device_.RxPin << "\n"
          << "module load pulldown en\n"
          << "node n_en\nattach n_en en.pin " << device_.Enable.Pin << "\n";
        return s.str();
    }

    static std::string EnableAt(uint64_t cycle, bool high)
    {
        return "break c " + std::to_string(cycle) + "\nrun\nen.voltage = " + (high ? "5.0" : "0.0") + "\n";
    }

    static std::string Send(const std::vector<uint8_t>& bytes)
    {
        std::string s;
        for (uint8_t b : bytes)
            s += "U1.tx = " + std::to_string(b) + "\n";
        return s;
    }

    TUartDevice device_{};
    std::unique_ptr<TSourceProject> project_;
    TTempDir dir_;
    TPicSim sim_;
    TAssembly assembly_;
};

// The frames of the check modes leave the PIC as the wire format says, at both rates.
TEST_P(UartPlan, TransmitsFramesWithTheirCheckBytes)
{
    struct Row {
        uint8_t BaudIndex;
        uint32_t Baud;
        uint8_t CheckMode;
        bool Text;
        std::vector<uint8_t> Values;
        std::vector<uint8_t> Wire;
    } rows[] = {
        {2, 9600, ucmCrc, false, {0x01, 0x03}, {0x01, 0x03, 0x40, 0x21}},
        {3, 19200, ucmCrc, false, {0x01, 0x03}, {0x01, 0x03, 0x40, 0x21}},
        {3, 19200, ucmSum, false, {1, 2, 3}, {1, 2, 3, 176}},
        {2, 9600, ucmNone, false, {0, 0xFF, 7}, {0, 0xFF, 7}},
        {2, 9600, ucmCrc, true, {'O', 'K', 0, 'X'}, {'O', 'K'}},
    };
    for (const Row& row : rows) {
        ClearProject();
        TOUart* uart = AddUart(row.BaudIndex, row.CheckMode);
        std::vector<std::string> items;
        for (size_t i = 0; i < row.Values.size(); ++i) {
            items.push_back("V" + std::to_string(i));
            AddVariable(items.back(), row.Values[i]);
        }
        AddData(*uart, udTransmit, items)->TextFlag = row.Text;
        ASSERT_TRUE(Build());
        const std::string script = ScriptHead(row.Baud) + EnableAt(StartCycle, true) + "break c " +
                                   std::to_string(StartCycle + 20000) + "\nrun\necho RESULTS\n" +
                                   device_.Active.Port() + "\n";
        const std::string log = RunGpsim(assembly_.CodFile, script);
        if (device_.TxOnPin) {
            EXPECT_EQ(UsartConsoleBytes(log), row.Wire) << device_.Device << " " << row.Baud << " mode " << int(row.CheckMode);
        }
        const std::vector<uint32_t> port = GpsimValues(log);
        ASSERT_EQ(port.size(), 1u) << log;
        EXPECT_EQ(port[0] >> device_.Active.Bit() & 1, 0u) << "ACT falls when the frame has gone out";
    }
}

// Every bit-9 function, check mode and the RS485 direction pin give a
// program the assembler takes, with both engines in it.
TEST_P(UartPlan, EveryBit9FunctionAndCheckModeAssembles)
{
    struct Row {
        uint8_t Bit9;
        uint8_t CheckMode;
        bool HalfDuplex;
    } rows[] = {{ub9Off, ucmNone, false}, {ub9StopBit, ucmSum, false}, {ub9Even, ucmCrc, true}, {ub9Odd, ucmSum, true}};
    for (const Row& row : rows) {
        ClearProject();
        TOUart* uart = AddUart(2, row.CheckMode);
        uart->Bit9 = row.Bit9;
        uart->HalfDuplex = row.HalfDuplex;
        uart->DirectionPin = device_.Active.Signal == "RA.1" ? "RA.0" : "RB.2";
        AddVariable("V0", 1);
        AddVariable("V1", 2);
        AddData(*uart, udTransmit, {"V0", "V1"});
        TOUData* receiver = AddData(*uart, udReceive, {"V1"});
        receiver->En->SetSignalName(device_.Active.Signal);
        receiver->Act->SetSignalName(device_.Active.Signal == "RA.1" ? "RA.4" : "RB.3");
        EXPECT_TRUE(Build()) << device_.Device << " bit-9 " << int(row.Bit9) << " mode " << int(row.CheckMode);
    }
}

// The ninth bit of every byte sent, as the PIC's transmit register sees it:
// even or odd parity of the byte, or 1 as the second stop bit; and the RS485
// direction pin high from before the first byte until the frame has gone.
TEST_P(UartPlan, NinthBitAndDirectionPinFollowEveryByteSent)
{
    const std::vector<uint8_t> values = {0x35, 0x07, 0x80, 0x00};
    const std::string unit = device_.Uart ? std::to_string(device_.Uart + 1) : "";
    // gpsim 0.31 logs no write to the p16f1825's PORTC or LATC, though the
    // program sets and clears the pin there as on the other devices.
    const bool portWritesLogged = std::string(device_.Device) != "PIC16F1825";
    for (const uint8_t bit9 : {ub9StopBit, ub9Even, ub9Odd}) {
        ClearProject();
        TOUart* uart = AddUart(2, ucmNone);
        uart->Bit9 = bit9;
        uart->HalfDuplex = 1;
        uart->DirectionPin = "RC.2";
        std::vector<std::string> items;
        for (size_t i = 0; i < values.size(); ++i) {
            items.push_back("V" + std::to_string(i));
            AddVariable(items.back(), values[i]);
        }
        AddData(*uart, udTransmit, items);
        ASSERT_TRUE(Build());
        const uint32_t txsta = Address("TXSTA" + unit), txreg = Address("TXREG" + unit), portc = Address("PORTC");
        TSimRequest request;
        request.Processor = Processor();
        request.Pins = {{device_.Enable.Pin, true}};
        request.MaxCycles = StartCycle;
        request.BreakOnInvalidAccess = Processor() != "p16f1825";
        request.LogWrites = {txsta, txreg, portc};
        const TSimResult result = sim_.Run(request);
        ASSERT_TRUE(result.Ran) << result.Log;
        SCOPED_TRACE(std::string(device_.Device) + " bit-9 function " + std::to_string(bit9));

        uint8_t status = 0;
        bool direction = false, directionFellAfterFrame = false;
        std::vector<uint8_t> sent;
        for (const TRamWrite& write : result.Writes) {
            if (write.Address == txsta) {
                status = write.Value;
            } else if (write.Address == portc) {
                const bool now = write.Value >> 2 & 1;
                directionFellAfterFrame |= direction && !now && sent.size() == values.size();
                direction = now;
            } else if (sent.size() < values.size()) {
                const uint8_t byte = write.Value;
                const int ones = std::popcount(byte);
                const int expected = bit9 == ub9StopBit ? 1 : bit9 == ub9Even ? ones & 1 : !(ones & 1);
                EXPECT_EQ(status >> 6 & 1, 1) << "9-bit transmit";
                EXPECT_EQ(status & 1, expected) << "ninth bit of " << int(byte);
                EXPECT_TRUE(direction || !portWritesLogged) << "direction pin while " << int(byte) << " is sent";
                sent.push_back(byte);
            }
        }
        EXPECT_EQ(sent, values);
        EXPECT_TRUE(directionFellAfterFrame || !portWritesLogged) << "back to receive once the frame has gone";
    }
}

// One receiving block, frames sent to it one after another: each frame is
// armed by an edge on EN, sent, given time to end, then the variables read.
class UartReceivePlan : public UartPlan {
protected:
    void BuildReceiver(uint8_t baudIndex, uint8_t checkMode, int items)
    {
        uart_ = AddUart(baudIndex, checkMode);
        std::vector<std::string> names;
        for (int i = 0; i < items; ++i) {
            names.push_back("R" + std::to_string(i));
            AddVariable(names.back());
        }
        AddData(*uart_, udReceive, names);
        ASSERT_TRUE(Build());
        for (const std::string& name : names)
            variables_.push_back(Address(name));
    }

    // Free RAM bytes around the receive buffer, set to a mark before the first frame.
    std::vector<uint32_t> WatchedRam() const
    {
        const uint32_t buffer = Address(uart_->Name + "INBUF");
        std::vector<uint32_t> watched;
        for (uint32_t a = buffer >= 16 ? buffer - 16 : 0; a < buffer + uart_->ReceiveSize + 270 && a < RamMapSize; ++a)
            if (RamMap[a].Free)
                watched.push_back(a);
        return watched;
    }

    // Per frame the variables, then the ACT port; at the end the watched bytes.
    std::vector<std::vector<uint32_t>> Receive(const std::vector<std::vector<uint8_t>>& frames, uint32_t baud,
                                               const std::vector<uint32_t>& watched, uint32_t initial,
                                               std::vector<uint32_t>& watchedAfter)
    {
        std::ostringstream s;
        s << ScriptHead(baud) << "break c " << StartCycle << "\nrun\n";
        for (uint32_t v : variables_)
            s << "reg(" << Hex(v) << ") = " << initial << "\n";
        for (uint32_t a : watched)
            s << "reg(" << Hex(a) << ") = 0xa5\n";
        s << "echo RESULTS\n";
        const uint64_t byteCycles = Fosc / 4 * 10 / baud + 1;
        uint64_t cycle = StartCycle + 1000;
        for (const auto& frame : frames) {
            s << EnableAt(cycle, true) << "break c " << cycle + 2000 << "\nrun\n" << Send(frame);
            cycle += 2000 + (frame.size() + 2) * byteCycles + 30000;
            s << "break c " << cycle << "\nrun\n";
            for (uint32_t v : variables_)
                s << "reg(" << Hex(v) << ")\n";
            s << device_.Active.Port() << "\n" << EnableAt(cycle + 100, false);
            cycle += 1000;
        }
        for (uint32_t a : watched)
            s << "reg(" << Hex(a) << ")\n";
        const std::string log = RunGpsim(assembly_.CodFile, s.str());
        if (Processor() != "p16f1825") {
            EXPECT_EQ(log.find("invalid file register"), std::string::npos) << log;
        }
        const std::vector<uint32_t> values = GpsimValues(log);
        const size_t per = variables_.size() + 1;
        std::vector<std::vector<uint32_t>> readings;
        if (values.size() != per * frames.size() + watched.size()) {
            ADD_FAILURE() << "gpsim stopped early:\n" << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
            return readings;
        }
        for (size_t f = 0; f < frames.size(); ++f)
            readings.emplace_back(values.begin() + long(f * per), values.begin() + long((f + 1) * per));
        watchedAfter.assign(values.end() - long(watched.size()), values.end());
        return readings;
    }

    TOUart* uart_ = nullptr;
    std::vector<uint32_t> variables_;
};

// Valid frames update the variables; a corrupted frame and a frame the
// time-out cut short change none; in text mode a short frame writes the
// bytes that came.
TEST_P(UartReceivePlan, ReceivedFramesUpdateTheVariablesAndBadOnesChangeNone)
{
    struct Row {
        uint8_t BaudIndex;
        uint32_t Baud;
        uint8_t CheckMode;
        std::vector<std::vector<uint8_t>> Frames;
        std::vector<std::vector<uint8_t>> Expected; // variables after each frame
    } rows[] = {
        {2, 9600, ucmCrc,
         {WithCrc({0x11, 0x22, 0x33}), {0x44, 0x55, 0x66, 0x00, 0x00}, WithCrc({0x01, 0x03})},
         {{0x11, 0x22, 0x33}, {0x11, 0x22, 0x33}, {0x01, 0x03, 0x33}}},
        {3, 19200, ucmSum,
         {WithSum({7, 8, 9}), {1, 2, 3, 99}, {4, 5}},
         {{7, 8, 9}, {7, 8, 9}, {7, 8, 9}}},
        {2, 9600, ucmNone, {{9, 8, 7}, {1, 2}}, {{9, 8, 7}, {1, 2, 7}}},
    };
    for (const Row& row : rows) {
        ClearProject();
        variables_.clear();
        BuildReceiver(row.BaudIndex, row.CheckMode, 3);
        std::vector<uint32_t> after;
        const auto readings = Receive(row.Frames, row.Baud, {}, 0, after);
        ASSERT_EQ(readings.size(), row.Frames.size()) << device_.Device;
        for (size_t f = 0; f < readings.size(); ++f) {
            for (size_t i = 0; i < 3; ++i)
                EXPECT_EQ(readings[f][i], row.Expected[f][i])
                    << device_.Device << " mode " << int(row.CheckMode) << " frame " << f << " item " << i;
            EXPECT_EQ(readings[f][3] >> device_.Active.Bit() & 1, 0u) << "ACT falls after frame " << f;
        }
    }
}

// The frames driven onto RX bit by bit, with the ninth bit chosen per byte:
// a byte whose ninth bit breaks the parity or lacks the second stop bit is
// a receive error and leaves the variables as they were. The faulty byte
// ends its frame, so no byte is on its way when the receiver stops.
TEST_P(UartReceivePlan, NinthBitThatBreaksParityOrStopBitDropsTheFrame)
{
    struct TByte {
        uint8_t Value;
        bool Ninth;
    };
    const auto parity = [](uint8_t value, bool even) { return (std::popcount(value) & 1) == (even ? 1 : 0); };
    for (const uint8_t bit9 : {ub9StopBit, ub9Even, ub9Odd}) {
        const auto good = [&](uint8_t value) {
            return TByte{value, bit9 == ub9StopBit || parity(value, bit9 == ub9Even)};
        };
        const auto bad = [&](uint8_t value) { return TByte{value, !good(value).Ninth}; };
        const std::vector<std::vector<TByte>> frames = {
            {good(0x35), good(0x07)}, {good(0x11), bad(0x22)}, {bad(0x44)}, {good(0x01), good(0x80)}};
        const std::vector<std::vector<uint32_t>> expected = {{0x35, 0x07}, {0x35, 0x07}, {0x35, 0x07}, {0x01, 0x80}};
        ClearProject();
        variables_.clear();
        uart_ = AddUart(2, ucmNone);
        uart_->Bit9 = bit9;
        AddVariable("R0");
        AddVariable("R1");
        AddData(*uart_, udReceive, {"R0", "R1"});
        ASSERT_TRUE(Build());

        // 9600 baud at 1 MHz instruction rate: 104.17 cycles a bit.
        const std::string p = Processor();
        std::ostringstream s;
        // gpsim's p16f1825 lacks the RAM banks above 5 that the chip has.
        const char* breakOnInvalid = p == "p16f1825" ? "false" : "true";
        s << p << ".frequency = " << Fosc << "\n"
          << p << ".BreakOnInvalidRegisterRead = " << breakOnInvalid << "\n"
          << p << ".BreakOnInvalidRegisterWrite = " << breakOnInvalid << "\n"
          << "module library libgpsim_modules\nmodule load pullup rxd\nmodule load pulldown en\n"
          << "node n_rx\nattach n_rx rxd.pin " << device_.RxPin << "\n"
          << "node n_en\nattach n_en en.pin " << device_.Enable.Pin << "\n"
          << "echo RESULTS\n";
        uint64_t cycle = StartCycle;
        for (const auto& frame : frames) {
            s << EnableAt(cycle, true);
            cycle += 2000;
            for (const TByte& byte : frame) {
                const uint32_t bits = 0x400u | (byte.Ninth ? 0x200u : 0) | (uint32_t(byte.Value) << 1); // start bit 0
                for (int b = 0; b < 11; ++b)
                    s << "break c " << cycle + (b * 10417 + 50) / 100 << "\nrun\nrxd.voltage = "
                      << ((bits >> b & 1) ? "5.0" : "0.0") << "\n";
                cycle += 11 * 105;
            }
            cycle += 30000;
            s << "break c " << cycle << "\nrun\nreg(" << Hex(Address("R0")) << ")\nreg(" << Hex(Address("R1"))
              << ")\n" << EnableAt(cycle + 100, false);
            cycle += 1000;
        }
        const std::string log = RunGpsim(assembly_.CodFile, s.str());
        const std::vector<uint32_t> values = GpsimValues(log);
        ASSERT_EQ(values.size(), 2 * frames.size()) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
        for (size_t f = 0; f < frames.size(); ++f)
            EXPECT_EQ(std::vector<uint32_t>(values.begin() + long(2 * f), values.begin() + long(2 * f + 2)),
                      expected[f])
                << device_.Device << " bit-9 function " << int(bit9) << " frame " << f;
    }
}

// Frames of random length and content, truncated, corrupted and valid,
// in CRC and checksum mode: the variables follow the valid frames only and
// no byte outside the receive buffer is written.
TEST_P(UartReceivePlan, RandomAndTruncatedFramesNeverWriteOutsideTheBuffer)
{
    constexpr int Items = 4;
    for (uint8_t mode : {ucmCrc, ucmSum}) {
        ClearProject();
        variables_.clear();
        BuildReceiver(3, mode, Items);
        std::mt19937 random(mode * 7 + GetParam());
        std::vector<std::vector<uint8_t>> frames;
        std::vector<uint8_t> model(Items, 0x5C);
        std::vector<std::vector<uint8_t>> expected;
        for (int f = 0; f < 120; ++f) {
            std::vector<uint8_t> data(1 + random() % Items);
            for (auto& b : data)
                b = static_cast<uint8_t>(random());
            std::vector<uint8_t> frame = mode == ucmCrc ? WithCrc(data) : WithSum(data);
            const int kind = static_cast<int>(random() % 4);
            if (kind == 1)
                frame.resize(1 + random() % frame.size()); // truncated
            else if (kind == 2)
                frame[random() % frame.size()] ^= static_cast<uint8_t>(1 + random() % 255); // corrupted
            else if (kind == 3)
                for (auto& b : frame)
                    b = static_cast<uint8_t>(random()); // garbage
            frames.push_back(frame);
            // What the receiver makes of it: CRC frames of any data length, sum frames only whole.
            if (mode == ucmCrc && frame.size() >= 3) {
                const std::vector<uint8_t> got(frame.begin(), frame.end() - 2);
                if (WithCrc(got) == frame)
                    std::copy(got.begin(), got.end(), model.begin());
            }
            if (mode == ucmSum && frame.size() == Items + 1) {
                const std::vector<uint8_t> got(frame.begin(), frame.end() - 1);
                if (WithSum(got) == frame)
                    std::copy(got.begin(), got.end(), model.begin());
            }
            expected.push_back(model);
        }
        const std::vector<uint32_t> watched = WatchedRam();
        ASSERT_FALSE(watched.empty());
        std::vector<uint32_t> after;
        const auto readings = Receive(frames, 19200, watched, 0x5C, after);
        ASSERT_EQ(readings.size(), frames.size()) << device_.Device;
        for (size_t f = 0; f < frames.size(); ++f)
            for (int i = 0; i < Items; ++i)
                ASSERT_EQ(readings[f][i], expected[f][i]) << device_.Device << " mode " << int(mode) << " frame "
                                                           << f << " item " << i;
        for (size_t k = 0; k < watched.size(); ++k)
            EXPECT_EQ(after[k], 0xa5u) << device_.Device << " RAM " << Hex(watched[k]) << " was written";
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, UartPlan, ::testing::Range(0, 4));
INSTANTIATE_TEST_SUITE_P(Devices, UartReceivePlan, ::testing::Range(0, 4));

} // namespace
