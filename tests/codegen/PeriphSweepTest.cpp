// Every device the generated PIC.DAT offers takes every peripheral block and
// every logic block that works the device's timers, ports and converter:
// a plan with one block type (and what it needs: a UART for its data
// blocks, a bus base for its data blocks, a module for its texts) either
// assembles with gpasm to an empty error file without any message, or Check
// refuses it with a numbered error before the assembler runs, or the build
// goes on after a numbered hint (a block that writes no code on the device),
// or the build stops before the assembler because the program does not fit
// (messages 39 and 103); on the 12-bit core the LCD and copy plans, whose
// texts lie in tables, always fit. An assembler error is always a fault. The
// devices are shared out to shards, one ctest test each, so the sweep runs
// in parallel.
//
// With TOVIRA_SWEEP_REPORT naming a file, every shard appends one line per
// device and block: block, device, result and message numbers.

#include "DeviceSweep.h"
#include "SourceProject.h"

#include "blocks/logic/OData.h"
#include "blocks/logic/OPuls.h"
#include "blocks/logic/OPulsin.h"
#include "blocks/logic/OPulsout.h"
#include "blocks/logic/OTimer.h"
#include "blocks/periph/OBoot.h"
#include "blocks/periph/OEE.h"
#include "blocks/periph/OIIBase.h"
#include "blocks/periph/OIIData.h"
#include "blocks/periph/OLCDBase.h"
#include "blocks/periph/OLCDText.h"
#include "blocks/periph/OSPIBase.h"
#include "blocks/periph/OSPIData.h"
#include "blocks/periph/OShot.h"
#include "blocks/periph/OSleep.h"
#include "blocks/periph/OUData.h"
#include "blocks/periph/OUart.h"
#include "blocks/periph/OUniCopy.h"
#include "codegen/GEN.h"
#include "model/DeviceConfig.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "support/ScopedDeviceFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace {

constexpr int Shards = 16;

const char* const deviceFile = "[I2CDevices]\nCount=1\nDevice0=24C02_I2C\n"
                               "[SPIDevices]\nCount=1\nDevice0=595_SPI\n"
                               "[24C02_I2C]\nCC=1010\n"
                               "WRITE=START,WRITE(CC,BADR,WR),WRITE(ADR1),WRITE(DIN1),WRITE(DIN2),ERR,STOP\n"
                               "READ=START,WRITE(CC,BADR,WR),WRITE(ADR1),STOP,START,WRITE(CC,BADR,RD),"
                               "READACK(DOUT1),READNAK(DOUT2),ERR,STOP\n"
                               "[595_SPI]\nCC=\nOUT=WRITE(DIN1),WRITE($3C)\nIN=READ(DOUT1)\n";

// Byte variables the blocks read and write; TICK's bits clock them.
void AddVariables()
{
    AddElement("TICK").MainCode = [] { GenIncf("TICK", 0, 1); };
    for (const char* name : {"V1", "V2", "V3", "V4"})
        AddElement(name);
}

template <typename T>
T* Add(int type, int y = 100)
{
    return static_cast<T*>(CreateObjectByType(type, 100, y));
}

TOUart* AddUart(uint8_t number, uint8_t checkMode, uint8_t bit9)
{
    auto* uart = Add<TOUart>(otUart);
    uart->UartNumber = number;
    uart->CheckMode = checkMode;
    uart->Bit9 = bit9;
    uart->BaudIndex = 3;
    return uart;
}

void AddUData(const TOUart& uart, uint8_t function, int tick, int act, bool text = false)
{
    auto* data = Add<TOUData>(otUData, 200 + 100 * act);
    data->Function = function;
    data->InterfaceName = uart.Name;
    data->Items = {"V1", "V2", "V3"};
    data->TextFlag = text;
    data->En->SetSignalName("TICK." + std::to_string(tick));
    data->Act->SetSignalName(PinOfDevice(act));
}

void UartPlan()
{
    const TOUart* uart = AddUart(0, ucmSum, ub9Even);
    AddUData(*uart, udTransmit, 0, 0);
}

// The device's last UART, both directions, CRC and a second stop bit.
void UartDataPlan()
{
    const uint8_t last = PicDevice.UartCount > 1 ? static_cast<uint8_t>(PicDevice.UartCount - 1) : 0;
    const TOUart* uart = AddUart(last, ucmCrc, ub9StopBit);
    AddUData(*uart, udTransmit, 0, 0, true);
    AddUData(*uart, udReceive, 1, 1);
}

void LcdPlan()
{
    auto* module = Add<TOLCDBase>(otLCDBase);
    module->Port = FirstPort();
    module->EPin = PinOfDevice(4);
    module->RSPin = PinOfDevice(5);
    module->Lines = 2;
    module->Characters = 16;
    for (uint8_t mode : {lmMultiText, lmDecimal, lmText}) {
        auto* text = Add<TOLCDText>(otLCDText, 200 + 100 * mode);
        text->DisplayName = module->Name;
        text->Mode = mode;
        text->Texts = {"Tovira", "Line 2", "", ""};
        text->Layout();
        if (text->Val->Visible)
            text->Val->SetSignalName("V1");
        text->Trigger->SetSignalName("TICK." + std::to_string(mode));
    }
}

void EepromPlan()
{
    auto* ee = Add<TOEE>(otEE);
    ee->Checksum = 1;
    ee->Items = {"V1", "V2"};
    ee->Prg->SetSignalName("TICK.1");
}

template <typename T>
T* AddBusData(int type, const std::string& base, const std::string& device, const std::string& function, int y)
{
    auto* data = Add<T>(type, y);
    data->Interface = base;
    data->Device = device;
    data->Function = function;
    data->Layout();
    data->Clock->SetSignalName("TICK." + std::to_string(y / 100));
    return data;
}

void I2cPlan()
{
    Add<TOIIBase>(otIIBase)->Name = "BUS";
    auto* writer = AddBusData<TOIIData>(otIIData, "BUS", "24C02", "WRITE", 200);
    writer->Address->Name = "5";
    writer->DataIn[0]->Name = "V1";
    writer->DataIn[1]->Name = "V2";
    auto* reader = AddBusData<TOIIData>(otIIData, "BUS", "24C02", "READ", 300);
    reader->Address->Name = "5";
    reader->DataOut[0]->Name = "V3";
    reader->DataOut[1]->Name = "V4";
}

void SpiPlan()
{
    auto* base = Add<TOSPIBase>(otSPIBase);
    base->Name = "SPI";
    base->SckPin = PinOfDevice(0);
    base->SdoPin = PinOfDevice(1);
    base->SdiPin = PinOfDevice(2);
    auto* writer = AddBusData<TOSPIData>(otSPIData, "SPI", "595", "OUT", 200);
    writer->ChipSelectPin = PinOfDevice(4);
    writer->DataIn[0]->Name = "V1";
    auto* reader = AddBusData<TOSPIData>(otSPIData, "SPI", "595", "IN", 300);
    reader->ChipSelectPin = PinOfDevice(5);
    reader->DataOut[0]->Name = "V2";
}

void SleepPlan()
{
    auto* sleep = Add<TOSleep>(otSleep);
    sleep->Input->SetSignalName("TICK.7");
}

void ShotPlan()
{
    for (uint8_t delayed : {0, 1}) {
        auto* shot = Add<TOShot>(otShot, 100 + 100 * delayed);
        shot->Delayed = delayed;
        shot->Input->SetSignalName("TICK." + std::to_string(delayed));
        shot->Output->SetSignalName(PinOfDevice(delayed));
    }
}

void BootPlan()
{
    auto* boot = Add<TOBoot>(otBoot);
    boot->ActivationPin = PinOfDevice(3);
    boot->LedPin = PinOfDevice(2);
    boot->Enter->SetSignalName("TICK.6");
}

void CopyPlan()
{
    auto* values = Add<TOUniCopy>(otUNICOPY);
    values->Mode = cmOnClock;
    values->Entries = {{"V1", "V2"}, {"%101", "V3"}, {"0", "V4"}};
    values->Layout();
    values->Clk->SetSignalName("TICK.2");
    auto* text = Add<TOUniCopy>(otUNICOPY, 200);
    text->Mode = cmAlways;
    text->CopyText = true;
    text->Entries = {{"65", "V1"}, {"66", "V2"}, {"0", "V3"}};
    text->Layout();
}

// The blocks of the timer-0 tick: a clock, a mono-flop and a delay.
void TickPlan()
{
    Add<TOTimer>(otTimer)->Output->SetSignalName(PinOfDevice(0));
    for (const bool delay : {false, true}) {
        auto* puls = Add<TOPuls>(otPuls, delay ? 300 : 200);
        puls->IsDelay = delay;
        puls->Input->SetSignalName("TICK." + std::to_string(delay ? 1 : 0));
        puls->Output->SetSignalName(PinOfDevice(delay ? 2 : 1));
    }
}

void PulseInputPlan()
{
    for (uint8_t input : {0, 3}) {
        auto* pulse = Add<TOPulsin>(otPulsin, 100 + 100 * input);
        pulse->Input = input;
        pulse->FallingEdge = input != 0;
    }
}

void PulseOutputPlan()
{
    AddElement("W16", 2).MainCode = [] { GenIncf("W16", 1, 1); };
    auto* pulse = Add<TOPulsout>(otPulsout);
    pulse->In->SetSignalName("W16");
    pulse->Cf->SetSignalName("TICK.3");
    pulse->Out->SetSignalName(PinOfDevice(3));
}

void PwmPlan()
{
    AddElement("W16", 2).MainCode = [] { GenIncf("W16", 1, 1); };
    auto* pwm = Add<TOPulsout>(otPulsout);
    pwm->SetHardwarePwm(true, 0);
    pwm->In->SetSignalName("W16");
    pwm->Cf->SetSignalName("TICK.4");
}

// Data blocks named for A/D channels read them, with 8 and with 16 bits.
void AdcPlan()
{
    for (uint32_t bytes : {1u, 2u}) {
        auto* data = Add<TOData>(otData, 100 * static_cast<int>(bytes));
        data->DataType = dtUser;
        data->ByteLength = bytes;
        data->SetName("ADC" + std::to_string(bytes - 1));
    }
}

struct TBlockPlan {
    const char* Name;
    std::function<void()> Add;
    // Small plans whose texts every 12-bit device with the pins places in
    // the first half of a page: there they build or Check refuses them.
    bool FitsTwelveBit = false;
};

const TBlockPlan blockPlans[] = {
    {"UART", UartPlan},         {"UART data", UartDataPlan}, {"LCD module + text", LcdPlan, true},
    {"EEPROM", EepromPlan},     {"I2C base + data", I2cPlan}, {"SPI base + data", SpiPlan},
    {"sleep", SleepPlan},       {"one-shot", ShotPlan},      {"boot loader", BootPlan},
    {"copy", CopyPlan, true},   {"clock + mono-flop + delay", TickPlan}, {"pulse input", PulseInputPlan},
    {"pulse output", PulseOutputPlan}, {"PWM output", PwmPlan}, {"A/D read", AdcPlan},
};

std::string ResultText(const TBuildOutcome& outcome)
{
    static const char* const names[] = {"clean", "refused", "hinted", "too-large", "fault"};
    std::string text = names[outcome.Result];
    for (int n : outcome.Messages)
        text += " " + std::to_string(n);
    return text;
}

// What is wrong on the device: every plan that neither built cleanly nor
// was refused by Check, with its messages and assembler errors.
std::string DeviceFaults(const std::string& device, std::ostream* report)
{
    std::string faults;
    for (const TBlockPlan& plan : blockPlans) {
        TSourceProject project(device);
        if (!project.Loaded())
            return "not loaded\n";
        SetDefaultConfigWords();
        CurrentPage = 0;
        AddVariables();
        plan.Add();
        const TBuildOutcome outcome = BuildOutcome();
        // One write per line: the shards append to the same file at once.
        if (report)
            *report << std::string(plan.Name) + "\t" + device + "\t" + ResultText(outcome) + "\n" << std::flush;
        if (outcome.Result == brFault)
            faults += std::string(plan.Name) + ":\n" + outcome.Faults;
        if (outcome.Result == brTooLarge && plan.FitsTwelveBit && Core12Bit)
            faults += std::string(plan.Name) + " does not fit:\n" + outcome.Faults;
    }
    return faults;
}

class PeriphSweep : public ::testing::TestWithParam<int> {};

TEST_P(PeriphSweep, EveryDeviceBuildsEachPeripheralBlockOrRefusesItAtCheck)
{
    TScopedDeviceFile file(deviceFile);
    const std::vector<std::string> devices = OfferedDevices();
    ASSERT_GT(devices.size(), 100u);
    const char* reportPath = std::getenv("TOVIRA_SWEEP_REPORT");
    std::ofstream report;
    if (reportPath)
        report.open(reportPath, std::ios::app);
    for (size_t i = static_cast<size_t>(GetParam()); i < devices.size(); i += Shards)
        EXPECT_EQ(DeviceFaults(devices[i], reportPath ? &report : nullptr), "") << devices[i];
}

INSTANTIATE_TEST_SUITE_P(Shard, PeriphSweep, ::testing::Range(0, Shards));

} // namespace
