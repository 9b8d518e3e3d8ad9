// A plan made for a big device and moved to a smaller one keeps referring to
// ports and UARTs the smaller one lacks. Check names each block and what is
// missing with message 420, and no source is written for the assembler to
// refuse; on a device that has them all the same plan builds.

#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/logic/OGatter.h"
#include "blocks/logic/OPulsout.h"
#include "blocks/periph/OLCDBase.h"
#include "blocks/periph/OSPIBase.h"
#include "blocks/periph/OBootCode.h"
#include "blocks/periph/OUData.h"
#include "blocks/periph/OUart.h"
#include "model/DeviceConfig.h"
#include "model/DeviceLacks.h"
#include "model/MessageCatalogue.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "support/FreeConfigPins.h"
#include "support/PicDatFile.h"
#include "support/PicSim.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

struct TPlanNames {
    std::string Uart, Spi, Gate, Lcd;
};

// UART2 with an RS485 direction pin on port D, an SPI bus on ports C and D,
// a gate whose pins are port bits of ports B, C and D, and an LCD module on
// the high nibble of port A.
TPlanNames AddBigDevicePlan()
{
    CurrentPage = 0;
    // First in the plan, so its lacks come before the fifth error ends the reports.
    auto* lcd = static_cast<TOLCDBase*>(CreateObjectByType(otLCDBase, 300, 300));
    lcd->Port = "RA";
    lcd->HighNibble = true;
    auto* uart = static_cast<TOUart*>(CreateObjectByType(otUart, 100, 100));
    uart->UartNumber = 1;
    uart->HalfDuplex = 1;
    uart->DirectionPin = "RD.4";
    auto* spi = static_cast<TOSPIBase*>(CreateObjectByType(otSPIBase, 300, 100));
    spi->SckPin = "RD.0";
    auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 100, 300));
    gate->Function = gfAnd;
    gate->InputCount = 2;
    gate->Layout();
    gate->Inputs[0]->SetSignalName("RD.1");
    gate->Inputs[1]->SetSignalName("RB.0");
    gate->Output->SetSignalName("RC.0");
    TidyProject();
    return {uart->Name, spi->Name, gate->Name, lcd->Name};
}

// The build showed no message and its source assembles.
void ExpectBuiltClean(const TRecordingSink& sink, const std::string& source)
{
    EXPECT_TRUE(sink.Messages.empty()) << sink.Messages.front().Text;
    const TAssembly assembly = TPicSim().Assemble(source);
    EXPECT_TRUE(assembly.Ok) << assembly.Errors;
}

std::string Lack(const std::string& element, const std::string& what)
{
    return element + ": " + what + " " + MessageText(DeviceLacksMessage);
}

struct TLacksRow {
    const char* Device;
    std::set<std::string> Lacks; // the 420 lines of the build, none: it builds
};

// Chooses the loaded device's configuration option of this field whose text
// is this one.
void ChooseConfigOption(const std::string& field, const std::string& text)
{
    for (const TDeviceOption& chosen : DeviceOptions)
        if (chosen.Key.starts_with("CF") && chosen.RegisterName == field && chosen.OptionText == text) {
            PutConfigOption(chosen);
            return;
        }
    FAIL() << "no option " << field << " = " << text;
}

} // namespace

TEST(DeviceLacks, ABigDevicesPlanOnASmallerOneNamesEveryLackAndWritesNoSource)
{
    TScopedPicDat picDat(GeneratedPicDatPath(), "PIC18F45K22");
    ObjList.Clear();
    LoadProjectDevice();
    const TPlanNames plan = AddBigDevicePlan();
    const std::set<std::string> portD = {Lack(plan.Uart, "RD.4 (DIR)"), Lack(plan.Spi, "RD.0 (SCK)"),
                                         Lack(plan.Gate, "RD.1")};
    std::set<std::string> noPortCD = portD;
    noPortCD.insert({Lack(plan.Spi, "RC.5 (SDO)"), Lack(plan.Spi, "RC.4 (SDI)"), Lack(plan.Gate, "RC.0")});
    std::set<std::string> shortPortA = noPortCD;
    shortPortA.insert({Lack(plan.Lcd, "RA.5 (D5)"), Lack(plan.Lcd, "RA.6 (D6)"), Lack(plan.Lcd, "RA.7 (D7)")});
    std::set<std::string> gpio = noPortCD;
    gpio.insert({Lack(plan.Gate, "RB.0"), Lack(plan.Lcd, "RB.5 (E)"), Lack(plan.Lcd, "RB.4 (RS)")});
    for (int line = 4; line < 8; ++line)
        gpio.insert(Lack(plan.Lcd, "RA." + std::to_string(line) + " (D" + std::to_string(line) + ")"));
    auto withUart2 = [&](std::set<std::string> lacks) {
        lacks.insert(Lack(plan.Uart, "UART2"));
        return lacks;
    };
    const TLacksRow rows[] = {
        {"PIC18F45K22", {}},
        {"PIC16F887", withUart2({})},
        {"PIC18F2520", withUart2(portD)},
        {"PIC16F628A", withUart2(noPortCD)},
        {"PIC16F84A", withUart2(shortPortA)},
        {"PIC12F675", withUart2(gpio)},
    };
    for (const TLacksRow& row : rows) {
        // The device changes under the plan, as the processor dialog does it.
        ProjectSettings.DeviceName = row.Device;
        LoadProjectDevice();
        ASSERT_EQ(PicDevice.Name, row.Device);
        SetDefaultConfigWords();
        // The big device's plan drives RA6 and RA7: its oscillator runs inside.
        if (row.Lacks.empty())
            ChooseConfigOption("FOSC", "Internal oscillator block");
        TTempDir dir;
        TRecordingSink sink;
        const std::string path = dir.File("plan.asm");
        const std::string source = CompilePlanSource(path);
        std::set<std::string> lacks;
        size_t otherErrors = 0; // such as 52 for the UART of a device without one
        for (const auto& m : sink.Messages) {
            if (m.Heading.ends_with(" " + std::to_string(DeviceLacksMessage)))
                lacks.insert(m.Text);
            else if (m.Kind == mkError)
                ++otherErrors;
        }
        // The fifth error of a build ends it, and with it the reports.
        EXPECT_EQ(lacks.size(), std::min<size_t>(row.Lacks.size(), 5 - otherErrors)) << row.Device;
        EXPECT_TRUE(std::includes(row.Lacks.begin(), row.Lacks.end(), lacks.begin(), lacks.end())) << row.Device;
        if (!row.Lacks.empty()) {
            EXPECT_FALSE(std::filesystem::exists(path)) << row.Device << ": no source for the assembler to refuse";
            continue;
        }
        ASSERT_FALSE(source.empty()) << row.Device << (sink.Messages.empty() ? "" : " " + sink.Messages.front().Text);
        const TAssembly assembly = TPicSim().Assemble(source);
        EXPECT_TRUE(assembly.Ok) << row.Device << assembly.Errors;
    }
    ObjList.Clear();
}

// A UART whose pins the device record leaves open (peripheral pin select
// with no routing known, or a second UART no header names pins for) would
// reach no pin: Check refuses it with 580 and writes no source, and the boot
// loader, which talks through UART1, is not offered there. The package
// layouts of the small devices build.
TEST(DeviceLacks, UartWithoutKnownPinsIsRefusedAndTheLoaderWithIt)
{
    struct TRow {
        const char* Device;
        uint8_t Uart;
        const char* Tx; // "": refused
        const char* Rx;
    };
    const TRow rows[] = {
        {"PIC16F1705", 0, "", ""},       // pin select
        {"PIC16LF18323", 0, "", ""},     // pin select
        {"PIC18F26K80", 1, "", ""},      // no pins named for UART2
        {"PIC16F1509", 0, "RB.7", "RB.5"}, // 20-pin
        {"PIC16F688", 0, "RC.4", "RC.5"},  // 14-pin
        {"PIC12F1840", 0, "RA.0", "RA.1"}, // 8-pin
    };
    TScopedPicDat picDat(GeneratedPicDatPath(), "PIC16F887");
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Device);
        ObjList.Clear();
        ProjectSettings.DeviceName = row.Device;
        LoadProjectDevice();
        ASSERT_EQ(PicDevice.Name, row.Device);
        SetDefaultConfigWords();
        EXPECT_EQ(PicDevice.Uart[row.Uart].TxPin, row.Tx);
        EXPECT_EQ(PicDevice.Uart[row.Uart].RxPin, row.Rx);
        CurrentPage = 0;
        auto* uart = static_cast<TOUart*>(CreateObjectByType(otUart, 100, 100));
        uart->UartNumber = row.Uart;
        TTempDir dir;
        TRecordingSink sink;
        const std::string path = dir.File("plan.asm");
        const std::string source = CompilePlanSource(path);
        const std::string refusal = uart->Name + ": UART" + std::to_string(row.Uart + 1) + " " + MessageText(PinsUnknownMessage);
        const bool refused = std::string(row.Tx).empty();
        EXPECT_EQ(std::any_of(sink.Messages.begin(), sink.Messages.end(), [&](const auto& m) { return m.Text == refusal; }), refused);
        if (refused) {
            EXPECT_FALSE(std::filesystem::exists(path)) << "no source for a UART that reaches no pin";
            if (row.Uart == 0) {
                EXPECT_FALSE(BootLoaderAvailable());
            }
            continue;
        }
        ASSERT_FALSE(source.empty());
        const TAssembly assembly = TPicSim().Assemble(source);
        EXPECT_TRUE(assembly.Ok) << assembly.Errors;
    }
    ObjList.Clear();
}

// Every device without a UART refuses a UART plan at Check with 52 and
// writes no source: the assembler would stop at PIE1 or PIR1, or at PIE on
// the devices that have no interrupts at all (10F200, 12F508, 16C54).
TEST(DeviceLacks, EveryDeviceWithoutAUartRefusesTheUartAndWritesNoSource)
{
    TScopedPicDat picDat(GeneratedPicDatPath(), "PIC16F887");
    std::vector<std::string> devices;
    std::string text;
    FillDeviceList(devices, text);
    size_t refused = 0;
    for (const std::string& device : devices) {
        ObjList.Clear();
        ProjectSettings.DeviceName = device;
        LoadProjectDevice();
        if (PicDevice.UartCount != 0)
            continue;
        SetDefaultConfigWords();
        CurrentPage = 0;
        AddElement("V1");
        auto* uart = static_cast<TOUart*>(CreateObjectByType(otUart, 100, 100));
        auto* data = static_cast<TOUData*>(CreateObjectByType(otUData, 300, 100));
        data->InterfaceName = uart->Name;
        data->Items = {"V1"};
        data->En->SetSignalName("V1.0");
        data->Act->SetSignalName("V1.1");
        TidyProject();
        TTempDir dir;
        TRecordingSink sink;
        const std::string path = dir.File("plan.asm");
        CompilePlanSource(path);
        const std::string refusal = uart->Name + ": " + MessageText(NoUartMessage);
        EXPECT_TRUE(std::any_of(sink.Messages.begin(), sink.Messages.end(), [&](const auto& m) { return m.Text == refusal; }))
            << device;
        EXPECT_FALSE(std::filesystem::exists(path)) << device << ": no source for the assembler to refuse";
        ++refused;
    }
    ObjList.Clear();
    EXPECT_GT(refused, 100u);
}

// The pulse output needs timer 0 counting free (the newer timer 0 with a
// period register has no TMR0) or, as a hardware PWM, a CCP unit whose pin
// the device names: a pin-select device keeps its unit but not the routing.
// The newer timer 2 without the PR2 alias still builds.
TEST(DeviceLacks, PulseOutputWithoutFreeTimerOrPwmPinIsRefused)
{
    struct TRow {
        const char* Device;
        bool HardwarePwm;
        const char* Refusal; // what message 420 or 580 names; empty: it builds
        int Message;
    };
    const TRow rows[] = {
        {"PIC16LF18313", false, "TMR0", DeviceLacksMessage},
        {"PIC16F1614", true, "CCP1", PinsUnknownMessage},
        {"PIC16F1705", true, "CCP1", PinsUnknownMessage},
        {"PIC16F1613", true, "", 0}, // T2PR
        {"PIC16F887", true, "", 0},
        {"PIC16F887", false, "", 0},
    };
    TScopedPicDat picDat(GeneratedPicDatPath(), "PIC16F887");
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::string(row.Device) + (row.HardwarePwm ? " PWM" : " pulse"));
        ObjList.Clear();
        ProjectSettings.DeviceName = row.Device;
        LoadProjectDevice();
        ASSERT_EQ(PicDevice.Name, row.Device);
        SetDefaultConfigWords();
        CurrentPage = 0;
        auto* pulse = static_cast<TOPulsout*>(CreateObjectByType(otPulsout, 100, 100));
        if (row.HardwarePwm)
            pulse->SetHardwarePwm(true, 0);
        pulse->In->SetSignalName("1000");
        pulse->Cf->SetSignalName("RA.0");
        if (!row.HardwarePwm)
            pulse->Out->SetSignalName("RA.1");
        TTempDir dir;
        TRecordingSink sink;
        const std::string path = dir.File("plan.asm");
        const std::string source = CompilePlanSource(path);
        if (*row.Refusal) {
            const std::string refusal = pulse->Name + ": " + row.Refusal + " " + MessageText(row.Message);
            EXPECT_TRUE(std::any_of(sink.Messages.begin(), sink.Messages.end(),
                                    [&](const auto& m) { return m.Text == refusal; }));
            EXPECT_FALSE(std::filesystem::exists(path));
            continue;
        }
        ExpectBuiltClean(sink, source);
    }
    ObjList.Clear();
}

// Which names are ports, pins or A/D channels the device lacks: port
// letters, the GPIO naming, the pins of each port, the channels the device
// converts; variables and bits of variables never are, and a malformed bit is
// left to the RAM allocation's message.
TEST(DeviceLacks, PortAndChannelNamesAreJudgedByTheDevice)
{
    struct TRow {
        const char* Device;
        const char* Name;
        bool Lacks;
    };
    const TRow rows[] = {
        {"PIC16F887", "RE.3", false},  {"PIC16F887", "RD", false},     {"PIC16F887", "RF.0", true},
        {"PIC16F887", "GP.0", true},   {"PIC16F887", "FLAG.1", false}, {"PIC16F887", "42", false},
        {"PIC16F887", "RX.1", true},   {"PIC12F675", "GP.5", false},   {"PIC12F675", "GP.6", true},
        {"PIC12F675", "RA.0", true},   {"PIC12F675", "GP", false},     {"PIC16F628A", "RC.0", true},
        {"PIC16F628A", "RB.7", false}, {"PIC16F887", "ADC13", false},  {"PIC16F887", "ADC14", true},
        {"PIC12F675", "ADC3", false},  {"PIC12F675", "ADC4", true},    {"PIC16F628A", "ADC0", true},
        {"PIC16F628A", "ADCX", false}, {"PIC16F628A", "ADC", false},   {"PIC16F84A", "RA.4", false},
        {"PIC16F84A", "RA.5", true},   {"PIC16F84A", "RA", false},     {"PIC18F2520", "RE.3", false},
        {"PIC18F2520", "RE.0", true},  {"PIC12F675", "GP.3", false},   {"PIC16F887", "RA.9", false},
        {"PIC18F4539", "RE.2", false}, {"PIC18F4539", "RE.3", true},   {"PIC18F4439", "RE.7", true},
    };
    for (const TRow& row : rows) {
        TScopedPicDat picDat(GeneratedPicDatPath(), row.Device);
        LoadProjectDevice();
        EXPECT_EQ(DeviceLacksPort(row.Name) || DeviceLacksAdcChannel(row.Name), row.Lacks) << row.Device << " " << row.Name;
    }
}

// A new project starts with the device's default configuration: on the
// 16F684 the RC oscillator with CLKOUT (RA5 is OSC1, RA4 CLKOUT) and MCLR on
// RA3; the 18F14K22's external RC takes RA5 (OSC1), the 16F887's RC with
// CLKOUT RA7 and RA6. A gate on such a pin is refused (607) naming the
// block, the pin and the setting, and no source is written; with the
// internal oscillator and its I/O pins chosen the same gate builds.
TEST(DeviceLacks, APinTheConfigurationTakesIsRefusedWithItsSetting)
{
    struct TRow {
        const char* Device;
        const char* From;
        const char* To;
        uint16_t FoscField; // 0xFFFF: the default configuration
        const char* Taken;  // the pin refused; empty: it builds
        const char* Setting;
    };
    const TRow rows[] = {
        {"PIC16F684", "RA.5", "RC.0", 0xFFFF, "RA.5", "EXTRC oscillator"},
        {"PIC16F684", "RC.1", "RA.4", 0xFFFF, "RA.4", "CLKOUT function on RA4"},
        {"PIC16F684", "RA.3", "RC.0", 0xFFFF, "RA.3", "MCLR pin function is MCLR"},
        {"PIC16F684", "RC.1", "RC.0", 0xFFFF, "", ""},
        {"PIC16F684", "RA.5", "RA.4", 4, "", ""}, // INTOSCIO
        {"PIC18F14K22", "RA.5", "RC.0", 0xFFFF, "RA.5", "External RC oscillator"},
        {"PIC16F887", "RA.0", "RA.7", 0xFFFF, "RA.7", "RC oscillator"},
        {"PIC16F887", "RA.0", "RA.1", 0xFFFF, "", ""},
    };
    TScopedPicDat picDat(GeneratedPicDatPath(), "PIC16F887");
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::string(row.Device) + " " + row.From + " -> " + row.To);
        ObjList.Clear();
        ProjectSettings.DeviceName = row.Device;
        LoadProjectDevice();
        ASSERT_EQ(PicDevice.Name, row.Device);
        SetDefaultConfigWords();
        if (row.FoscField != 0xFFFF)
            SetConfigWord(1, static_cast<uint16_t>((GetConfigWord(1) & ~7u) | row.FoscField));
        CurrentPage = 0;
        auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 100, 100));
        gate->Function = gfAnd;
        gate->InputCount = 1;
        gate->Layout();
        gate->Inputs[0]->SetSignalName(row.From);
        gate->Output->SetSignalName(row.To);
        TidyProject();
        TTempDir dir;
        TRecordingSink sink;
        const std::string path = dir.File("plan.asm");
        const std::string source = CompilePlanSource(path);
        if (*row.Taken) {
            ASSERT_EQ(sink.Messages.size(), 1u);
            EXPECT_EQ(sink.Messages[0].Heading, "Fehler 607");
            const std::string& text = sink.Messages[0].Text;
            EXPECT_TRUE(text.starts_with(gate->Name + ": " + row.Taken + " (")) << text;
            EXPECT_NE(text.find(row.Setting), std::string::npos) << text;
            EXPECT_FALSE(std::filesystem::exists(path));
            continue;
        }
        ExpectBuiltClean(sink, source);
    }
    ObjList.Clear();
}
