// The UART block's lines in the generated source: the initialisation from
// the baud-rate calculation, the buffers sized from its data blocks, the
// receive time-out limit, and the hint on devices without a UART.

#include "SourceProject.h"

#include "blocks/periph/OUData.h"
#include "blocks/periph/OUart.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "model/Timing.h"

#include <gtest/gtest.h>

#include <algorithm>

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

TEST(UartCode, InitialisationLoadsTheBaudRateGeneratorOfTheClock)
{
    struct Row {
        uint32_t Fosc;
        uint8_t BaudIndex;
        const char* Spbrg;
        const char* Txsta;
        double ErrorPercent; // the figure the dialog shows
    } rows[] = {
        {4000000, 2, "25", "36", 0.16},    // high speed: 9615 baud
        {4000000, 0, "103", "36", 0.16},   // equal errors: high speed wins
        {4000000, 6, "1", "36", 8.51},     // 125000 baud
        {20000000, 3, "64", "36", 0.16},   // 19231 baud
        {20000000, 0, "129", "32", 0.16},  // too slow for high speed: low speed, 2404 baud
        {8000000, 4, "12", "36", 0.16},    // 38462 baud
    };
    for (const Row& row : rows) {
        TSourceProject project("PIC16F887");
        ProjectSettings.OscFrequency = row.Fosc;
        TOUart* uart = AddUart(row.BaudIndex, ucmNone);
        AddData(*uart, udTransmit, 1);
        Generate(project);
        const auto lines = TSourceProject::Lines();
        EXPECT_EQ(LoadedInto(lines, "SPBRG"), row.Spbrg) << row.Fosc << " " << int(row.BaudIndex);
        EXPECT_EQ(LoadedInto(lines, "TXSTA"), row.Txsta) << row.Fosc << " " << int(row.BaudIndex);
        EXPECT_EQ(LoadedInto(lines, "RCSTA"), "128");
        EXPECT_NEAR(std::abs(CalcBaudRate(row.BaudIndex).ErrorPercent), row.ErrorPercent, 0.01);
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
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("\tMOVWF SPBRG"); }), 1)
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
