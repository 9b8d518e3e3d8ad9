/*
 * Tests the device model against fixed option tables and a scratch settings file. Operand checks
 * run against a RAM map with one variable of each width from 1 to 4 bytes. Configuration-word
 * tests fill the global DeviceOptions table, then find and apply options by group, word and index.
 * TearDown resets the project globals so no test sees another's words or pins. Device-file tests
 * point the global DeviceIniPath at a temporary file and restore it afterwards. The last test
 * walks every PIC18 in the generated database and checks its default configuration words.
 */
#include "model/DeviceConfig.h"

#include "model/DFehler.h"
#include "model/Paths.h"
#include "model/PicDevice.h"
#include "model/ProcessorChoices.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "support/PicDatFile.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"
#include "support/TestDevices.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

int MessageNumber(const TRecordedMessage& message)
{
    // Takes the last space-separated token of the heading, so "Error 72" gives 72; a heading
    // without a trailing number makes std::stoi throw.
    return std::stoi(message.Heading.substr(message.Heading.rfind(' ') + 1));
}

class OperandCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RAM is allocated before the variables, which are given 1, 2, 3 and 4 bytes to match the
        // widths the rows test.
        AllocateRam();
        AllocateVariable("B8", 1);
        AllocateVariable("W16", 2);
        AllocateVariable("T24", 3);
        AllocateVariable("L32", 4);
    }
    // A member, so the one-device database stays in scope for the whole test.
    TScopedPicDat picDat_{{Pic18F4520()}};
    TRecordingSink sink_;
};

struct TOperandRow {
    const char* Text;
    int Width;
    bool Constants;
    int Message; // 0: accepted
};

TEST_F(OperandCheck, ConstantsAndVariablesAgainstTheWidth)
{
    // Expected messages: 72 is a constant out of range, 73 is a constant where only variables are
    // allowed, 68 is an unknown name, and 19, 70 and 71 are variables narrower than the width. For
    // ow8, -127 passes because 127 is below 128, while -128 fails.
    const TOperandRow rows[] = {
        // Constants: negative magnitudes below 2^(bits-1), positive values below 2^bits.
        {"-128", ow8, true, 72}, {"-127", ow8, true, 0}, {"255", ow8, true, 0}, {"256", ow8, true, 72},
        {"$FF", ow8, true, 0}, {"$100", ow8, true, 72}, {" -200", ow8, true, 72}, {"-0", ow8, true, 0},
        {"-32768", ow16, true, 72}, {"-32767", ow16, true, 0}, {"65535", ow16, true, 0}, {"65536", ow16, true, 72},
        {"-8388608", ow24, true, 72}, {"-8388607", ow24, true, 0}, {"16777215", ow24, true, 0},
        {"16777216", ow24, true, 72},
        {"-2147483648", ow32, true, 72}, {"-2147483647", ow32, true, 0}, {"4294967295", ow32, true, 0},
        {"4294967296", ow32, true, 72}, {"99999999999999999999", ow32, true, 72},
        {"12", ow8, false, 73}, {"-1", ow32, false, 73},
        // Variables must exist with as many bytes as the width.
        {"B8", ow8, false, 0}, {"B8", ow8, true, 0}, {"B8", ow16, false, 19}, {"W16", ow16, false, 0},
        {"W16", ow24, false, 70}, {"T24", ow24, false, 0}, {"T24", ow32, false, 71}, {"L32", ow32, false, 0},
        {"NOPE", ow8, false, 68}, {"PORTB", ow8, false, 0}, {"RB.3", ow8, false, 0}, {"B8.3", ow8, false, 0},
        {"X.1", ow8, false, 68}, {"", ow8, true, 68},
    };
    // Both the sink and ErrorCount are cleared for each row, so a row's result never depends on
    // messages from an earlier one.
    for (const TOperandRow& row : rows) {
        sink_.Messages.clear();
        ErrorCount = 0;
        const bool accepted = CheckOperand("MA1", row.Text, row.Width, row.Constants);
        EXPECT_EQ(accepted, row.Message == 0) << row.Text << " width " << row.Width;
        if (row.Message == 0) {
            EXPECT_TRUE(sink_.Messages.empty()) << row.Text;
            continue;
        }
        ASSERT_EQ(sink_.Messages.size(), 1u) << row.Text;
        EXPECT_EQ(MessageNumber(sink_.Messages[0]), row.Message) << row.Text << " width " << row.Width;
        // The message must start with "MA1: " and then the operand and a blank. For the empty
        // operand, it starts with "MA1: " alone; rfind at position 0 acts as a prefix test.
        const std::string operand = *row.Text ? std::string(row.Text) + " " : "";
        EXPECT_EQ(sink_.Messages[0].Text.rfind("MA1: " + operand, 0), 0u) << sink_.Messages[0].Text;
    }
}

class ConfigOptions : public ::testing::Test {
protected:
    void TearDown() override
    {
        ProjectSettings = TProjectSettings{};
        ProjectInfo = TProjectInfo{};
        FreeDeviceOptions();
        Core16Bit = false;
    }
    // Builds one option entry; tag and text default to empty for entries that set no project
    // field.
    static TDeviceOption Option(uint16_t group, const std::string& key, uint16_t value, uint16_t mask,
        const std::string& tag = "", const std::string& text = "")
    {
        TDeviceOption o;
        o.Group = group;
        o.Key = key;
        o.Value = value;
        o.Mask = mask;
        o.Tag = tag;
        o.Text = text;
        return o;
    }
};

TEST_F(ConfigOptions, WordsAreNumberedFromOneWithZeroForTheFirst)
{
    // After this, words 1 and 2 both read 0x3FFF, so -1 writes every word. Word 0 and word 1 are
    // the same word. Writes to -2 and 15 change nothing, and reading 15 or -1 gives 0xFFFF.
    SetConfigWord(-1, 0x3FFF);
    SetConfigWord(0, 0x1234);
    SetConfigWord(14, 0x0014);
    SetConfigWord(15, 0x0015);
    SetConfigWord(-2, 0x0002);
    EXPECT_EQ(GetConfigWord(1), 0x1234);
    EXPECT_EQ(GetConfigWord(0), 0x1234);
    EXPECT_EQ(GetConfigWord(2), 0x3FFF);
    EXPECT_EQ(GetConfigWord(14), 0x0014);
    EXPECT_EQ(GetConfigWord(15), 0xFFFF);
    EXPECT_EQ(GetConfigWord(-1), 0xFFFF);
}

// Group 1: an oscillator field in bits 0..2; group 2: the watchdog bit 3.
std::vector<TDeviceOption> MidRangeOptions()
{
    // Group 1 uses mask 0x0007 and every other group uses 0x0008, so group 3 shares the watchdog
    // bit's mask.
    auto option = [](uint16_t group, uint16_t value, const std::string& tag = "", const std::string& text = "") {
        TDeviceOption o;
        o.Group = group;
        o.Key = "CF1";
        o.Value = value;
        o.Mask = group == 1 ? 0x0007 : 0x0008;
        o.Tag = tag;
        o.Text = text;
        return o;
    };
    TDeviceOption defaults;
    defaults.Key = "CD0";
    defaults.Value = 0x3FFF;
    return {defaults, option(1, 0xFFF8), option(1, 0xFFF9), option(1, 0xFFFC, "IOSC"), option(2, 0xFFF7, "NWDT"),
        option(2, 0xFFFF, "WDT"), option(3, 0xFFFF), option(3, 0xFFEF, "CCP2", "RB.3")};
}

// FindConfigOption returns the option's index within its group, not within the table.
TEST_F(ConfigOptions, TheChosenOptionIsTheOneThatAgreesOnTheGroupsBits)
{
    DeviceOptions = MidRangeOptions();
    const struct {
        int Group;
        uint16_t Word;
        int Index;
    } rows[] = {
        {1, 0x3FF8, 0}, {1, 0x3FF9, 1}, {1, 0x3FFC, 2}, {1, 0x3FFB, 3}, // 3: none agrees
        {2, 0x3FF7, 0}, {2, 0x3FFF, 1}, {3, 0x3FEF, 1}, {9, 0x3FFF, 0},
    };
    for (const auto& row : rows) {
        SetConfigWord(1, row.Word);
        EXPECT_EQ(FindConfigOption(row.Group, 1), row.Index) << row.Group << " " << row.Word;
    }
}

TEST_F(ConfigOptions, ApplyingAnOptionAndsItsBitsAndSetsItsProjectField)
{
    DeviceOptions = MidRangeOptions();
    SetConfigWord(-1, 0x3FFF);
    // Applying ANDs the option's value into the word: 0x3FFF & 0xFFFC is 0x3FFC. The tag IOSC sets
    // InternalOsc.
    ApplyConfigOption(1, 1, 2);
    EXPECT_EQ(GetConfigWord(1), 0x3FFC);
    EXPECT_EQ(ProjectInfo.InternalOsc, 1);
    ApplyConfigOption(2, 1, 1);
    EXPECT_EQ(ProjectSettings.Watchdog, 1);
    // NWDT clears the watchdog setting and ANDs 0xFFF7 in: 0x3FFC & 0xFFF7 is 0x3FF4.
    ApplyConfigOption(2, 1, 0);
    EXPECT_EQ(ProjectSettings.Watchdog, 0);
    EXPECT_EQ(GetConfigWord(1), 0x3FF4);
    // The tag CCP2 stores the text RB.3 in CcpPins[1], and 0x3FF4 & 0xFFEF is 0x3FE4.
    ApplyConfigOption(3, 1, 1);
    EXPECT_EQ(ProjectInfo.CcpPins[1], "RB.3");
    EXPECT_EQ(GetConfigWord(1), 0x3FE4);
    // An index past the group changes nothing.
    ApplyConfigOption(1, 1, 3);
    ApplyConfigOption(1, 1, -1);
    EXPECT_EQ(GetConfigWord(1), 0x3FE4);
    EXPECT_EQ(GetConfigWord(2), 0x3FFF);
}

TEST_F(ConfigOptions, OnlyExactCapturePinTagsNameAUnit)
{
    // Only CCP10 names a unit, filling CcpPins[9]. CCP11, CCP0 and a bare CCP leave units 0 to 8
    // empty, and CCP10 is not read as CCP1.
    DeviceOptions = {Option(1, "CF1", 0xFFFF, 0, "CCP10", "RC.1"), Option(1, "CF1", 0xFFFF, 0, "CCP11", "RC.2"),
        Option(1, "CF1", 0xFFFF, 0, "CCP0", "RC.3"), Option(1, "CF1", 0xFFFF, 0, "CCP", "RC.4")};
    for (int i = 0; i < 4; ++i)
        ApplyConfigOption(1, 1, i);
    EXPECT_EQ(ProjectInfo.CcpPins[9], "RC.1");
    for (size_t unit = 0; unit < 9; ++unit)
        EXPECT_EQ(ProjectInfo.CcpPins[unit], "") << unit;
}

// On PIC18 the word's default entry masks the bits the word keeps first;
// "CD10" belongs to word 10, not to word 1.
TEST_F(ConfigOptions, Pic18DefaultMasksMatchTheWordNumberExactly)
{
    Core16Bit = true;
    // Word 1 on PIC18: 0xFFFF masked by CD1's 0x00FF is 0x00FF, then ANDed with 0xFFFE gives
    // 0x00FE. Word 10 uses CD10's 0xF0F0, and 0xF0F0 & 0xFFFE is 0xF0F0.
    DeviceOptions = {Option(0, "CD1", 0, 0x00FF), Option(0, "CD10", 0, 0xF0F0), Option(1, "CF1L", 0xFFFE, 1),
        Option(2, "CF5H", 0xFFFE, 1)};
    SetConfigWord(-1, 0xFFFF);
    ApplyConfigOption(1, 1, 0);
    ApplyConfigOption(2, 10, 0);
    EXPECT_EQ(GetConfigWord(1), 0x00FE);
    EXPECT_EQ(GetConfigWord(10), 0xF0F0);

    Core16Bit = false;
    SetConfigWord(-1, 0xFFFF);
    // Without Core16Bit no default mask applies, so only the option's AND acts: 0xFFFF & 0xFFFE is
    // 0xFFFE.
    ApplyConfigOption(1, 1, 0);
    EXPECT_EQ(GetConfigWord(1), 0xFFFE);
}

TEST_F(ConfigOptions, TaggedTextsComeFromEntriesWithKeyA)
{
    TDeviceOption flag = Option(0, "A", 0, 0, "", "INTCON,TMR0IF");
    flag.RegisterName = "T0IF";
    TDeviceOption notTagged = Option(0, "C", 0, 0, "", "INTCON,5");
    notTagged.RegisterName = "T0IE";
    // Only the entry keyed "A" counts. The lookup of the register name is case-sensitive, so
    // "t0if" finds nothing.
    DeviceOptions = {notTagged, flag};
    EXPECT_EQ(FindTaggedText("T0IF"), "INTCON,TMR0IF");
    EXPECT_EQ(FindTaggedText("T0IE"), "");
    EXPECT_EQ(FindTaggedText("t0if"), "");
}

class DeviceFile : public ::testing::Test {
protected:
    void SetUp() override { savedPath_ = DeviceIniPath; }
    void TearDown() override { DeviceIniPath = savedPath_; }
    void Write(const std::string& text)
    {
        // Binary mode keeps the "\r\n" line ends exactly as given.
        DeviceIniPath = dir_.File("Device.ini");
        std::ofstream(DeviceIniPath, std::ios::binary) << text;
    }
    TTempDir dir_;
    std::string savedPath_;
};

TEST_F(DeviceFile, FunctionsAreTheKeysOfTheDevicesBusSection)
{
    // Functions are the keys of the first "[name_bus]" section, skipping CC, Comment and comment
    // lines. "Read" repeats "READ" in another case and is listed once. The later "[24c02_i2c]"
    // section is the same device, so LATER is not listed.
    Write("[24C02_I2C]\r\nCC=160\r\nComment=EEPROM\r\nREAD=S,160,W\r\n; note\r\nwrite=S,160\r\nRead=again\r\n"
          "[24c02_i2c]\r\nLATER=1\r\n[24C02_SPI]\r\nXFER=1\r\n");
    EXPECT_EQ(GetDeviceFunctions("24C02", bkI2C), (std::vector<std::string>{"READ", "write"}));
    EXPECT_EQ(GetDeviceFunctions("24c02", bkI2C), (std::vector<std::string>{"READ", "write"}));
    EXPECT_EQ(GetDeviceFunctions("24C02", bkSPI), (std::vector<std::string>{"XFER"}));
    EXPECT_TRUE(GetDeviceFunctions("MISSING", bkI2C).empty());
    EXPECT_TRUE(GetDeviceFunctions("", bkI2C).empty());
    // An empty path is treated like a missing file.
    DeviceIniPath.clear();
    EXPECT_TRUE(GetDeviceFunctions("24C02", bkI2C).empty());
}

TEST_F(DeviceFile, AMissingFileHasNoFunctions)
{
    DeviceIniPath = dir_.File("absent.ini");
    EXPECT_TRUE(GetDeviceFunctions("24C02", bkI2C).empty());
}

} // namespace

// Every PIC18 of the generated database starts with the extended instruction
// set off, also those that have it on when erased; the other bits of the
// XINST word keep the device's default.
TEST(DefaultConfigWords, NoPic18StartsWithTheExtendedInstructionSet)
{
    // Every device in the generated database is loaded in turn; only those with Core16Bit set are
    // checked.
    TScopedPicDat picDat(GeneratedPicDatPath(), "PIC18F4520");
    std::vector<std::string> names;
    std::string text;
    FillDeviceList(names, text);
    int pic18 = 0, erasedOn = 0;
    for (const std::string& name : names) {
        ProjectSettings.DeviceName = name;
        LoadProjectDevice();
        if (!Core16Bit)
            continue;
        ++pic18;
        SetDefaultConfigWords();
        for (const TDeviceOption& option : DeviceOptions) {
            // Only the first XINST option in a CF word is checked per device, because of the break
            // below.
            if (option.RegisterName != "XINST" || !option.Key.starts_with("CF"))
                continue;
            // The erased value comes from the matching "CD<word>" entry and stays 0xFFFF if there
            // is none.
            const int word = ConfigWordOfKey(option.Key);
            EXPECT_EQ(GetConfigWord(word) & option.Mask, 0) << name;
            uint16_t erased = 0xFFFF;
            for (const TDeviceOption& cd : DeviceOptions)
                if (cd.Key == "CD" + std::to_string(word))
                    erased = cd.Value;
            erasedOn += (erased & option.Mask) != 0;
            // Apart from the XINST bits, the default word must equal the erased value.
            EXPECT_EQ(GetConfigWord(word) | option.Mask, erased | option.Mask) << name;
            break;
        }
    }
    // These minimums keep the test from passing on an empty or PIC18-free list.
    EXPECT_GT(pic18, 100);
    EXPECT_GT(erasedOn, 0) << "some devices have XINST on when erased";
}
