// Settings chosen in the processor dialog reach the generated source: its
// configuration lines carry the chosen bits, gpasm takes it without an error,
// and an internal-oscillator choice sets the clock and the oscillator register.

#include "app/dialogs/ProcessorDialog.h"

#include "blocks/logic/OPulsout.h"
#include "blocks/periph/OUart.h"
#include "codegen/CompileDriver.h"
#include "codegen/GEN.h"
#include "model/DeviceConfig.h"
#include "model/DeviceLacks.h"
#include "model/MessageCatalogue.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "support/FileText.h"
#include "support/PicDatFile.h"
#include "support/PicSim.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>

namespace {

struct TBuildRow {
    const char* Device;
    bool Simulate; // gpsim knows the device and its oscillator register
};

const TBuildRow buildRows[] = {
    {"PIC12F509", false}, {"PIC16F887", true}, {"PIC16F1825", true}, {"PIC18F4520", true}, {"PIC18F45K22", false},
};

// Configuration word number -> value, from the source's __CONFIG lines.
std::map<int, uint16_t> ConfigLines(const std::string& source)
{
    std::map<int, uint16_t> words;
    const std::regex line(R"(__CONFIG\s+(?:_CONFIG(\d+)([LH]?),)?H'([0-9A-F]+)')");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), line); it != std::sregex_iterator(); ++it) {
        const int n = (*it)[1].matched ? std::stoi((*it)[1]) : 1;
        const std::string half = (*it)[2];
        const int word = half.empty() ? n : 2 * n - (half == "L" ? 1 : 0);
        words[word] = static_cast<uint16_t>(std::stoul((*it)[3], nullptr, 16));
    }
    return words;
}

const TDeviceOption& Option(int group, int index)
{
    int i = 0;
    for (const TDeviceOption& option : DeviceOptions)
        if (option.Group == group && option.Key.starts_with("CF") && i++ == index)
            return option;
    throw std::out_of_range("no such option");
}

class ProcessorSettingsBuild : public ::testing::TestWithParam<TBuildRow> {};

} // namespace

TEST_P(ProcessorSettingsBuild, ChosenOptionsReachTheSourceAndAssemble)
{
    const TBuildRow& row = GetParam();
    TTempDir dir;
    TScopedPicDat picDat(GeneratedPicDatPath(), row.Device);
    TRecordingSink sink;
    ObjList.Clear();
    LoadProjectDevice();
    SetDefaultConfigWords();

    // Every list moves off its default; the oscillator takes the internal one.
    std::vector<std::pair<int, int>> chosen; // group, index
    std::string oscItem;
    {
        TDlgPIC dialog;
        for (QComboBox* list : dialog.ConfigLists()) {
            const int group = list->property("tag").toInt() & 0xFFFF;
            int index = list->currentIndex() == 0 ? list->count() - 1 : 0;
            for (int i = 0; i < list->count(); ++i)
                if (Option(group, i).Tag == "IOSC")
                    index = i;
            list->setCurrentIndex(index);
            chosen.emplace_back(group, index);
        }
        if (!dialog.InternalOsc()->buttons().isEmpty()) {
            // The fourth item differs from the frequency every device resets to.
            QAbstractButton* item = dialog.InternalOsc()->buttons().at(3);
            item->click();
            oscItem = item->text().toStdString();
        }
        dialog.accept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    LoadProjectDevice();
    ProjectUnchanged = 1;

    AsmFileName = dir.File("plan.asm");
    CreateSource();
    for (const auto& m : sink.Messages)
        ADD_FAILURE() << m.Heading << ": " << m.Text;
    const std::string source = FileText(AsmFileName);
    const std::map<int, uint16_t> lines = ConfigLines(source);
    ASSERT_FALSE(lines.empty()) << source;
    for (const auto& [group, index] : chosen) {
        const TDeviceOption& option = Option(group, index);
        const int word = ConfigWordOfKey(option.Key);
        ASSERT_TRUE(lines.count(word)) << option.Key;
        EXPECT_EQ(lines.at(word) & option.Mask, option.Value & option.Mask) << option.GroupTitle << ": " << option.OptionText;
        EXPECT_EQ(lines.at(word), GetConfigWord(word));
    }

    TPicSim sim;
    const TAssembly assembly = sim.Assemble(source);
    EXPECT_TRUE(assembly.Ok) << assembly.Errors;
    EXPECT_EQ(assembly.Errors, "");

    if (oscItem.empty())
        return;
    const uint64_t hz = *InternalOscFrequency(oscItem);
    EXPECT_EQ(ProjectSettings.OscFrequency, hz);
    ASSERT_EQ(ProjectInfo.InternalOsc, 1);
    const uint32_t ircf = ProjectInfo.InternalOscValue * ProjectInfo.InternalOscMultiplier;
    EXPECT_NE(source.find("OSCCON"), std::string::npos);
    if (!row.Simulate)
        return;
    int address = 0, bank = 0;
    ASSERT_TRUE(FindRegister("OSCCON", address, bank));
    TSimRequest request;
    request.Processor = GpsimProcessor(row.Device);
    request.MaxCycles = 40000;
    request.ReadRam = {static_cast<uint32_t>(address)};
    request.BreakOnInvalidAccess = std::string(row.Device) != "PIC16F1825";
    const TSimResult result = sim.Run(request);
    ASSERT_TRUE(result.Ran) << result.Log;
    const uint32_t mask = ~ProjectInfo.InternalOscMask & 0xFF;
    EXPECT_EQ(result.Ram.at(static_cast<uint32_t>(address)) & mask, ircf & mask) << oscItem;
}

INSTANTIATE_TEST_SUITE_P(Cores, ProcessorSettingsBuild, ::testing::ValuesIn(buildRows),
                         [](const auto& info) { return std::string(info.param.Device); });

namespace {

// The words a new project for the device starts with.
std::array<uint16_t, 14> NewProjectWords(const std::string& device)
{
    const std::string current = ProjectSettings.DeviceName;
    ProjectSettings.DeviceName = device;
    LoadProjectDevice();
    SetDefaultConfigWords();
    const std::array<uint16_t, 14> words = ProjectSettings.ConfigWords;
    ProjectSettings.DeviceName = current;
    LoadProjectDevice();
    return words;
}

// Opens the dialog, picks each device of a chain in turn, and OKs it.
void ChooseInDialog(const std::vector<std::string>& chain)
{
    TDlgPIC dialog;
    for (const std::string& device : chain) {
        dialog.Device()->setCurrentText(QString::fromStdString(device));
        ASSERT_EQ(PicDevice.Name, device);
        for (const QComboBox* list : dialog.ConfigLists())
            EXPECT_GE(list->currentIndex(), 0) << device << ": every list shows the word's option";
    }
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    LoadProjectDevice();
    ProjectUnchanged = 1;
}

struct TChangeRow {
    const char* Start;
    std::vector<std::vector<std::string>> Sessions; // one dialog each, closed with OK
};

} // namespace

// A device change gives the new device the words of a new project for it,
// so its oscillator list shows an option and the source assembles: no word
// of the old device survives (on the PIC18 that kept XINST switched on).
TEST(ProcessorDeviceChange, EveryWordIsThatOfANewProjectForTheNewDevice)
{
    const TChangeRow rows[] = {
        {"PIC16F887", {{"PIC18F4520"}}},
        {"PIC18F4520", {{"PIC16F887"}, {"PIC18F4520"}}},
        {"PIC16F887", {{"PIC18F45K22", "PIC16F1825", "PIC18F4520"}}},
        {"PIC16F887", {{"PIC12F509"}}},
        {"PIC18F4520", {{"PIC12F509"}}},
        {"PIC12F509", {{"PIC16F1825"}}},
        {"PIC16F887", {{"PIC18F46K80"}}}, // XINST on when erased
    };
    for (const TChangeRow& row : rows) {
        TTempDir dir;
        TScopedPicDat picDat(GeneratedPicDatPath(), row.Start);
        TRecordingSink sink;
        ObjList.Clear();
        LoadProjectDevice();
        SetDefaultConfigWords();
        const std::string last = row.Sessions.back().back();
        const std::array<uint16_t, 14> expected = NewProjectWords(last);
        for (const auto& chain : row.Sessions)
            ChooseInDialog(chain);
        const std::string trace = std::string(row.Start) + " -> " + last;
        EXPECT_EQ(ProjectSettings.ConfigWords, expected) << trace;
        for (const TDeviceOption& option : DeviceOptions) {
            if (option.RegisterName == "XINST" && option.Key.starts_with("CF")) {
                EXPECT_EQ(GetConfigWord(ConfigWordOfKey(option.Key)) & option.Mask, 0) << trace << ": XINST off";
            }
        }

        AsmFileName = dir.File("plan.asm");
        CreateSource();
        EXPECT_TRUE(sink.Messages.empty()) << trace << ": " << (sink.Messages.empty() ? "" : sink.Messages[0].Text);
        const std::string source = FileText(AsmFileName);
        for (const auto& [word, value] : ConfigLines(source))
            EXPECT_EQ(value, expected[static_cast<size_t>(word - 1)]) << trace << " word " << word;
        // Words as the chips' data sheets give them: 18F4520 _CONFIG1H,
        // _CONFIG3H, _CONFIG4L with XINST (CONFIG4L bit 6) off; 18F46K80
        // _CONFIG1L with XINST (bit 6) off though erased on, and _CONFIG4L
        // with the background debugger off (bit 7 set, as erased).
        const std::map<std::string, std::map<int, uint16_t>> golden = {
            {"PIC18F4520", {{2, 0x07}, {6, 0x83}, {7, 0x85}}},
            {"PIC18F46K80", {{1, 0x1D}, {7, 0x91}}},
        };
        if (const auto it = golden.find(last); it != golden.end()) {
            const std::map<int, uint16_t> lines = ConfigLines(source);
            for (const auto& [word, value] : it->second)
                EXPECT_EQ(lines.at(word), value) << trace << " word " << word;
        }
        const TAssembly assembly = TPicSim().Assemble(source);
        EXPECT_TRUE(assembly.Ok) << trace << assembly.Errors;
    }
}

// Back on the device the dialog began with, the project's own words return.
TEST(ProcessorDeviceChange, ReturningToTheStartDeviceGivesBackTheProjectsWords)
{
    TScopedPicDat picDat(GeneratedPicDatPath(), "PIC18F4520");
    TRecordingSink sink;
    LoadProjectDevice();
    SetDefaultConfigWords();
    ProjectSettings.ConfigWords[1] = 0x02; // another oscillator, still one of the list
    const std::array<uint16_t, 14> own = ProjectSettings.ConfigWords;
    TDlgPIC dialog;
    dialog.Device()->setCurrentText("PIC16F887");
    EXPECT_NE(ProjectSettings.ConfigWords, own);
    dialog.Device()->setCurrentText("PIC18F4520");
    EXPECT_EQ(ProjectSettings.ConfigWords, own);
    dialog.accept();
    EXPECT_EQ(ProjectSettings.ConfigWords, own);
    ProjectUnchanged = 1;
}

// A block keeps its settings through a device change; where the new device
// cannot serve them (a second UART, a free-running timer 0, a PWM pin) the
// build names the block and what is missing before any source is written.
TEST(ProcessorDeviceChange, WhatTheNewDeviceLacksIsNamedAndNoSourceIsWritten)
{
    struct TRow {
        const char* From;
        const char* To;
        std::function<TOBauteil*()> Place;
        std::string Missing;
        int Message;
    };
    const auto pulseOutput = [](bool pwm) {
        auto* pulse = static_cast<TOPulsout*>(CreateObjectByType(otPulsout, 100, 100));
        pulse->SetHardwarePwm(pwm, 0);
        pulse->In->SetSignalName("1000");
        pulse->Cf->SetSignalName("RA.0");
        if (!pwm)
            pulse->Out->SetSignalName("RA.1");
        return pulse;
    };
    const TRow rows[] = {
        {"PIC18F45K22", "PIC16F887",
         [] {
             auto* uart = static_cast<TOUart*>(CreateObjectByType(otUart, 100, 100));
             uart->UartNumber = 1;
             return uart;
         },
         "UART2", DeviceLacksMessage},
        {"PIC16F887", "PIC16LF18313", [&] { return pulseOutput(false); }, "TMR0", DeviceLacksMessage},
        {"PIC16F887", "PIC16F1705", [&] { return pulseOutput(true); }, "CCP1", PinsUnknownMessage},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::string(row.From) + " to " + row.To);
        TTempDir dir;
        TScopedPicDat picDat(GeneratedPicDatPath(), row.From);
        TRecordingSink sink;
        ObjList.Clear();
        LoadProjectDevice();
        SetDefaultConfigWords();
        CurrentPage = 0;
        const TOBauteil* block = row.Place();
        ChooseInDialog({row.To});
        AsmFileName = dir.File("plan.asm");
        CreateSource();
        ASSERT_EQ(sink.Messages.size(), 1u);
        EXPECT_EQ(sink.Messages[0].Text, block->Name + ": " + row.Missing + " " + MessageText(row.Message));
        EXPECT_FALSE(std::filesystem::exists(AsmFileName));
        ObjList.Clear();
    }
}

// From one device to each offered device: the dialog's words equal a new
// project's for it, and none of them switches the extended instruction set on.
TEST(ProcessorDeviceChange, EveryOfferedDeviceGetsTheWordsOfANewProject)
{
    TScopedPicDat picDat(GeneratedPicDatPath(), "PIC16F887");
    TRecordingSink sink;
    std::vector<std::string> names;
    std::string text;
    FillDeviceList(names, text);
    ASSERT_GT(names.size(), 100u);
    for (const std::string& name : names) {
        ProjectSettings.DeviceName = "PIC16F887";
        LoadProjectDevice();
        SetDefaultConfigWords();
        const std::array<uint16_t, 14> expected = NewProjectWords(name);
        TDlgPIC dialog;
        dialog.Device()->setCurrentText(QString::fromStdString(name));
        dialog.accept();
        EXPECT_EQ(ProjectSettings.ConfigWords, expected) << name;
        for (const TDeviceOption& option : DeviceOptions) {
            if (option.RegisterName == "XINST" && option.Key.starts_with("CF")) {
                EXPECT_EQ(GetConfigWord(ConfigWordOfKey(option.Key)) & option.Mask, 0) << name << ": XINST off";
            }
        }
    }
    ProjectUnchanged = 1;
}
