// Settings chosen in the processor dialog reach the generated source: its
// configuration lines carry the chosen bits, gpasm takes it without an error,
// and an internal-oscillator choice sets the clock and the oscillator register.

#include "app/dialogs/ProcessorDialog.h"

#include "codegen/CompileDriver.h"
#include "codegen/GEN.h"
#include "model/DeviceConfig.h"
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
            // Item 3 differs from the frequency every device resets to.
            QAbstractButton* item = dialog.InternalOsc()->button(3);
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
