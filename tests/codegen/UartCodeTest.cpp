// The UART block's lines in the generated source: the initialisation from
// the baud-rate calculation, the buffers sized from its data blocks, the
// receive time-out limit, and the hint on devices without a UART.

#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/periph/OUData.h"
#include "blocks/periph/OUart.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "model/DeviceLacks.h"
#include "model/MessageCatalogue.h"
#include "model/Timing.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// A line that is the text, or starts with it and a TAB (a trailing comment).
bool Has(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line == text || line.starts_with(text + "\t");
    });
}

// The value loaded into a register: the last MOVLW operand before "MOVWF reg"
// (a bank selection may stand between them).
std::string LoadedInto(const std::vector<std::string>& lines, const std::string& reg)
{
    std::string w;
    for (const std::string& line : lines) {
        if (line.starts_with("\tMOVLW "))
            w = line.substr(7, line.find('\t', 1) == std::string::npos ? std::string::npos : line.find('\t', 1) - 7);
        const std::string store = "\tMOVWF " + reg;
        if (line.starts_with(store) && (line.size() == store.size() || line[store.size()] == '\t'))
            return w;
    }
    return "";
}

// Allocation (with the elements' requirements) as after every change, then the passes.
void Generate(TSourceProject& project)
{
    AllocateRam();
    project.Generate();
}

TOUart* AddUart(uint8_t baud, uint8_t checkMode)
{
    auto* uart = static_cast<TOUart*>(CreateObjectByType(otUart, 100, 100));
    uart->BaudIndex = baud;
    uart->CheckMode = checkMode;
    return uart;
}

TOUData* AddData(const TOUart& uart, uint8_t function, int items)
{
    auto* data = static_cast<TOUData*>(CreateObjectByType(otUData, 300, 100));
    data->Function = function;
    data->InterfaceName = uart.Name;
    for (int i = 0; i < items; ++i) {
        data->AddItem("V" + std::to_string(i));
        AddElement("V" + std::to_string(i));
    }
    data->En->SetSignalName("RB.0");
    data->Act->SetSignalName("RB.1");
    return data;
}

// On the EUSART SPBRGH and the control register are written either way, so
// that a setting a boot loader left behind does not stay.
TEST(UartCode, InitialisationLoadsTheBaudRateGeneratorOfTheClock)
{
    struct Row {
        const char* Device;
        uint32_t Fosc;
        uint8_t BaudIndex;
        const char* Spbrg;
        const char* Spbrgh; // empty: not written
        const char* Control;
        const char* Txsta;
    } rows[] = {
        {"PIC16F887", 4000000, 2, "25", "0", "0", "36"},     // high speed: 9615 baud; BRG16 gets no nearer
        {"PIC16F887", 4000000, 0, "160", "1", "8", "36"},    // BRG16, 416: 2398 baud (-0.08 %), 8 bits +0.16 %
        {"PIC16F887", 4000000, 5, "16", "0", "8", "36"},     // BRG16: 58824 baud, +2.1 %
        {"PIC16F887", 20000000, 3, "64", "0", "0", "36"},    // 19231 baud
        {"PIC16F887", 8000000, 4, "12", "0", "0", "36"},     // 38462 baud
        {"PIC16F1825", 4000000, 5, "16", "0", "8", "36"},
        {"PIC16F628A", 4000000, 2, "25", "", "", "36"},      // the older USART: 8 bits only
        {"PIC16F628A", 20000000, 0, "129", "", "", "32"},    // too slow for high speed: low speed, 2404 baud
    };
    for (const Row& row : rows) {
        TSourceProject project(row.Device);
        ProjectSettings.OscFrequency = row.Fosc;
        TOUart* uart = AddUart(row.BaudIndex, ucmNone);
        AddData(*uart, udTransmit, 1);
        Generate(project);
        const auto lines = TSourceProject::Lines();
        const std::string control = std::string(row.Device) == "PIC16F887" ? "BAUDCTL" : "BAUDCON";
        const std::string where = std::string(row.Device) + " " + std::to_string(row.Fosc) + " " + std::to_string(row.BaudIndex);
        EXPECT_EQ(LoadedInto(lines, "SPBRG"), row.Spbrg) << where;
        EXPECT_EQ(LoadedInto(lines, "SPBRGH"), row.Spbrgh) << where;
        EXPECT_EQ(LoadedInto(lines, control), row.Control) << where;
        EXPECT_EQ(LoadedInto(lines, "TXSTA"), row.Txsta) << where;
        EXPECT_EQ(LoadedInto(lines, "RCSTA"), "128") << where;
    }
}

// A rate no setting makes within 2.5 % is refused before any source is
// written, naming the block, the rate, the rate made and the error.
TEST(UartCode, CheckRefusesARateTheClockCannotMakeAndWritesNoSource)
{
    const struct {
        const char* Device;
        uint32_t Fosc;
        uint8_t BaudIndex;
        const char* Named; // empty: built
    } rows[] = {
        {"PIC16F887", 32768, 2, "9600 Baud (8192 Baud, -14.67 %)"},
        {"PIC16F887", 4000000, 6, "115200 Baud (111111 Baud, -3.55 %)"},
        {"PIC16F628A", 4000000, 5, "57600 Baud (62500 Baud, +8.51 %)"},
        {"PIC16F628A", 64000000, 0, "2400 Baud (3906 Baud, +62.75 %)"},
        {"PIC16F887", 4000000, 5, ""},
        {"PIC18F26K22", 64000000, 0, ""},
        {"PIC16F887", 20000000, 6, ""},
    };
    for (const auto& row : rows) {
        TSourceProject project(row.Device);
        ASSERT_TRUE(project.Loaded());
        ProjectSettings.OscFrequency = row.Fosc;
        TOUart* uart = AddUart(row.BaudIndex, ucmNone);
        AddData(*uart, udTransmit, 1);
        TTempDir dir;
        const std::string source = CompilePlanSource(dir.File("uart.asm"));
        if (!*row.Named) {
            EXPECT_FALSE(source.empty()) << row.Device << " " << row.Fosc;
            EXPECT_FALSE(project.Shown(BaudErrorMessage)) << row.Device << " " << row.Fosc;
            continue;
        }
        EXPECT_TRUE(source.empty()) << row.Device << " " << row.Fosc;
        EXPECT_FALSE(std::filesystem::exists(dir.File("uart.asm"))) << "no source written";
        ASSERT_TRUE(project.Shown(BaudErrorMessage)) << row.Device << " " << row.Fosc;
        const std::string line = uart->Name + ": " + row.Named + " " + MessageText(BaudErrorMessage);
        EXPECT_TRUE(std::any_of(project.Sink.Messages.begin(), project.Sink.Messages.end(),
                                [&](const auto& m) { return m.Text == line; }))
            << line;
    }
}

TEST(UartCode, BuffersAreSizedFromTheLargestDataBlockOfEachDirection)
{
    struct Row {
        uint8_t CheckMode;
        uint16_t Transmit;
        uint16_t Receive;
    } rows[] = {{ucmNone, 5 + 2, 3 + 2}, {ucmSum, 5 + 3, 3 + 4}, {ucmCrc, 5 + 4, 3 + 4}};
    for (const Row& row : rows) {
        TSourceProject project("PIC16F887");
        TOUart* uart = AddUart(2, row.CheckMode);
        AddData(*uart, udTransmit, 5);
        AddData(*uart, udTransmit, 2);
        AddData(*uart, udReceive, 3);
        TOUData* elsewhere = AddData(*uart, udReceive, 9);
        elsewhere->InterfaceName = "OTHER";
        Generate(project);
        EXPECT_EQ(uart->TransmitSize, row.Transmit);
        EXPECT_EQ(uart->ReceiveSize, row.Receive);
        EXPECT_TRUE(IsRegisterName(uart->Name + "INBUF"));
        EXPECT_TRUE(IsRegisterName(uart->Name + "OUTBUF"));
    }
}

TEST(UartCode, TransmitOnlyUartHasNoReceivePartAndAnUnusedOneNoInitialisation)
{
    TSourceProject project("PIC16F887");
    TOUart* sender = AddUart(2, ucmSum);
    AddData(*sender, udTransmit, 2)->InterfaceName = "UA1";
    sender->Name = "UA1";
    TOUart* idle = AddUart(2, ucmSum);
    idle->Name = "UA2";
    Generate(project);
    ASSERT_NE(sender->Name, idle->Name);
    const auto lines = TSourceProject::Lines();
    EXPECT_FALSE(IsRegisterName(sender->Name + "INBUF"));
    EXPECT_FALSE(Has(lines, sender->Name + "_ENDRX:"));
    EXPECT_TRUE(Has(lines, sender->Name + "_ENDTX:"));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return Has({l}, "\tMOVWF SPBRG"); }), 1)
        << "only the used UART is set up";
    EXPECT_TRUE(Has(lines, idle->Name + "_NO_COUNT:")) << "the tick part is written all the same";
    EXPECT_TRUE(IsRegisterName(idle->Name + "RSFLAG"));
}

// The 8-bit counter could never pass a limit of 255: long time-outs end at 254 ticks.
TEST(UartCode, ReceiveTimeOutLimitStaysBelowTheCounterRange)
{
    struct Row {
        uint32_t Fosc;
        uint8_t TimeoutMs;
        uint8_t BaudIndex;
        const char* Limit;
    } rows[] = {
        {4000000, 0, 2, "16"},    // Modbus gap at 9600: 4 ms
        {4000000, 0, 6, "8"},     // 115200: raised to 2 ms
        {4000000, 10, 2, "40"},
        {4000000, 255, 2, "254"}, // 1020 ticks
        {20000000, 60, 2, "254"},
    };
    for (const Row& row : rows) {
        TSourceProject project("PIC16F887");
        ProjectSettings.OscFrequency = row.Fosc;
        TOUart* uart = AddUart(row.BaudIndex, ucmNone);
        uart->TimeoutMs = row.TimeoutMs;
        AddData(*uart, udReceive, 2);
        Generate(project);
        const auto lines = TSourceProject::Lines();
        EXPECT_TRUE(Has(lines, std::string("\tSUBLW ") + row.Limit)) << row.Fosc << " " << int(row.TimeoutMs);
    }
}

// A device without the UART, or a UART number beyond the device's, is
// refused by Check with an error: its code would name registers that do
// not exist. The device's own UARTs pass.
TEST(UartCode, CheckRefusesAUartTheDeviceDoesNotHave)
{
    const struct {
        const char* Device;
        uint8_t Number;
        int Message; // 0: accepted
    } rows[] = {{"PIC16F84A", 0, 52}, {"PIC16F887", 1, 420}, {"PIC16F887", 0, 0}, {"PIC18F26K22", 1, 0}};
    for (const auto& row : rows) {
        TSourceProject project(row.Device);
        ASSERT_TRUE(project.Loaded());
        TOUart* uart = AddUart(2, ucmNone);
        uart->UartNumber = row.Number;
        AddData(*uart, udTransmit, 1);
        uart->Check();
        if (row.Message) {
            EXPECT_TRUE(project.Shown(row.Message)) << row.Device << " UART" << row.Number + 1;
        }
        EXPECT_EQ(ErrorCount, row.Message ? 1u : 0u) << row.Device;
    }
}

} // namespace
