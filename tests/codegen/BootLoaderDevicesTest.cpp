// The boot loader on every device of the generated PIC.DAT: where the block
// is offered the loader assembles clean, with the device's own names for its
// self-write registers (EECON1 or PMCON1 ...); elsewhere the build refuses
// the block and says why. And the loader starts at one address per
// device, whatever the block's and the project's settings: a loader already
// in a chip must match every program downloaded later. The flash sizes come
// from the data sheets: where they are not known, or the device cannot write
// its own program memory, the block is refused with a message that says so.

#include "ListingJumps.h"
#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/periph/OBoot.h"
#include "blocks/periph/OBootCode.h"
#include "model/DeviceLacks.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/Requirements.h"
#include "support/FlashModel.h"
#include "support/PicDatFile.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace {

constexpr int FlashSizesUnknown = 620;


std::vector<std::string> DevicesOfCore(uint16_t core)
{
    std::vector<std::string> names;
    {
        TScopedPicDat picDat(GeneratedPicDatPath(), "PIC16F887");
        std::string text;
        FillDeviceList(names, text);
    }
    std::vector<std::string> ofCore;
    for (const std::string& name : names) {
        TSourceProject project(name);
        if (project.Loaded() && PicDevice.CoreFamily == core)
            ofCore.push_back(name);
    }
    return ofCore;
}

// A pin the device has: the UART's receive pin, which every device with a
// loader has, else the lowest pin of its lowest port.
std::string PinOfDevice()
{
    if (!PicDevice.Uart[0].RxPin.empty())
        return PicDevice.Uart[0].RxPin;
    const std::string ports = "ABCDEFGHJ";
    for (size_t port = 0; port < PortFlagCount; ++port)
        for (int bit = 0; bit < 8; ++bit)
            if (PicDevice.PortPins[port] & 1u << bit)
                return (PicDevice.GpioPorts ? std::string("GP") : std::string("R") + ports[port]) + "." + std::to_string(bit);
    return "RA.0";
}

// A new block as the palette places it, on the pins it takes on the device.
TOBoot* AddNewBoot()
{
    CurrentPage = 0;
    return static_cast<TOBoot*>(CreateObjectByType(otBoot, 100, 100));
}

// The block with its activation, LED and ENTER pin on a pin of the device.
TOBoot* AddBootOnReceivePin()
{
    TOBoot* boot = AddNewBoot();
    const std::string pin = PinOfDevice();
    boot->ActivationPin = boot->LedPin = pin;
    boot->Enter->SetSignalName(pin);
    return boot;
}

struct TBuiltLoader {
    std::string Faults; // messages of the build and the assembler's errors
    std::string Source;
    TAssembly Assembly;
};

TBuiltLoader BuildLoader(const TSourceProject& project)
{
    TidyProject();
    TTempDir dir;
    TBuiltLoader built;
    built.Source = CompilePlanSource(dir.File("boot.asm"));
    for (const auto& m : project.Sink.Messages)
        built.Faults += m.Text + "\n";
    if (built.Source.empty())
        return built;
    built.Assembly = TPicSim().Assemble(built.Source);
    if (!built.Assembly.Ok)
        built.Faults += built.Assembly.Errors;
    return built;
}

class BootLoaderEveryDevice : public ::testing::TestWithParam<uint16_t> {};

} // namespace

// Offered: assembles without a message, starts where the area the device
// keeps begins and its start codes end inside program memory. Refused: the
// refusal's message with the device's name and no loader in the source.
TEST_P(BootLoaderEveryDevice, AssemblesCleanWhereOfferedAndIsRefusedElsewhere)
{
    const std::vector<std::string> devices = DevicesOfCore(GetParam());
    ASSERT_FALSE(devices.empty());
    int offered = 0;
    for (const std::string& device : devices) {
        TSourceProject project(device);
        const int refusal = BootLoaderRefusal();
        AddNewBoot();
        const TBuiltLoader built = BuildLoader(project);
        const TFlashSizes sizes = FlashSizesOf(device, Core16Bit, Core14Bit);
        if (refusal) {
            EXPECT_TRUE(project.Shown(refusal)) << device;
            // A loader core with a UART: the missing data-sheet sizes are named.
            const bool loaderCore = !Core12Bit && !PicDevice.Uart[0].TxPin.empty();
            EXPECT_EQ(refusal == FlashSizesUnknown, loaderCore && !sizes.Known) << device << " refused with " << refusal;
            EXPECT_FALSE(project.Shown(DeviceLacksMessage)) << device;
            EXPECT_FALSE(built.Assembly.Symbols.contains("BLStart")) << device;
            continue;
        }
        ++offered;
        EXPECT_TRUE(sizes.Known && sizes.SelfWrite) << device;
        EXPECT_EQ(PicDevice.FlashEraseBlock, sizes.Erase) << device;
        EXPECT_EQ(PicDevice.FlashWriteBlock, sizes.Write) << device;
        EXPECT_EQ(built.Faults, "") << device;
        if (!built.Assembly.Ok)
            continue;
        const int64_t size = PicDevice.ProgramSize;
        EXPECT_EQ(built.Assembly.Symbols.at("BLStart"), size - static_cast<int64_t>(BootLoaderArea())) << device;
        const int64_t startCode = Core16Bit ? 8 : 4;
        EXPECT_LE(built.Assembly.Symbols.at("BLBootStartCode") + startCode, size) << device;
    }
    EXPECT_GT(offered, 0);
    std::printf("loader offered on %d of %zu devices\n", offered, devices.size());
}

INSTANTIATE_TEST_SUITE_P(Cores, BootLoaderEveryDevice, ::testing::Values(cfMidRange, cfEnhanced, cfPic18),
                         [](const auto& info) {
                             return std::string(info.param == cfMidRange ? "MidRange"
                                                : info.param == cfEnhanced ? "Enhanced"
                                                                            : "Pic18");
                         });

// The enhanced devices without data EEPROM name their self-write registers
// PMCON1, PMCON2, PMADRL ...; the loader writes those names and no EEPROM
// writer, and rows of 16 words where the device has them.
TEST(BootLoaderDevices, PmconDevicesGetTheirOwnRegisterNamesAndRowSize)
{
    struct TRow {
        const char* Device;
        uint16_t RowWords;
    };
    for (const TRow& row : {TRow{"PIC16F1454", 32}, TRow{"PIC16F1509", 32}, TRow{"PIC12F1572", 16}}) {
        TSourceProject project(row.Device);
        ASSERT_TRUE(project.Loaded()) << row.Device;
        ASSERT_TRUE(BootLoaderAvailable()) << row.Device;
        EXPECT_EQ(PicDevice.FlashEraseBlock, row.RowWords) << row.Device;
        AddBootOnReceivePin();
        const TBuiltLoader built = BuildLoader(project);
        EXPECT_EQ(built.Faults, "") << row.Device;
        auto has = [&](const std::string& line) { return built.Source.find("\n" + line + "\r\n") != std::string::npos; };
        EXPECT_TRUE(has("    BSF PMCON1,WREN")) << row.Device;
        EXPECT_TRUE(has("    MOVWF PMCON2")) << row.Device;
        EXPECT_TRUE(has("; #define UseEEPROM")) << row.Device;
        char words[64];
        std::snprintf(words, sizeof words, "FlashWords EQU 0x%02X ; erase size in words", row.RowWords);
        EXPECT_TRUE(has(words)) << row.Device;
    }
}

namespace {

struct TSettings {
    bool IgnoreEeprom;
    bool LedUsed;
    bool ActivationHigh;
    bool InternalOsc;
    uint8_t BaudIndex;
};

// Every combination of the settings that change the loader's code.
std::vector<TSettings> SettingsCombinations()
{
    std::vector<TSettings> all;
    for (int k = 0; k < 16; ++k)
        all.push_back({(k & 1) != 0, (k & 2) != 0, (k & 4) != 0, (k & 8) != 0, static_cast<uint8_t>(k % 7)});
    return all;
}

} // namespace

TEST(BootLoaderDevices, StartAddressDependsOnTheDeviceAloneWhateverTheSettings)
{
    struct TRow {
        const char* Device;
        int64_t Start; // BLStart: program memory minus the area kept for the loader
    };
    const TRow rows[] = {
        {"PIC16F887", 0x1E58},  // 416 + 8 words
        {"PIC16F88", 0x0E40},   // 416 + 32 words (32-word rows)
        {"PIC16F1825", 0x1E40}, // 416 + 32 words
        {"PIC12F1572", 0x0650}, // 416 + 16 words
        {"PIC18F4520", 0x7C80}, // 832 + 64 bytes
        {"PIC18F26K22", 0xFC80},
    };
    for (const TRow& row : rows) {
        std::set<int64_t> starts;
        for (const TSettings& s : SettingsCombinations()) {
            TSourceProject project(row.Device);
            ASSERT_TRUE(project.Loaded()) << row.Device;
            ProjectSettings.OscFrequency = 18432000; // every baud preset exact, on every UART
            if (s.InternalOsc) {
                ProjectInfo.InternalOsc = 1;
                ProjectInfo.InternalOscRegister = "OSCCON";
                ProjectInfo.InternalOscMask = 0x87;
                ProjectInfo.InternalOscValue = 0x0D;
                ProjectInfo.InternalOscMultiplier = 8;
            }
            TOBoot* boot = AddBootOnReceivePin();
            boot->IgnoreEeprom = s.IgnoreEeprom;
            boot->LedUsed = s.LedUsed;
            boot->ActivationHigh = s.ActivationHigh;
            boot->BaudIndex = s.BaudIndex;
            const TBuiltLoader built = BuildLoader(project);
            ASSERT_EQ(built.Faults, "") << row.Device;
            starts.insert(built.Assembly.Symbols.at("BLStart"));
            EXPECT_LE(built.Assembly.Symbols.at("BLBootStartCode") + (Core16Bit ? 8 : 4),
                      static_cast<int64_t>(PicDevice.ProgramSize))
                << row.Device << ": the loader outgrew its area";
        }
        EXPECT_EQ(starts, std::set<int64_t>{row.Start}) << row.Device;
    }
}

// The 16K-word enhanced devices keep the loader above word 0x2000, where a
// CALL or GOTO needs bits 5 and 6 of PCLATH. gpsim models none of them whole,
// so the listing is walked with the page bits the code sets: from the reset
// vector through the loader's entry test and the loader, and, in the
// download mode where the reset vector starts the program, through the
// program and its jump into the loader. Every jump lands on its label.
TEST(BootLoaderDevices, LoaderAboveWord0x2000JumpsWhereItsLabelsStand)
{
    for (const char* device : {"PIC16F1788", "PIC16F1789", "PIC16F1939", "PIC16LF1939"}) {
        for (const bool downloadMode : {false, true}) {
            TSourceProject project(device);
            ASSERT_TRUE(project.Loaded()) << device;
            ASSERT_EQ(PicDevice.ProgramSize, 0x4000u) << device;
            ASSERT_TRUE(BootLoaderAvailable()) << device;
            BootManagerActive = downloadMode;
            AddBootOnReceivePin();
            const TBuiltLoader built = BuildLoader(project);
            BootManagerActive = false;
            ASSERT_EQ(built.Faults, "") << device;
            EXPECT_GT(built.Assembly.Symbols.at("BLStart"), 0x2000) << device;
            const TJumpReport report = CheckListingJumps(built.Assembly, TJumpCore::Enhanced, PicDevice.ProgramSize);
            EXPECT_GT(report.Checked, 60) << device << (downloadMode ? " in the download mode" : "");
            for (const std::string& fault : report.Faults)
                ADD_FAILURE() << device << (downloadMode ? " in the download mode: " : ": ") << fault;
            std::printf("%s%s: %d jumps followed\n", device, downloadMode ? " (download mode)" : "", report.Checked);
        }
    }
}

// The enhanced devices that write their flash through EECON1 get the loader:
// rows of 32 words written through the latches the device data gives, 8
// where the datasheet table names none (fewer than a chip has still write
// its row, one latch block after the other).
TEST(BootLoaderDevices, Eecon1EnhancedDevicesWriteTheirRowsThroughTheirLatches)
{
    struct TRow {
        const char* Device;
        uint16_t Latches;
    };
    for (const TRow& row : {TRow{"PIC16F1825", 32}, TRow{"PIC16F1824", 8}, TRow{"PIC16F1827", 8},
                            TRow{"PIC16F1789", 8}, TRow{"PIC16LF1786", 8}, TRow{"PIC16F1939", 8}}) {
        TSourceProject project(row.Device);
        ASSERT_TRUE(project.Loaded()) << row.Device;
        EXPECT_EQ(PicDevice.FlashEraseBlock, 32) << row.Device;
        EXPECT_EQ(PicDevice.FlashWriteBlock, row.Latches) << row.Device;
        ASSERT_TRUE(BootLoaderAvailable()) << row.Device;
        AddBootOnReceivePin();
        const TBuiltLoader built = BuildLoader(project);
        EXPECT_EQ(built.Faults, "") << row.Device;
        auto has = [&](const std::string& line) { return built.Source.find("\n" + line + "\r\n") != std::string::npos; };
        char latches[64];
        std::snprintf(latches, sizeof latches, "FlashLatches EQU 0x%02X ; write latches in words", row.Latches);
        EXPECT_TRUE(has(latches)) << row.Device;
        EXPECT_TRUE(has("    BSF EECON1,WREN")) << row.Device;
    }
}

// The data sheets' flash sizes decide the loader's block: one device of each
// family, with the sizes its sheet gives. The loader buffers, erases and
// writes whole blocks of that size (mid-range at least the four words of the
// reset vector, erasing first only where the sheet has an erase of its own);
// devices that cannot write their program memory, or whose sizes no sheet
// in the table gives, refuse the block and say which of the two it is.
TEST(BootLoaderDevices, DataSheetSizesDecideTheLoaderBlockOrItsRefusal)
{
    struct TRow {
        const char* Device;
        uint16_t Erase, Write; // as the facts table gives them
        int Refusal;           // 0: offered
        uint16_t Block;        // the loader's block when offered
        bool EraseFirst;       // mid-range: FREE erase before the writes
    };
    const TRow rows[] = {
        {"PIC16F876", 1, 1, 0, 4, false},     {"PIC16F877A", 4, 4, 0, 4, false},
        {"PIC16F882", 4, 4, 0, 4, false},     {"PIC16F887", 8, 8, 0, 8, false},
        {"PIC16F88", 32, 4, 0, 32, true},     {"PIC16F690", 0, 0, 621, 0, false},
        {"PIC16F917", 0, 0, 621, 0, false},   {"PIC16F628A", 0, 0, 621, 0, false},
        {"PIC12F1572", 16, 16, 0, 16, true},  {"PIC16F1825", 32, 32, 0, 32, true},
        {"PIC16F1827", 32, 8, 0, 32, true},   {"PIC18F452", 64, 8, 0, 64, true},
        {"PIC18F252", 64, 8, 0, 64, true},    {"PIC18F6520", 64, 8, 0, 64, true},
        {"PIC18F1320", 64, 8, 0, 64, true},   {"PIC18F4520", 64, 32, 0, 64, true},
        {"PIC18F2550", 64, 32, 0, 64, true},  {"PIC18F43K20", 64, 8, 0, 64, true},
        {"PIC18F14K22", 64, 16, 0, 64, true}, {"PIC18F45K20", 64, 32, 0, 64, true},
        {"PIC18F26K22", 64, 64, 0, 64, true}, {"PIC18F87K22", 128, 128, 0, 128, true},
        {"PIC18F67K90", 128, 128, 0, 128, true}, {"PIC18F46J50", 0, 0, 620, 0, false},
    };
    for (const TRow& row : rows) {
        TSourceProject project(row.Device);
        ASSERT_TRUE(project.Loaded()) << row.Device;
        EXPECT_EQ(PicDevice.FlashFactsKnown, row.Refusal != FlashSizesUnknown) << row.Device;
        EXPECT_EQ(PicDevice.FlashEraseBlock, row.Erase) << row.Device;
        EXPECT_EQ(PicDevice.FlashWriteBlock, row.Write) << row.Device;
        EXPECT_EQ(BootLoaderRefusal(), row.Refusal) << row.Device;
        AddBootOnReceivePin();
        const TBuiltLoader built = BuildLoader(project);
        if (row.Refusal) {
            EXPECT_TRUE(project.Shown(row.Refusal)) << row.Device;
            EXPECT_FALSE(built.Assembly.Symbols.contains("BLStart")) << row.Device;
            continue;
        }
        ASSERT_EQ(built.Faults, "") << row.Device;
        EXPECT_EQ(LoaderBlock(), row.Block) << row.Device;
        EXPECT_EQ(built.Assembly.Symbols.at("BLUserStartCode") % row.Block, 0) << row.Device;
        EXPECT_EQ(built.Assembly.Symbols.at("BLStart") % row.Block, 0) << row.Device;
        const bool enhanced = PicDevice.CoreFamily == cfEnhanced;
        EXPECT_EQ(built.Assembly.Symbols.at(enhanced ? "FlashWords" : "FlashEraseSize"), row.Block) << row.Device;
        if (PicDevice.CoreFamily == cfPic18)
            EXPECT_EQ(built.Assembly.Symbols.at("FlashWriteSize"), row.Write) << row.Device;
        EXPECT_EQ(built.Source.find(",FREE\r\n") != std::string::npos, row.EraseFirst) << row.Device;
    }
}
