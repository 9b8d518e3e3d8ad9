// The generated PIC.DAT against gputils itself: the reader loads it, and its
// sizes and register addresses agree with "gpasm -s" and the device headers.

#include <gtest/gtest.h>
#include "BuildPaths.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "model/DeviceConfig.h"
#include "model/DeviceLacks.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "support/TempDir.h"

namespace {

const std::string GeneratedPicDat = std::string(TOVIRA_BINARY_DIR) + "/PIC.DAT";
const std::string HeaderDir = "/usr/share/gputils/header/";

std::string RunShell(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// A number from a "gpasm -s" line such as "Program Size   : 8192 words".
long GpasmValue(const std::string& report, const std::string& key)
{
    const std::regex line(key + R"(\s*:\s*(0x[0-9A-Fa-f]+|\d+))");
    std::smatch m;
    if (!std::regex_search(report, m, line))
        return -1;
    return std::stol(m[1].str(), nullptr, 0);
}

// The size of a "gpasm -s" range such as "EEPROM Range   : 0x2100 - 0x21FF"; 0 when absent.
long GpasmRangeSize(const std::string& report, const std::string& key)
{
    const std::regex line(key + R"(\s*:\s*(0x[0-9A-Fa-f]+) - (0x[0-9A-Fa-f]+))");
    std::smatch m;
    if (!std::regex_search(report, m, line))
        return 0;
    return std::stol(m[2].str(), nullptr, 16) - std::stol(m[1].str(), nullptr, 16) + 1;
}

long HeaderRegister(const std::string& chip, const std::string& name)
{
    std::ifstream in(HeaderDir + "p" + chip + ".inc");
    const std::regex equ("^" + name + R"(\s+EQU\s+H'([0-9A-Fa-f]+)')");
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, m, equ))
            return std::stol(m[1].str(), nullptr, 16);
    return -1;
}

class PicDatContent : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = PicDatPath;
        savedSettings_ = ProjectSettings;
        ProjectSettings.UserRamStart = ProjectSettings.UserRamEnd = 0;
        PicDatPath = GeneratedPicDat;
        ASSERT_TRUE(std::filesystem::exists(GeneratedPicDat)) << GeneratedPicDat;
    }
    void TearDown() override
    {
        PicDatPath = saved_;
        ProjectSettings = savedSettings_;
    }
    std::string saved_;
    TProjectSettings savedSettings_;
};

TEST_F(PicDatContent, ListsHundredsOfDevicesOfAllFourFamilies)
{
    std::vector<std::string> items;
    std::string text;
    FillDeviceList(items, text);
    EXPECT_GT(items.size(), 500u);
    for (const char* name : {"PIC10F200", "PIC12F509", "PIC16F887", "PIC16F1827", "PIC18F4520", "PIC18F45K22"})
        EXPECT_NE(std::find(items.begin(), items.end(), name), items.end()) << name;
}

struct TFamilyRow {
    const char* Chip; // gputils name without "p"
    uint16_t Core;
    std::vector<const char*> Registers;
};

TEST_F(PicDatContent, DeviceRecordsAgreeWithGpasmAndTheHeaders)
{
    const std::vector<TFamilyRow> rows = {
        {"10f200", cfBaseline, {"GPIO", "OSCCAL", "FSR"}},
        {"12f509", cfBaseline, {"GPIO", "STATUS", "FSR"}},
        {"16f84a", cfMidRange, {"TRISA", "EECON1", "OPTION_REG"}},
        {"16f887", cfMidRange, {"TRISA", "ADCON1", "EECON1", "ANSELH", "SSPADD"}},
        {"16f1827", cfEnhanced, {"TRISA", "ANSELB", "EECON1", "TXSTA", "BSR"}},
        {"18f4520", cfPic18, {"PORTA", "TRISA", "ADCON2", "TXSTA", "TMR0L"}},
        {"18f45k22", cfPic18, {"ANSELA", "TXSTA2", "PORTD", "CCP5CON"}},
    };
    for (const TFamilyRow& row : rows) {
        const std::string chip = row.Chip;
        std::string name = "PIC" + chip;
        std::transform(name.begin(), name.end(), name.begin(), ::toupper);
        SCOPED_TRACE(name);
        ASSERT_EQ(LoadDevice(name), ldLoaded);
        const std::string report = RunShell("gpasm -s -p p" + chip);
        EXPECT_EQ(PicDevice.CoreFamily, row.Core);
        EXPECT_EQ(PicDevice.ProgramSize, GpasmValue(report, "Program Size"));
        EXPECT_EQ(PicDevice.HighestRamAddress, GpasmValue(report, R"(Max\. RAM Addr\.)"));
        EXPECT_EQ(PicDevice.IncludeFile, "p" + chip + ".inc");
        size_t words = 0;
        for (size_t at = report.find("Config Word"); at != std::string::npos; at = report.find("Config Word", at + 1))
            ++words;
        if (row.Core == cfPic18) {
            EXPECT_EQ(PicDevice.ConfigWordCount, GpasmRangeSize(report, "Config Range")); // one per byte
            EXPECT_EQ(PicDevice.RamBanks, (PicDevice.HighestRamAddress + 1) / 256);
        } else {
            EXPECT_EQ(PicDevice.ConfigWordCount, words);
            EXPECT_EQ(PicDevice.RomPages, GpasmValue(report, "Page Number"));
            EXPECT_EQ(PicDevice.WordsPerPage, GpasmValue(report, "Page Size"));
            EXPECT_EQ(PicDevice.RamBanks, GpasmValue(report, "Bank Number"));
        }
        EXPECT_EQ(PicDevice.EepromSize, row.Core == cfBaseline ? 0 : GpasmRangeSize(report, "EEPROM Range"));
        for (const char* reg : row.Registers) {
            int address = -1, bank = -1;
            EXPECT_TRUE(FindRegister(reg, address, bank)) << reg;
            EXPECT_EQ(address, HeaderRegister(chip, reg)) << reg;
        }
    }
}

struct TFactsRow {
    const char* Device;
    uint16_t AdcChannels;
    uint16_t AdcBits;
    uint16_t Uarts;
    std::vector<std::string> CcpPins;
};

TEST_F(PicDatContent, TableFactsReachTheDeviceRecord)
{
    const std::vector<TFactsRow> rows = {
        {"PIC16F887", 14, 10, 1, {"RC.2", "RC.1"}},
        {"PIC16F1827", 12, 10, 1, {"RB.3", "RB.6", "RA.3", "RA.4"}},
        {"PIC18F4520", 13, 10, 1, {"RC.2", "RC.1"}},
    };
    for (const TFactsRow& row : rows) {
        SCOPED_TRACE(row.Device);
        ASSERT_EQ(LoadDevice(row.Device), ldLoaded);
        EXPECT_TRUE(PicDevice.HasAdc);
        EXPECT_EQ(PicDevice.AdcChannels, row.AdcChannels);
        EXPECT_EQ(PicDevice.AdcResolution, row.AdcBits);
        EXPECT_EQ(PicDevice.UartCount, row.Uarts);
        EXPECT_TRUE(PicDevice.HasUart);
        for (size_t k = 0; k < CcpUnitCount; ++k)
            EXPECT_EQ(PicDevice.Ccp[k].PinName, k < row.CcpPins.size() ? row.CcpPins[k] : "") << k;
    }
    ASSERT_EQ(LoadDevice("PIC16F887"), ldLoaded);
    EXPECT_EQ(PicDevice.AdcAdcon0Bits[13], "10110101"); // Fosc/32, CHS=13, ADON
    EXPECT_EQ(PicDevice.AdcAnselSuffix[9], "H,1");
    EXPECT_EQ(PicDevice.Uart[0].TxPin, "RC.6");
    EXPECT_EQ(PicDevice.Uart[0].InterruptRegText, "1");
    ASSERT_EQ(LoadDevice("PIC12F509"), ldLoaded);
    EXPECT_FALSE(PicDevice.HasAdc);
    EXPECT_EQ(PicDevice.UartCount, 0);
    EXPECT_TRUE(PicDevice.Ccp[0].PinName.empty());
}

// The A/D channels each package brings out, their pins and the values that
// make the pin analog, from the device data sheets: a channel the package
// lacks has no ADCON0 value (Check refuses it); a 3-bit PCFG field makes
// AN0 analog with 100, the 4-bit one with 1110; the 2-bit field of the
// 16C71 has all four analog at 00; the baseline parts keep their analog
// select bits in ADCON0, the 10F320 its whole converter in ADCON.
TEST_F(PicDatContent, AdcChannelsFollowThePackage)
{
    const struct {
        const char* Device;
        int Channel;
        const char* Pin; // empty: the device lacks the channel
        const char* Adcon0;
        const char* Adcon1;
        const char* Ansel;
    } rows[] = {
        {"PIC16F873", 0, "RA.0", "10000001", "00001110", ""},
        {"PIC16F873", 4, "RA.5", "10100001", "00000010", ""},
        {"PIC16F873", 5, "", "", "", ""},
        {"PIC16F873", 7, "", "", "", ""},
        {"PIC16F877A", 7, "RE.2", "10111001", "00000000", ""},
        {"PIC16F73", 0, "RA.0", "10000001", "00000100", ""},
        {"PIC16C712", 3, "RA.3", "10011001", "00000100", ""},
        {"PIC16C712", 4, "", "", "", ""},
        {"PIC16F716", 4, "", "", "", ""},
        {"PIC16F818", 4, "RA.4", "10100001", "00000010", ""},
        {"PIC16C71", 1, "RA.1", "10001001", "00000010", ""},
        {"PIC16C71", 2, "RA.2", "10010001", "00000000", ""},
        {"PIC18F2520", 4, "RA.5", "00010001", "00001010", ""},
        {"PIC18F2520", 7, "", "", "", ""},
        {"PIC18F1220", 5, "RB.1", "00010101", "01011111", ""},
        {"PIC18F1230", 3, "RA.6", "00001101", "00000111", ""},
        {"PIC10F220", 1, "GP.1", "11000101", "", ""},
        {"PIC10F220", 2, "", "", "", ""},
        {"PIC12F510", 2, "GP.2", "11101001", "", ""},
        {"PIC10F320", 2, "RA.2", "01001001", "", "A,2"},
        {"PIC12F1822", 3, "RA.4", "00001101", "00100000", "A,4"},
        {"PIC16F1503", 4, "RC.0", "00010001", "00100000", "C,0"},
        {"PIC16F1709", 10, "RB.4", "00101001", "00100000", "B,4"},
        {"PIC16F1788", 13, "RB.5", "10110101", "00100000", "B,5"},
        {"PIC12F675", 3, "GP.4", "00001101", "", ",3"},
        {"PIC16F887", 9, "RB.3", "10100101", "", "H,1"},
        {"PIC18F2525", 0, "RA.0", "00000001", "00001110", ""},
        {"PIC18F4620", 3, "RA.3", "00001101", "00001011", ""},
        {"PIC16F737", 13, "RB.5", "10101011", "00000000", ""},
        {"PIC16F737", 5, "", "", "", ""},
        {"PIC16F777", 8, "RB.2", "10000011", "00000110", ""},
        {"PIC16F1826", 11, "RB.1", "00101101", "00100000", "B,1"},
        {"PIC16F785", 11, "RB.5", "00101101", "00100000", "1,3"},
        {"PIC16F526", 2, "RB.2", "11101001", "", ""},
        {"PIC16C924", 4, "RA.5", "10100001", "00000010", ""},
        {"PIC16C924", 5, "", "", "", ""},
        {"PIC12F615", 3, "GP.4", "00001101", "", ",3"},
        {"PIC18F4431", 8, "RE.2", "00000001", "", "1,0"},
        {"PIC18F2331", 3, "RA.3", "00001101", "", "0,3"},
        {"PIC18F2331", 5, "", "", "", ""},
        {"PIC16LF18313", 3, "", "", "", ""},
        {"PIC16LF18313", 5, "RA.5", "00010101", "00100000", "A,5"},
        {"PIC16LF18323", 16, "RC.0", "01000001", "00100000", "C,0"},
        {"PIC16LF18323", 21, "RC.5", "01010101", "00100000", "C,5"},
        {"PIC12C671", 3, "GP.4", "10011001", "00000000", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.Device) + " AN" + std::to_string(row.Channel));
        ASSERT_EQ(LoadDevice(row.Device), ldLoaded);
        EXPECT_TRUE(PicDevice.HasAdc);
        const size_t n = static_cast<size_t>(row.Channel);
        EXPECT_EQ(FindTaggedText("AN" + std::to_string(n)), row.Pin);
        EXPECT_EQ(PicDevice.AdcAdcon0Bits[n], row.Adcon0);
        EXPECT_EQ(PicDevice.AdcAdcon1Bits[n], row.Adcon1);
        EXPECT_EQ(PicDevice.AdcAnselSuffix[n], row.Ansel);
    }
    // The 18F4431's groups: AN8 is group A's third input (GASEL = 10).
    ASSERT_EQ(LoadDevice("PIC18F4431"), ldLoaded);
    EXPECT_EQ(PicDevice.AdcThirdRegister, "ADCHS");
    EXPECT_EQ(PicDevice.AdcThirdRegBits[8], "00000010");
    EXPECT_EQ(PicDevice.AdcThirdRegBits[7], "01000000");
    ASSERT_EQ(LoadDevice("PIC10F320"), ldLoaded);
    EXPECT_EQ(PicDevice.AdcResolution, 8);
    EXPECT_EQ(PicDevice.AdcChannels, 3);
    EXPECT_EQ(FindTaggedText("GO"), "ADCON,GO_NOT_DONE");
}

// The converter's resolution as the data sheets give it: 12 bits on the
// 18F2423 and 18F2553 families, the K80, the 64/80-pin K22 and the K90
// families; the J94 family's converter (no ADCON0) is one the read does not
// drive, which Check says instead of "no converter"; its UARTs reach their
// pins through pin select only.
TEST_F(PicDatContent, ConverterFactsFollowTheDataSheets)
{
    const struct {
        const char* Device;
        int Bits;
    } rows[] = {
        {"PIC18F2423", 12}, {"PIC18F4523", 12}, {"PIC18F4553", 12}, {"PIC18F66K80", 12}, {"PIC18LF46K80", 12},
        {"PIC18F65K22", 12}, {"PIC18F86K22", 12}, {"PIC18F87K90", 12}, {"PIC18F4520", 10}, {"PIC18F4550", 10},
        {"PIC16F887", 10}, {"PIC16F73", 8},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(LoadDevice(row.Device), ldLoaded) << row.Device;
        EXPECT_EQ(PicDevice.AdcResolution, row.Bits) << row.Device;
    }
    for (const char* device : {"PIC18F67J94", "PIC18F96J99"}) {
        ASSERT_EQ(LoadDevice(device), ldLoaded) << device;
        EXPECT_FALSE(PicDevice.HasAdc) << device;
        EXPECT_TRUE(PicDevice.AdcNotSupported) << device;
        for (const TUartUnit& uart : PicDevice.Uart)
            EXPECT_EQ(uart.TxPin + uart.RxPin, "") << device;
    }
    ASSERT_EQ(LoadDevice("PIC18F4520"), ldLoaded);
    EXPECT_FALSE(PicDevice.AdcNotSupported);
}

// Register and bit names that headers spell differently reach the device
// data as tagged texts, spelled as the device's header spells them: the
// second UART's baud register of the 16F1526 is SP2BRG, the 18F66J60 knows
// TX1IE but no TXIE, and the 16LF18313 keeps its timer-0 bits in PIR0/PIE0.
TEST_F(PicDatContent, TaggedNamesAreSpelledAsTheHeaderSpellsThem)
{
    const struct {
        const char* Device;
        const char* Tag;
        const char* Text;
    } rows[] = {
        {"PIC16F887", "SPBRG1", "SPBRG"},         {"PIC16F887", "TX1IE", "PIE1,TXIE"},
        {"PIC16F887", "T0IF", "INTCON,T0IF"},     {"PIC16F1526", "SPBRG1", "SP1BRG"},
        {"PIC16F1526", "SPBRG2", "SP2BRG"},       {"PIC16F1526", "TXSTA2", "TXSTA2"},
        {"PIC16F1526", "RC2IF", "PIR4,RC2IF"},    {"PIC18F66J60", "TX1IE", "PIE1,TX1IE"},
        {"PIC18F66J60", "RC1IE", "PIE1,RCIE"},    {"PIC18F66J60", "TXSTA1", "TXSTA"},
        {"PIC16LF18313", "T0IF", "PIR0,TMR0IF"},  {"PIC16LF18313", "T0IE", "PIE0,TMR0IE"},
        {"PIC16LF18313", "RCSTA1", "RCSTA"},      {"PIC16LF18313", "TX1IF", "PIR1,TXIF"},
        {"PIC16F887", "GO", "ADCON0,GO"},         {"PIC16F707", "GO", "ADCON0,GO_NOT_DONE"},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(LoadDevice(row.Device), ldLoaded) << row.Device;
        EXPECT_EQ(FindTaggedText(row.Tag), row.Text) << row.Device << " " << row.Tag;
    }
}

// Whether the loaded device's pin mask holds a pin named like "RC.7".
bool DeviceHasPin(const std::string& pin)
{
    static const std::string ports = "ABCDEFGHJ";
    if (pin.size() != 4 || pin[0] != 'R' || pin[2] != '.' || pin[3] < '0' || pin[3] > '7')
        return false;
    const size_t port = ports.find(pin[1]);
    return port != std::string::npos && (PicDevice.PortPins[port] & 1u << (pin[3] - '0')) != 0;
}

// No device gets UART pins it lacks. A UART the file gives no pins is one
// Check refuses: the first UART only where the header routes it through
// peripheral pin select (an RXPPS register, or an RPINR0_1 input select as
// on the J94 family) and the file holds no routing;
// further UARTs where the header names no pins for them.
TEST_F(PicDatContent, EveryUartPinIsAPinOfItsDevice)
{
    std::vector<std::string> devices;
    std::string text;
    FillDeviceList(devices, text);
    size_t withUart = 0, refused = 0;
    for (const std::string& device : devices) {
        ASSERT_EQ(LoadDevice(device), ldLoaded);
        if (!PicDevice.HasUart)
            continue;
        ++withUart;
        const std::string& include = PicDevice.IncludeFile;
        const std::string chip = include.substr(1, include.size() - 5);
        const bool pinSelect = HeaderRegister(chip, "RXPPS") >= 0 || HeaderRegister(chip, "RPINR0_1") >= 0;
        for (uint16_t u = 0; u < PicDevice.UartCount; ++u) {
            const TUartUnit& unit = PicDevice.Uart[u];
            if (unit.TxPin.empty() && unit.RxPin.empty()) {
                ++refused;
                EXPECT_TRUE(u > 0 || pinSelect) << device << ": UART1 without pins";
                continue;
            }
            EXPECT_TRUE(DeviceHasPin(unit.TxPin)) << device << " UART" << u + 1 << " TX " << unit.TxPin;
            EXPECT_TRUE(DeviceHasPin(unit.RxPin)) << device << " UART" << u + 1 << " RX " << unit.RxPin;
            EXPECT_NE(unit.TxPin, unit.RxPin) << device;
        }
        if (pinSelect) {
            EXPECT_TRUE(PicDevice.Uart[0].TxPin.empty()) << device << ": a pin-select UART1 with pins but no routing";
        }
    }
    EXPECT_GT(withUart, 400u);
    std::printf("%zu devices with a UART, %zu UARTs without pins\n", withUart, refused);
}

// A new I2C base starts on the device's default bus pins: pins every device
// has, so the block builds before the user touches them.
TEST_F(PicDatContent, EveryDefaultI2cPinIsAPinOfItsDevice)
{
    std::vector<std::string> devices;
    std::string text;
    FillDeviceList(devices, text);
    for (const std::string& device : devices) {
        ASSERT_EQ(LoadDevice(device), ldLoaded);
        EXPECT_FALSE(DeviceLacksPort(PicDevice.SdaPin)) << device << " SDA " << PicDevice.SdaPin;
        EXPECT_FALSE(DeviceLacksPort(PicDevice.SclPin)) << device << " SCL " << PicDevice.SclPin;
    }
}

// A source that knows nothing but PIC.DAT's register names and addresses
// assembles: gpasm refuses an EQU that differs from its header.
TEST_F(PicDatContent, RegisterEquatesAssembleWithGpasm)
{
    for (const char* device : {"PIC12F509", "PIC16F887", "PIC16F1825", "PIC18F4520"}) {
        SCOPED_TRACE(device);
        ASSERT_EQ(LoadDevice(device), ldLoaded);
        std::ostringstream source;
        source << "\tPROCESSOR " << std::string(device).substr(3) << "\n\tINCLUDE \"" << PicDevice.IncludeFile << "\"\n";
        size_t equates = 0;
        for (size_t a = 0; a <= PicDevice.HighestRamAddress; ++a) {
            if (RamMap[a].Special != 1)
                continue;
            std::istringstream names(RamMap[a].Names);
            for (std::string name; std::getline(names, name, ';');) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(a));
                source << name << " EQU H'" << hex << "'\n";
                ++equates;
            }
        }
        EXPECT_GT(equates, 5u);
        source << "\tORG 0\n\tNOP\n\tEND\n";
        TTempDir dir;
        std::ofstream(dir.File("regs.asm")) << source.str();
        const std::string command = "cd '" + dir.Path().string() + "' && gpasm -k -i -w 1 regs.asm >/dev/null 2>&1; echo $?";
        EXPECT_EQ(RunShell(command), "0\n");
        std::ifstream err(dir.File("regs.err"));
        const std::string errors((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
        EXPECT_EQ(errors, "");
    }
}

struct TRamRun {
    uint32_t First, Last;
    int32_t BankMask;
    bool operator==(const TRamRun&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TRamRun& r)
{
    return out << std::hex << "0x" << r.First << "-0x" << r.Last << " banks 0x" << r.BankMask << std::dec;
}

// The free general-purpose RAM of the loaded device, as runs of one bank mask.
std::vector<TRamRun> FreeRamRuns()
{
    std::vector<TRamRun> runs;
    for (uint32_t a = 0; a <= PicDevice.HighestRamAddress; ++a) {
        if (!RamMap[a].Free)
            continue;
        if (!runs.empty() && runs.back().Last + 1 == a && runs.back().BankMask == RamMap[a].BankMask)
            runs.back().Last = a;
        else
            runs.push_back({a, a, RamMap[a].BankMask});
    }
    return runs;
}

struct TRamRow {
    const char* Device;
    uint16_t RamSize; // the datasheet's general-purpose RAM
    std::vector<TRamRun> Runs;
};

// The 16F873A/874A have 96 bytes in each of banks 0 and 1, which banks 2 and
// 3 mirror; their 0x70-0x7F is not shared with bank 1. Without RAM in every
// bank, the interrupt entry's W byte is the last one of bank 0.
TEST_F(PicDatContent, RamMapHoldsTheDatasheetRamOnceWithTheBanksThatReachIt)
{
    const std::vector<TRamRow> rows = {
        {"PIC16F873A", 192, {{0x20, 0x7E, 0b0101}, {0xA0, 0xFF, 0b1010}}},
        {"PIC16F874A", 192, {{0x20, 0x7E, 0b0101}, {0xA0, 0xFF, 0b1010}}},
        {"PIC16F877A", 368, {{0x20, 0x6F, 1}, {0x70, 0x7F, 15}, {0xA0, 0xEF, 2}, {0x110, 0x16F, 4}, {0x190, 0x1EF, 8}}},
        {"PIC16F887", 368, {{0x20, 0x6F, 1}, {0x70, 0x7F, 15}, {0xA0, 0xEF, 2}, {0x110, 0x16F, 4}, {0x190, 0x1EF, 8}}},
        {"PIC16F628A", 224, {{0x20, 0x6F, 1}, {0x70, 0x7F, 15}, {0xA0, 0xEF, 2}, {0x120, 0x14F, 4}}},
        // Eight 12-bit banks: 0x00-0x0F of each bank are bank 0's.
        {"PIC16F59", 134, {{0x0A, 0x0F, 0xFF}, {0x10, 0x1F, 1}, {0x30, 0x3F, 2}, {0x50, 0x5F, 4}, {0x70, 0x7F, 8},
                           {0x90, 0x9F, 16}, {0xB0, 0xBF, 32}, {0xD0, 0xDF, 64}, {0xF0, 0xFF, 128}}},
        // Banks 4-7, whole RAM in gputils' data, would hide FSR from direct
        // addressing: the program keeps to banks 0-3 (73 of the 201 bytes).
        {"PIC12F529T39A", 73, {{0x07, 0x0F, 15}, {0x10, 0x1F, 1}, {0x30, 0x3F, 2}, {0x50, 0x5F, 4}, {0x70, 0x7F, 8}}},
        {"PIC12F529T48A", 73, {{0x07, 0x0F, 15}, {0x10, 0x1F, 1}, {0x30, 0x3F, 2}, {0x50, 0x5F, 4}, {0x70, 0x7F, 8}}},
    };
    for (const TRamRow& row : rows) {
        SCOPED_TRACE(row.Device);
        ASSERT_EQ(LoadDevice(row.Device), ldLoaded);
        EXPECT_EQ(PicDevice.RamSize, row.RamSize);
        EXPECT_EQ(FreeRamRuns(), row.Runs);
        const bool wSaveByte = row.Runs.front().Last == 0x7E;
        if (PicDevice.CoreFamily == cfMidRange)
            EXPECT_EQ(RamMap[0x7F].Names, wSaveByte ? "_WSAV" : "");
    }
}

// The mid-range interrupt entry stores W before it selects a bank: the
// device's W-save byte must have RAM at its offset in every bank (a 16C72's
// bank 1 holds RAM at 0xA0-0xBF only, so not its last byte 0x7F). Devices
// with no such offset at all save W in bank 0 after leaving bank 1 (the
// 16CR83/84 headers end their RAM at 0x8B, hiding bank 1's mirror).
// A mirror the RAM map lists once (the 16F73's banks 2 and 3) is a byte
// within the device's RAM that is no register.
TEST_F(PicDatContent, TheWSaveByteIsRamAtItsOffsetInEveryBank)
{
    std::vector<std::string> devices;
    std::string text;
    FillDeviceList(devices, text);
    std::vector<std::string> withoutByte;
    for (const std::string& device : devices) {
        ASSERT_EQ(LoadDevice(device), ldLoaded);
        if (PicDevice.CoreFamily != cfMidRange || !PicDevice.HasInterrupts || PicDevice.RamBanks < 2)
            continue;
        const uint32_t all = (1u << PicDevice.RamBanks) - 1;
        bool common = false;
        int wsave = -1;
        for (size_t a = 0; a <= PicDevice.HighestRamAddress && a < RamMapSize; ++a) {
            common = common || (RamMap[a].Free && (static_cast<uint32_t>(RamMap[a].BankMask) & all) == all);
            if (RamMap[a].Names == "_WSAV")
                wsave = static_cast<int>(a);
        }
        if (common)
            continue;
        if (wsave < 0) {
            withoutByte.push_back(device);
            continue;
        }
        uint32_t banks = static_cast<uint32_t>(RamMap[wsave].BankMask);
        for (uint32_t bank = 0; bank < PicDevice.RamBanks; ++bank) {
            const size_t mirror = bank * 128 + static_cast<size_t>(wsave) % 128;
            if (mirror <= PicDevice.HighestRamAddress && !RamMap[mirror].Special)
                banks |= 1u << bank;
        }
        EXPECT_EQ(banks & all, all) << device << " saves W at 0x" << std::hex << wsave;
    }
    EXPECT_EQ(withoutByte, (std::vector<std::string>{"PIC16C554", "PIC16C620", "PIC16C621", "PIC16CR83", "PIC16CR84"}));
}

// gpasm warns about every access to the header's bad RAM: no device of the
// file may offer such a byte as free RAM, nor one above its highest address.
TEST_F(PicDatContent, NoDeviceOffersRamItsHeaderMarksBad)
{
    std::vector<std::string> devices;
    std::string text;
    FillDeviceList(devices, text);
    const std::regex badRam(R"(^\s*__BADRAM\s+(.*))"), maxRam(R"(^\s*__MAXRAM\s+H'([0-9A-Fa-f]+)')");
    const std::regex hexRange(R"(H'([0-9A-Fa-f]+)'(?:\s*-\s*H'([0-9A-Fa-f]+)')?)");
    size_t checked = 0;
    for (const std::string& device : devices) {
        ASSERT_EQ(LoadDevice(device), ldLoaded);
        std::ifstream in(HeaderDir + PicDevice.IncludeFile);
        if (!in)
            continue;
        std::vector<bool> bad(RamMapSize, false);
        long highest = -1;
        std::smatch m;
        for (std::string line; std::getline(in, line);) {
            if (std::regex_search(line, m, maxRam))
                highest = std::stol(m[1].str(), nullptr, 16);
            if (!std::regex_search(line, m, badRam))
                continue;
            const std::string list = m[1].str();
            for (std::sregex_iterator it(list.begin(), list.end(), hexRange), end; it != end; ++it) {
                const long first = std::stol((*it)[1].str(), nullptr, 16);
                const long last = (*it)[2].matched ? std::stol((*it)[2].str(), nullptr, 16) : first;
                for (long a = first; a <= last && a < static_cast<long>(RamMapSize); ++a)
                    bad[static_cast<size_t>(a)] = true;
            }
        }
        ++checked;
        for (uint32_t a = 0; a <= PicDevice.HighestRamAddress; ++a)
            if (RamMap[a].Free && (bad[a] || static_cast<long>(a) > highest)) {
                ADD_FAILURE() << device << " offers 0x" << std::hex << a;
                break;
            }
    }
    EXPECT_GT(checked, 500u);
}

// Every enhanced device that writes its flash through latches (the LWLO bit
// of EECON1 or PMCON1) and whose sheet the facts table gives has its row and
// latch sizes in the file; no other device has sizes at all, since the
// header's bits say nothing about them.
TEST_F(PicDatContent, EveryEnhancedDeviceWritingThroughLatchesHasRowAndLatchSizes)
{
    std::vector<std::string> devices;
    std::string text;
    FillDeviceList(devices, text);
    const std::regex control(R"(^(EECON1|PMCON1)\s+EQU)"), latchBit(R"(^LWLO\s+EQU)");
    size_t checked = 0;
    for (const std::string& device : devices) {
        ASSERT_EQ(LoadDevice(device), ldLoaded);
        if (PicDevice.CoreFamily != cfEnhanced)
            continue;
        std::ifstream in(HeaderDir + PicDevice.IncludeFile);
        bool hasControl = false, hasLatchBit = false;
        for (std::string line; std::getline(in, line);) {
            hasControl = hasControl || std::regex_search(line, control);
            hasLatchBit = hasLatchBit || std::regex_search(line, latchBit);
        }
        if (!hasControl || !hasLatchBit || !PicDevice.FlashFactsKnown) {
            EXPECT_FALSE(PicDevice.CanSelfWrite) << device;
            EXPECT_EQ(PicDevice.FlashEraseBlock, 0) << device;
            continue;
        }
        ++checked;
        const uint16_t e = PicDevice.FlashEraseBlock, w = PicDevice.FlashWriteBlock;
        EXPECT_TRUE(PicDevice.CanSelfWrite) << device;
        EXPECT_TRUE(e == 16 || e == 32) << device << " rows of " << e;
        EXPECT_TRUE(w >= 8 && w <= e && (w & (w - 1)) == 0) << device << " " << w << " latches";
    }
    EXPECT_GT(checked, 100u);
}

} // namespace

// The start-up writes that make every pin digital, derived from the header:
// the comparator mode "off" where reset leaves comparators on their pins,
// the 12-bit comparators switched off with their active-low bits set,
// analog selects the A/D-off step does not reach, ANCON's PCFG bits (1 is
// digital) also where ANCON lies under ADCON1, the LCD bias pins; and the
// all-digital ADCON1 value of each PCFG field.
TEST_F(PicDatContent, StartUpWritesMakeEveryPinDigital)
{
    const struct {
        const char* Device;
        std::map<std::string, uint16_t> Inits; // register -> value of the "I" options
        int Adcon1;                            // all-digital ADCON1, -1: not written
    } rows[] = {
        {"PIC12F629", {{"CMCON", 7}}, -1},
        {"PIC16F684", {{"CMCON0", 7}}, -1},
        {"PIC16F628A", {{"CMCON", 7}}, -1},
        {"PIC16F913", {{"CMCON0", 7}, {"LCDCON", 0}}, -1},
        {"PIC10F204", {{"CMCON0", 0x51}}, -1},
        {"PIC16F506", {{"CM1CON0", 0x51}, {"CM2CON0", 0x41}, {"ADCON0", 0}}, -1},
        {"PIC10F220", {{"ADCON0", 0}}, -1},
        {"PIC10F320", {}, -1}, // its converter's A/D-off step clears ANSELA
        {"PIC16F631", {{"ANSEL", 0}}, -1},
        {"PIC18F46J50", {{"ANCON0", 0xFF}, {"ANCON1", 0x1F}}, -1},
        {"PIC18F65J50", {{"ANCON0", 0x9F}, {"ANCON1", 0x0C}}, -1},
        {"PIC18F87J11", {{"ANCON0", 0xDF}, {"ANCON1", 0xFF}}, -1},
        {"PIC16F887", {}, -1},
        {"PIC16C71", {}, 3},
        {"PIC12C671", {}, 7},
        {"PIC16F877", {}, 7},
        {"PIC18F452", {}, 7},
        {"PIC18F458", {{"CMCON", 7}}, 7},
        {"PIC18F4580", {}, 0x0F},
        {"PIC18F4520", {}, 0x0F},
        {"PIC18F1220", {}, 0x7F},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(LoadDevice(row.Device), ldLoaded) << row.Device;
        std::map<std::string, uint16_t> inits;
        for (const TDeviceOption& option : DeviceOptions)
            if (option.Key == "I")
                inits[option.RegisterName] = option.Value;
        EXPECT_EQ(inits, row.Inits) << row.Device;
        EXPECT_EQ(PicDevice.AdcOffSetsAdcon1 ? PicDevice.AdcOffAdcon1Value : -1, row.Adcon1) << row.Device;
    }
}
