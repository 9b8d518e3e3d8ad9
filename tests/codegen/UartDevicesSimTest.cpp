// A UART frame leaves every device that gpsim models with a UART, on the TX
// pin the device data names: a UART data block sends two bytes at 9600 baud
// and gpsim's usart module on that pin receives them. The devices are those
// of the generated PIC.DAT with a UART whose pins are known (pin-select
// devices are refused by Check) that gpsim's processor list holds, shared
// out to shards.

#include "DeviceSweep.h"
#include "PlanCompile.h"
#include "SourceProject.h"

#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>

namespace {

constexpr int Shards = 6;
constexpr uint32_t Fosc = 4000000;
const std::vector<uint8_t> frame = {0x55, 0xA3};

// Devices whose UART gpsim models on another pin than the chip has: gpsim
// 0.31's p16f1788 sends on RC4; the chip's TX is RC6.
const std::set<std::string> uartElsewhereInGpsim = {"PIC16F1788", "PIC16LF1788"};

// "pic16f628a" of gpsim's processor list, as PIC.DAT names it: "PIC16F628A".
std::set<std::string> GpsimDevices()
{
    std::string list;
    if (FILE* pipe = popen("printf 'processor list\\nquit\\n' | timeout 30 gpsim -i 2>&1", "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            list.append(buffer, n);
        pclose(pipe);
    }
    std::set<std::string> devices;
    std::istringstream words(list);
    for (std::string word; words >> word;)
        if (word.starts_with("pic1")) {
            for (char& c : word)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            devices.insert(word);
        }
    return devices;
}

struct TUartDevice {
    std::string Name;
    std::string TxPin; // gpsim pin name
};


const std::vector<TUartDevice>& GpsimUartDevices()
{
    static const std::vector<TUartDevice> devices = [] {
        std::vector<TUartDevice> found;
        const std::set<std::string> gpsim = GpsimDevices();
        TScopedPicDat picDat(GeneratedPicDatPath(), "PIC16F887");
        for (const std::string& name : OfferedDevices()) {
            if (!gpsim.count(name) || uartElsewhereInGpsim.count(name) || LoadDevice(name) != ldLoaded)
                continue;
            if (PicDevice.UartCount > 0 && !PicDevice.Uart[0].TxPin.empty())
                found.push_back({name, GpsimPinOf(PicDevice.Uart[0].TxPin)});
        }
        std::printf("%zu devices of gpsim with a UART\n", found.size());
        return found;
    }();
    return devices;
}

// What went wrong on the device, empty when the frame arrived.
std::string FrameFault(const TUartDevice& device)
{
    TSourceProject project(device.Name);
    if (!project.Loaded())
        return "not loaded";
    ProjectSettings.OscFrequency = Fosc;
    AddUartSendingPlan(frame, 2); // 9600 baud
    TTempDir dir;
    TPicSim sim;
    TAssembly assembly;
    if (!BuildPlanProgram(project.Sink, dir.File("uart.asm"), sim, assembly))
        return "no program";
    const std::string p = GpsimProcessor(device.Name);
    std::ostringstream script;
    // Some of gpsim's models lack RAM the chips have (the 16F886's banks 2
    // and 3): the RAM clearing must not stop the run.
    script << p << ".frequency = " << Fosc << "\n"
           << p << ".BreakOnInvalidRegisterRead = false\n" << p << ".BreakOnInvalidRegisterWrite = false\n"
           << "module library libgpsim_modules\nmodule load usart U1\n"
           << "U1.rxbaud = 9600\nU1.txbaud = 9600\nU1.console = true\nU1.hex = true\n"
           << "node n_tx\nattach n_tx U1.RXPIN " << device.TxPin << "\n"
           << "break c 60000\nrun\n";
    const std::string log = RunGpsim(assembly.CodFile, script.str());
    const std::vector<uint8_t> received = UsartConsoleBytes(log);
    if (received.size() < frame.size() || !std::equal(frame.begin(), frame.end(), received.begin())) {
        std::ostringstream fault;
        fault << "on " << device.TxPin << " received";
        for (uint8_t b : received)
            fault << " " << std::hex << int(b);
        return fault.str();
    }
    return "";
}

class UartDevices : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(UartDevices, EveryGpsimDeviceWithAUartSendsAFrameOnItsTxPin)
{
    const std::vector<TUartDevice>& devices = GpsimUartDevices();
    ASSERT_GT(devices.size(), 50u);
    for (size_t i = static_cast<size_t>(GetParam()); i < devices.size(); i += Shards)
        EXPECT_EQ(FrameFault(devices[i]), "") << devices[i].Name;
}

INSTANTIATE_TEST_SUITE_P(Shard, UartDevices, ::testing::Range(0, Shards));

// The 16F87 has the 16F88's pins, not the 16F628A's: TX on RB5.
TEST(UartPins, The16F87SendsOnRB5)
{
    const std::vector<TUartDevice>& devices = GpsimUartDevices();
    const auto it = std::find_if(devices.begin(), devices.end(), [](const auto& d) { return d.Name == "PIC16F87"; });
    ASSERT_NE(it, devices.end());
    EXPECT_EQ(it->TxPin, "portb5");
    EXPECT_EQ(FrameFault(*it), "");
}
