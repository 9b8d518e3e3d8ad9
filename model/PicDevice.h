#pragma once
// The PIC device database (PIC.DAT) and the RAM map of the loaded device.
//
// PIC.DAT, little-endian: u16 version (PicDatVersion), u16 device count, then
// per device: the 1929-byte device record, u16 option count and 258-byte
// option records, u16 register count and 140-byte register records, u16
// range count and 20-byte RAM range records.
//
// Device record layout (byte offsets; Str[n] is a ShortString of capacity n,
// n + 1 bytes with the length byte first; unlisted bytes are reserved, 0):
//      0 Str[20] device name             22 Str[20] include-file name
//     43 u16 core family (0 12-bit, 1 14-bit, 2 enhanced 14-bit, 3 PIC18)
//     45 u8 has OSCCAL                   46 u8 timer-0 options in OPTION_REG
//     47 u8 has ID locations             48 u8 has interrupts
//     49 u8 explicit clear range (1312/1319 below)
//     50 u8 can write its own program memory (boot loader)
//     51 u8 has a UART                   52..60 u8 port A,B,C,D,E,F,G,H,J present
//     61 u8 ports named GPIO/GP          62 Str[8] port A (GPIO) directions
//     71 Str[8] port E directions        80 u32 program memory (words; PIC18 bytes)
//     84 u16 ROM pages                   86 u32 words per ROM page
//     90 u16 general-purpose RAM bytes   92 u16 RAM banks
//     94 u16 highest RAM address         96 u8 ID locations named _IDLOC0.._IDLOC2
//     97 u8 A/D off writes ADCON1        98 u8 A/D off ADCON1 value
//     99 u8 A/D off clears ADCON2       100 u8 per-channel ANCON bits
//    101 u8 per-channel third register  102 u8 A/D shut-off writes ADCON1
//    103 u8 A/D shut-off ADCON1 value   108 u16 EEPROM bytes
//    110 Str[8] EEPROM ORG text ("$2100"; empty: the core's default)
//    120 u32 program memory limit of the build (unit of the program counter)
//    124 u16 data-EEPROM base address for EEADRH (0: none)
//    131 Str[5] decimal W-save address   137 u16 configuration words
//    106 u8 the flash facts below come from the data sheet (0: not known)
//    139 u16 flash erase block (words; PIC18 bytes; 0: no self-write)
//    141 u16 flash write block (words; PIC18 bytes; enhanced core: latches)
//    143 u8 per-channel ADCON1 bits     144 u8 per-channel ADCON2 bits
//    145 u8 per-channel ANSEL bit       146 Str[8] A/D justification register
//    157 u16 A/D channels               159 u16 A/D resolution (bits)
//    162 u8 has an A/D converter
//    163 32 x Str[8] ADCON0 bits per channel (empty: no such channel)
//    451 32 x Str[8] ADCON1 bits per channel
//    739 32 x Str[8] ANSEL operand suffix per channel (e.g. ",0" or "H,2")
//   1028 10 x 16 capture/compare units k = 0..9, at 1028 + 16k:
//        +0 Str[10] pin name (empty: no unit), +11 u8 enhanced unit,
//        +13 Str[2] unit number text (at 1041 + 16k)
//   1188 u16 UARTs
//   1190 4 x 25 UARTs at 1190 + 25u: +0 Str[10] TX pin, +11 Str[10] RX pin,
//        +22 Str[2] number of its PIE/PIR register ("1" for PIE1/PIR1)
//   1290 Str[10] SDA pin                1301 Str[10] SCL pin
//   1312 Str[6] clear range first       1319 Str[6] clear range last ("$" hex)
//   1327 u16 comparators                1330 u8 timer 2 has T2CLKCON
//   1331 u8 16-bit PWM duty registers
//   1332 32 x Str[8] third-register bits per channel
//   1620 32 x Str[8] ADCON2 bits per channel
//   1908 Str[8] name of the third per-channel A/D register
//   1917 9 x u8 pins of port A..J (GPIO in the first): bit n set, the port
//        has pin n; 0: not known, any bit of a present port is taken
// Pin names are bit names such as "RC.6" (GPIO devices "GP.2").

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TPrjReader;

constexpr uint16_t PicDatVersion = 1051;
constexpr size_t PicDeviceRecordSize = 1929;
constexpr size_t DeviceOptionRecordSize = 258;
constexpr size_t RegisterRecordSize = 140;
constexpr size_t RamRangeRecordSize = 20;
constexpr size_t RamMapSize = 8192;
constexpr size_t AdcChannelCount = 32;
constexpr size_t CcpUnitCount = 10;
constexpr size_t UartSlotCount = 4;
constexpr size_t PortFlagCount = 9; // A, B, C, D, E, F, G, H, J

// The registers that switch pins to analogue, in the order the A/D-off step
// clears them.
constexpr const char* AnalogSelectRegisters[] = {"ANSEL", "ANSELH", "ANSEL0", "ANSEL1", "ANSELA", "ANSELB",
                                                 "ANSELC", "ANSELD", "ANSELE", "ANSELF", "ANSELG",
                                                 "ANCON0", "ANCON1", "ANCON2", "ANCON3"};

enum TCoreFamily : uint16_t { cfBaseline = 0, cfMidRange = 1, cfEnhanced = 2, cfPic18 = 3 };

// Bank values of RAM-map entries that are not a bank of their own: the common
// RAM and core registers of the enhanced core, the access bank of PIC18.
constexpr int32_t EnhancedCommonBank = 64;
constexpr int32_t Pic18AccessBank = 16;

// LoadDevice results.
enum TLoadDeviceResult : int {
    ldLoaded = 0,
    ldMissing = 1,         // PIC.DAT not found
    ldVersionMismatch = 2, // wrong version word, or a file that is cut short or corrupt
    ldNotFound = 3,        // the device is not in PIC.DAT (reported, RAM map reset)
};

struct TCcpUnit {
    std::string PinName; // empty when the unit does not exist
    bool Enhanced = false;
    std::string UnitText; // "1", "2", ... forms CCPR<d>L, CCP<d>CON
};

struct TUartUnit {
    std::string TxPin;
    std::string RxPin;
    std::string InterruptRegText; // "1" for PIE1/PIR1
};

struct TPicDevice {
    std::string Name;
    std::string IncludeFile; // empty: "P" + name + ".INC"
    uint16_t CoreFamily = cfMidRange;
    bool HasOscCal = false;
    bool HasOptionReg = false;
    bool HasIdLocations = false;
    bool HasInterrupts = false;
    bool HasClearRange = false;
    bool CanSelfWrite = false;
    bool HasUart = false;
    std::array<bool, PortFlagCount> PortPresent{}; // A, B, C, D, E, F, G, H, J
    bool GpioPorts = false;
    std::array<uint8_t, PortFlagCount> PortPins{}; // bit n: pin n exists; 0 not known
    std::string PortADirection; // 8 characters "0"/"1", MSB first; empty: none
    std::string PortEDirection;
    uint32_t ProgramSize = 1024;
    uint16_t RomPages = 1;
    uint32_t WordsPerPage = 0;
    uint16_t RamSize = 0;
    uint16_t RamBanks = 0;
    uint16_t HighestRamAddress = 20;
    bool IdLocsNamed = false;
    bool AdcOffSetsAdcon1 = false;
    uint8_t AdcOffAdcon1Value = 0;
    bool AdcOffClearsAdcon2 = false;
    bool AdcPerChannelAncon = false;
    // The ANCON bits are PCFG<n> (J parts): set is digital, so a channel
    // clears its bit; elsewhere they are ANSEL<n> and a channel sets it.
    bool AdcAnconSetIsDigital = false;
    // The ANCON registers share their addresses with ADCON0/ADCON1 and are
    // reached while WDTCON,ADSHR is set (the 18F87J50 and 18F87J11 families).
    bool AdcAnconBehindAdshr = false;
    bool AdcPerChannelThirdReg = false;
    bool AdcShutOffSetsAdcon1 = false;
    uint8_t AdcShutOffAdcon1Value = 0;
    uint16_t EepromSize = 0;
    std::string EepromOrg;
    uint32_t ProgramLimit = 0;
    uint16_t EepromBaseAddress = 0;
    std::string WSaveAddress; // decimal; empty when none
    uint16_t ConfigWordCount = 0;
    bool FlashFactsKnown = false;
    uint16_t FlashEraseBlock = 0;
    uint16_t FlashWriteBlock = 0;
    bool AdcPerChannelAdcon1 = false;
    bool AdcPerChannelAdcon2 = false;
    bool AdcPerChannelAnsel = false;
    std::string AdcJustifyRegister;
    uint16_t AdcChannels = 0;
    uint16_t AdcResolution = 0;
    bool HasAdc = false;
    std::array<std::string, AdcChannelCount> AdcAdcon0Bits;
    std::array<std::string, AdcChannelCount> AdcAdcon1Bits;
    std::array<std::string, AdcChannelCount> AdcAnselSuffix;
    std::array<std::string, AdcChannelCount> AdcThirdRegBits;
    std::array<std::string, AdcChannelCount> AdcAdcon2Bits;
    std::string AdcThirdRegister;
    std::array<TCcpUnit, CcpUnitCount> Ccp;
    uint16_t UartCount = 0;
    std::array<TUartUnit, UartSlotCount> Uart;
    std::string SdaPin;
    std::string SclPin;
    std::string ClearRangeStart;
    std::string ClearRangeEnd;
    uint16_t Comparators = 0;
    bool Timer2ClockSelect = false;
    bool Pwm16BitDuty = false;
};

// One configuration option or tagged entry of the device.
struct TDeviceOption {
    uint16_t Group = 0; // groups ascend in file order
    std::string Key;    // "CD<n>", "CF<d>[L|H]", "A", "C", "I", "IOSC", "IOSCREG", ...
    std::string GroupTitle;
    std::string RegisterName;
    uint16_t Value = 0; // ANDed into the configuration word
    uint16_t ValueHigh = 0; // upper word of a "C" constant above 65535
    uint16_t Mask = 0;
    std::string Tag;  // "WDT", "NWDT", "IOSC", "CCP1".."CCP10" or empty
    std::string Text; // e.g. a CCP unit's pin, or "register,value,comment"
    std::string OptionText;

    uint32_t ConstantValue() const { return static_cast<uint32_t>(ValueHigh) << 16 | Value; }
};

struct TRamMapEntry {
    int32_t BankMask = -1; // -1 not set
    std::string Names;     // ";"-separated
    uint8_t Special = 0;   // 1: special function register
    uint8_t Free = 0;      // 1: unallocated general-purpose byte
    int32_t Range = -1;    // 1-based RAM range number; -1 none, 0 reserved
};

extern TPicDevice PicDevice;
extern std::vector<TDeviceOption> DeviceOptions;
extern std::array<TRamMapEntry, RamMapSize> RamMap;
extern bool BankSwitching;
extern bool PageSwitching;
extern bool Core12Bit;
extern bool Core14Bit;
extern bool Core14BitEnh;
extern bool Core16Bit;
extern std::string PicDatPath;

// Loads the named device (exact name) from PicDatPath; a TLoadDeviceResult.
// The file is read once: again only when it changes on disk, and then only
// the entry of a device other than the last one.
int LoadDevice(const std::string& name);
// How often PIC.DAT was gone through so far: whole-file walks and single entries read.
uint64_t PicDatFileReads();
// Reads one device entry at the reader's position into PicDevice,
// DeviceOptions and RamMap, excluding the project's user RAM range. Throws
// PrjIOError on a short or corrupt entry and then leaves the globals as they were.
void ReadDeviceEntry(TPrjReader& reader);
void FreeDeviceOptions();
// Loads the device named in ProjectSettings and sets the core and switching flags.
void LoadProjectDevice();
// First address whose names hold the name as one ";" field.
bool FindRegister(const std::string& name, int& address, int& bankMask);
// While one lives, FindRegister looks names up in an index of the RAM map
// instead of walking the map: a plan allocates thousands of variables, each
// looked for first. Meanwhile names are added to the map only by code that
// tells NoteRamName.
class TRegisterIndex {
public:
    TRegisterIndex();
    ~TRegisterIndex();
    TRegisterIndex(const TRegisterIndex&) = delete;
    TRegisterIndex& operator=(const TRegisterIndex&) = delete;

    // The lowest address noted for the name, if any.
    std::optional<size_t> Find(const std::string& name) const;
    void Note(size_t address, std::string_view name);

private:
    std::unordered_map<std::string, size_t> lowest_;
    TRegisterIndex* outer_;
};
// The byte at address got name as one more of its ";" fields.
void NoteRamName(size_t address, const std::string& name);
// Every ";" name of every address 0 .. highest RAM address, in address order.
void FillRegisterList(std::vector<std::string>& names);
// The device names of PIC.DAT; text becomes the current device name, or
// "PIC.DAT version mismatch" (also added as an item) for a wrong file.
void FillDeviceList(std::vector<std::string>& items, std::string& text);
