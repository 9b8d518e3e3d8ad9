// The A/D read converts, in gpsim, every channel of every device that gpsim
// models with a converter: a plan with one data block "ADC<n>" (16 bits,
// right-justified) per channel the device offers, built as the build action
// builds it, runs from reset with an analogue voltage on each channel's pin.
// Three runs give every channel about 1.0, 2.5 and 4.0 V; the channels of a
// run differ by a few hundredths of a volt, so a routine that reads the
// wrong pin is caught too. The value read must be the voltage's share of
// VDD (5 V) within two steps of the converter. The devices are shared out
// to shards, one ctest test each.
//
// The PIC18 devices gpsim lacks run the same plan on the PIC18 core run
// from reset through one pass of the main loop; at each instruction that
// sets GO the registers are judged by the header: ADON set, ADCON0's CHS
// bits select the channel, and the channel's analog select is set (ANSELx,
// ANSn, ANCON behind ADSHR, ADCON1's PCFG).

#include "DeviceSweep.h"
#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/logic/OData.h"
#include "model/DeviceConfig.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "support/HeaderBits.h"
#include "support/PicCoreRun.h"
#include "support/PicDatFile.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace {

constexpr int Shards = 8;
constexpr int GoShards = 2;
constexpr double Vdd = 5.0;
constexpr double Levels[] = {1.0, 2.5, 4.0};
constexpr double ChannelStep = 0.03; // volts between neighbouring channels of a run
constexpr double ToleranceSteps = 2.0;

// What gpsim 0.31 does not model: these channels (or the whole converter)
// never convert there, whatever the program does. Its RA5 of the
// 16F882..887 takes no input at all, so AN4 reads 0 there (a hand-written
// read of AN4 does too, while AN3 converts). Its 16F1788 converts RA4 as
// AN3 (the pin of the 14-pin parts) and nothing as AN4 (RA5).
const std::set<std::string> NotModelledChannels = {
    "PIC16F884 AN7", "PIC16F887 AN7", "PIC16F676 AN7",  "PIC16F882 AN4",  "PIC16F883 AN4",
    "PIC16F884 AN4", "PIC16F886 AN4", "PIC16F887 AN4",  "PIC16F1788 AN3", "PIC16LF1788 AN3",
    "PIC16F1788 AN4", "PIC16LF1788 AN4",
};
const std::set<std::string> NotModelledConverters = {"PIC12F510"};

// The processors gpsim can create, as PIC.DAT names them ("PIC16F887").
std::set<std::string> GpsimDevices()
{
    std::set<std::string> devices;
    FILE* pipe = popen("printf 'processor list\\nquit\\n' | timeout 30 gpsim -i 2>&1", "r");
    if (!pipe)
        return devices;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    pclose(pipe);
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        if (word.rfind("pic", 0) != 0 || word.size() < 6)
            continue;
        for (char& c : word)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        devices.insert(word);
    }
    return devices;
}

// Every device of PIC.DAT with a converter that gpsim models.
const std::vector<std::string>& SweptDevices()
{
    static const std::vector<std::string> devices = [] {
        const std::set<std::string> gpsim = GpsimDevices();
        std::vector<std::string> swept;
        for (const std::string& name : gpsim) {
            if (NotModelledConverters.count(name))
                continue;
            TScopedPicDat picDat(GeneratedPicDatPath(), name);
            if (LoadDevice(name) == ldLoaded && PicDevice.Name == name && PicDevice.HasAdc)
                swept.push_back(name);
        }
        return swept;
    }();
    return devices;
}

struct TChannel {
    int Number = 0;
    std::string Pin; // as PIC.DAT gives it: "RA.0", "GP.4"
};

// The channels the loaded device offers, with their pins.
std::vector<TChannel> OfferedChannels()
{
    std::vector<TChannel> channels;
    for (int n = 0; n < static_cast<int>(AdcChannelCount); ++n)
        if (!PicDevice.AdcAdcon0Bits[static_cast<size_t>(n)].empty())
            channels.push_back({n, FindTaggedText("AN" + std::to_string(n))});
    return channels;
}


bool IsPinName(const std::string& pin) { return pin.size() == 4 && pin[2] == '.'; }

double VoltsOf(size_t channelIndex, size_t run, size_t channelNumber)
{
    return Levels[(channelIndex + run) % std::size(Levels)] + ChannelStep * static_cast<double>(channelNumber);
}

TOData* AddAdcBlock(int channel, int y)
{
    auto* data = static_cast<TOData*>(CreateObjectByType(otData, 100, y));
    data->DataType = dtUser;
    data->ByteLength = 2;
    data->SetName("ADC" + std::to_string(channel));
    return data;
}

// What is wrong on the device: one line per channel and run that did not
// read its voltage, or why nothing could be run.
std::string DeviceFaults(const std::string& device)
{
    TSourceProject project(device);
    if (!project.Loaded())
        return "not loaded\n";
    SetDefaultConfigWords();
    CurrentPage = 0;
    std::vector<TChannel> channels;
    std::string faults;
    for (const TChannel& c : OfferedChannels()) {
        if (NotModelledChannels.count(device + " AN" + std::to_string(c.Number)))
            continue;
        if (!IsPinName(c.Pin))
            faults += "AN" + std::to_string(c.Number) + " has no pin in PIC.DAT\n";
        else
            channels.push_back(c);
    }
    if (channels.empty())
        return faults + "no channel offered\n";
    for (size_t i = 0; i < channels.size(); ++i)
        AddAdcBlock(channels[i].Number, 100 + 60 * static_cast<int>(i));
    const double fullScale = std::pow(2.0, PicDevice.AdcResolution) - 1.0;
    TTempDir dir;
    TPicSim sim;
    TAssembly assembly;
    if (!BuildPlanProgram(project.Sink, dir.File("adc.asm"), sim, assembly))
        return faults + "no program\n";
    for (size_t run = 0; run < std::size(Levels); ++run) {
        TSimRequest request;
        request.Processor = GpsimProcessor(device);
        request.MaxCycles = 100000;
        // gpsim lacks RAM some devices have (the 16F1825 above bank 5): the
        // RAM clearing must run on; a wrong value read shows any other fault.
        request.BreakOnInvalidAccess = false;
        for (const TChannel& c : channels) {
            const std::string variable = "ADC" + std::to_string(c.Number);
            request.ReadRam.push_back(static_cast<uint32_t>(assembly.Symbols.at(variable)));
            request.ReadRam.push_back(static_cast<uint32_t>(assembly.Symbols.at(variable + "_1")));
        }
        for (size_t i = 0; i < channels.size(); ++i)
            request.Analog.push_back({GpsimPinOf(channels[i].Pin), VoltsOf(i, run, static_cast<size_t>(channels[i].Number))});
        const TSimResult result = sim.Run(request);
        if (!result.Ran || result.Log.find("syntax error") != std::string::npos)
            return faults + "gpsim did not run or took no pin\n";
        for (size_t i = 0; i < channels.size(); ++i) {
            const double volts = VoltsOf(i, run, static_cast<size_t>(channels[i].Number));
            const double expected = volts / Vdd * fullScale;
            const double read = result.Ram.at(request.ReadRam[2 * i]) + 256.0 * result.Ram.at(request.ReadRam[2 * i + 1]);
            if (std::abs(read - expected) > ToleranceSteps) {
                std::ostringstream line;
                line << "AN" << channels[i].Number << " (" << channels[i].Pin << ") at " << std::fixed
                     << std::setprecision(2) << volts << " V read " << read << ", expected " << std::setprecision(0)
                     << expected << "\n";
                faults += line.str();
            }
        }
    }
    return faults;
}

// The PIC18 devices of PIC.DAT with a converter that gpsim lacks.
const std::vector<std::string>& Pic18DevicesGpsimLacks()
{
    static const std::vector<std::string> devices = [] {
        const std::set<std::string> gpsim = GpsimDevices();
        std::vector<std::string> found;
        for (const std::string& name : OfferedDevices()) {
            if (gpsim.contains(name))
                continue;
            TScopedPicDat picDat(GeneratedPicDatPath(), name);
            if (LoadDevice(name) == ldLoaded && PicDevice.CoreFamily == cfPic18 && PicDevice.HasAdc)
                found.push_back(name);
        }
        return found;
    }();
    return devices;
}

// Devices whose reads are wrong today, with the reason: delete a row once
// a branch mends it, the sweep then must pass there.
const std::map<std::string, std::string> expectedReadFaults = {};

// The loaded device's ADCON0 bit of this name, when the header has one.
std::optional<uint8_t> Adcon0Bit(const std::string& name)
{
    const auto& bits = HeaderBitNames("ADCON0");
    const auto it = bits.find(name);
    if (it == bits.end())
        return std::nullopt;
    return static_cast<uint8_t>(1u << it->second);
}

// What is wrong with one channel's conversion start, judged by the header;
// empty when it is right. Sets judgedChannel when ADCON0 names CHS bits.
std::string ConversionFaults(int channel, const TConversion& conversion, bool& judgedChannel)
{
    const std::string name = "AN" + std::to_string(channel) + ": ";
    if (!conversion.Adcon0)
        return name + "ADCON0 not known at GO\n";
    std::string faults;
    if (!(*conversion.Adcon0 & Adcon0Bit("ADON").value_or(0)))
        faults += name + "ADON clear at GO\n";
    judgedChannel = Adcon0Bit("CHS0").has_value();
    int selected = 0;
    for (int bit = 0; bit < 6; ++bit)
        if (const auto chs = Adcon0Bit("CHS" + std::to_string(bit)); chs && (*conversion.Adcon0 & *chs))
            selected |= 1 << bit;
    if (judgedChannel && selected != channel)
        faults += name + "CHS selects AN" + std::to_string(selected) + "\n";
    const auto& analog = conversion.AnalogChannels;
    if (std::find(analog.begin(), analog.end(), channel) == analog.end())
        faults += name + "its analog select is not set at GO\n";
    return faults;
}

// What is wrong on the loaded device: a plan reading every offered channel
// runs from reset through one pass of the main loop on the core run, which
// records each conversion start.
std::string ReadsAtGoFaults(TSourceProject& project, int& channelCount, bool& judgedChannel)
{
    SetDefaultConfigWords();
    CurrentPage = 0;
    std::vector<int> channels;
    for (const TChannel& c : OfferedChannels())
        if (IsPinName(c.Pin)) {
            AddAdcBlock(c.Number, 100 + 60 * static_cast<int>(channels.size()));
            channels.push_back(c.Number);
        }
    channelCount = static_cast<int>(channels.size());
    if (channels.empty())
        return "no channel offered\n";
    TTempDir dir;
    TPicSim sim;
    TAssembly assembly;
    if (!BuildPlanProgram(project.Sink, dir.File("adc.asm"), sim, assembly))
        return "no program\n";
    TCoreRunRequest request;
    request.RecordConversions = true;
    request.StopAddress = static_cast<uint32_t>(assembly.Symbols.at("MAIN"));
    request.StopPasses = 2;
    request.MaxCycles = 2000000;
    const TCoreRun run = RunCore(assembly, request);
    if (!run.Fault.empty() || !run.ReachedStop)
        return (run.Fault.empty() ? "the main loop's second pass not reached" : run.Fault) + "\n";
    if (run.Conversions.size() != channels.size())
        return std::to_string(run.Conversions.size()) + " conversions for " + std::to_string(channels.size()) +
               " channels\n";
    std::string faults;
    for (size_t k = 0; k < channels.size(); ++k)
        faults += ConversionFaults(channels[k], run.Conversions[k], judgedChannel);
    return faults;
}

// A data block for a channel the package does not bring out is refused at
// Check, before any source is written: 75 with the block's name, or 38 on
// a device without a converter.
TEST(AdcSweep, ChannelThePackageLacksIsRefusedAtCheck)
{
    const struct {
        const char* Device;
        int Channel;
        int Message;
    } rows[] = {
        {"PIC16F873", 7, 75}, {"PIC16F876", 5, 75}, {"PIC18F2520", 7, 75}, {"PIC16C712", 4, 75},
        {"PIC16F716", 6, 75}, {"PIC10F220", 2, 75}, {"PIC10F320", 3, 75},  {"PIC16F84A", 0, 38},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.Device) + " ADC" + std::to_string(row.Channel));
        TSourceProject project(row.Device);
        ASSERT_TRUE(project.Loaded());
        SetDefaultConfigWords();
        CurrentPage = 0;
        AddAdcBlock(row.Channel, 100);
        const TBuildOutcome outcome = BuildOutcome();
        EXPECT_EQ(outcome.Result, brRefused) << outcome.Faults;
        EXPECT_EQ(outcome.Messages, std::vector<int>{row.Message}) << outcome.Faults;
        if (row.Message == 75) {
            EXPECT_NE(outcome.Faults.find("ADC" + std::to_string(row.Channel)), std::string::npos) << outcome.Faults;
        }
    }
}

TEST(AdcSweep, GpsimModelsConvertersOfEveryFamily)
{
    const std::vector<std::string>& devices = SweptDevices();
    EXPECT_GT(devices.size(), 80u);
    for (const char* device : {"PIC10F220", "PIC10F320", "PIC12F1822", "PIC16C71", "PIC16F716", "PIC16F887", "PIC18F4520"})
        EXPECT_NE(std::find(devices.begin(), devices.end(), device), devices.end()) << device;
}

class AdcSweep : public ::testing::TestWithParam<int> {};

TEST_P(AdcSweep, EveryChannelReadsTheVoltageOnItsPin)
{
    const std::vector<std::string>& devices = SweptDevices();
    for (size_t i = static_cast<size_t>(GetParam()); i < devices.size(); i += Shards)
        EXPECT_EQ(DeviceFaults(devices[i]), "") << devices[i];
}

INSTANTIATE_TEST_SUITE_P(Shard, AdcSweep, ::testing::Range(0, Shards));

class AdcReadAtGo : public ::testing::TestWithParam<int> {};

// Each shard prints one line per device: "ADCGO <device> <channels>", and
// "unjudged CHS" where ADCON0 names no CHS bits (the channel select lies elsewhere).
TEST_P(AdcReadAtGo, Pic18DevicesGpsimLacksSetUpEveryChannelAtGo)
{
    const std::vector<std::string>& devices = Pic18DevicesGpsimLacks();
    for (size_t i = static_cast<size_t>(GetParam()); i < devices.size(); i += GoShards) {
        TSourceProject project(devices[i]);
        ASSERT_TRUE(project.Loaded()) << devices[i];
        int channels = 0;
        bool judgedChannel = true;
        const std::string faults = ReadsAtGoFaults(project, channels, judgedChannel);
        std::printf("ADCGO %s %d%s\n", devices[i].c_str(), channels, judgedChannel ? "" : " unjudged CHS");
        if (const auto expected = expectedReadFaults.find(devices[i]); expected != expectedReadFaults.end())
            EXPECT_NE(faults, "") << devices[i] << " reads right now (" << expected->second << "): delete its row";
        else
            EXPECT_EQ(faults, "") << devices[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Shard, AdcReadAtGo, ::testing::Range(0, GoShards));

} // namespace
