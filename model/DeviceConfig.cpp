/*
 * Checks operands typed into block dialogs and keeps the project's configuration words in step
 * with the device's option list DeviceOptions. CheckOperand picks a width rule, then either
 * range-checks a constant or looks the text up as a RAM-map variable, and reports each refusal as
 * a counted build error. The configuration words are read and written here through GetConfigWord
 * and SetConfigWord, which treat word 0 as word 1. FindConfigOption and ApplyConfigOption
 * translate between a word and an option group's list index.
 */
#include "model/DeviceConfig.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>

#include "model/DFehler.h"
#include "model/InfFiles.h"
#include "model/OBauteil.h"
#include "model/Paths.h"
#include "model/PicDevice.h"
#include "model/ProcessorChoices.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "model/Utils.h"

namespace {

constexpr int ConstantRangeMessage = 72;       // "Constant not in the valid range!"
constexpr int ConstantsNotAllowedMessage = 73; // "Constants not allowed!"
constexpr int UnknownVariableMessage = 68;     // "unknown Variable!"
constexpr int ConfigWordCount = 14;
constexpr int CcpUnits = 10;

struct TWidthRule {
    int Bits;
    bool (*HasBytes)(const std::string&); // the variable's highest byte exists
    int TooNarrowMessage;
};

bool AlwaysWideEnough(const std::string&) { return true; }

constexpr std::array<TWidthRule, 4> WidthRules = {{
    {8, AlwaysWideEnough, 0},
    {16, IsRegisterName1, 19}, // "have to be 16-bit variable!"
    {24, IsRegisterName2, 70}, // "Variable have to be 24-bit!"
    {32, IsRegisterName3, 71}, // "Variable have to be 32-bit!"
}};

// A constant fits a width when it is below 2^bits, or when negative its
// magnitude is below 2^(bits - 1).
bool ConstantFits(const std::string& text, int64_t value, int bits)
{
    // A text starting with "-" counts as negative even when its value is 0, so "-0" is held to the
    // signed limit. For 8 bits, 255 fits because it is below 256, 256 does not fit, and -127 fits
    // because 127 is below 128.
    const bool negative = value < 0 || text.starts_with("-");
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const uint64_t limit = uint64_t{1} << (negative ? bits - 1 : bits);
    return magnitude < limit;
}

// The number after a prefix when the rest of key is exactly its decimal digits.
std::optional<int> NumberAfter(const std::string& key, std::string_view prefix)
{
    if (!key.starts_with(prefix) || key.size() == prefix.size())
        return std::nullopt;
    int value = 0;
    const char* first = key.data() + prefix.size();
    const char* last = key.data() + key.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // from_chars accepts a leading "-", so without the sign check "CD-1" would read as -1;
    // trailing characters, as in "CD1A", are refused too, while "CD10" gives 10.
    if (error != std::errc() || end != last || *first == '+' || *first == '-')
        return std::nullopt;
    return value;
}

// The options of a group in list order; the list is scanned up to the first
// option of a higher group.
std::vector<const TDeviceOption*> GroupOptions(int group)
{
    std::vector<const TDeviceOption*> options;
    for (const TDeviceOption& option : DeviceOptions) {
        // Stopping at the first higher group relies on DeviceOptions being ordered by group; an
        // option of the group placed after that point is not found.
        if (option.Group > group)
            break;
        if (option.Group == group)
            options.push_back(&option);
    }
    return options;
}

bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

// CCP1 to CCP10 store the option's text, cut by CutName, at CcpPins index 0 to 9; CCP0, CCP11 and
// unknown tags change nothing.
void ApplyOptionTag(const TDeviceOption& option)
{
    if (option.Tag == "WDT")
        ProjectSettings.Watchdog = 1;
    else if (option.Tag == "NWDT")
        ProjectSettings.Watchdog = 0;
    else if (option.Tag == "IOSC")
        ProjectInfo.InternalOsc = 1;
    else if (const auto unit = NumberAfter(option.Tag, "CCP"); unit && *unit >= 1 && *unit <= CcpUnits)
        ProjectInfo.CcpPins[static_cast<size_t>(*unit - 1)] = CutName(option.Text);
}

} // namespace

bool CheckOperand(const std::string& elementName, const std::string& text, int width, bool constantsAllowed)
{
    // A width outside 0..3 is clamped, so -1 takes the 8-bit rule and 7 takes the 32-bit one.
    const TWidthRule& rule = WidthRules[static_cast<size_t>(std::clamp(width, 0, 3))];
    int64_t value = 0;
    const bool isNumber = IsNumber(text, value);
    if (isNumber && constantsAllowed) {
        if (ConstantFits(text, value, rule.Bits))
            return true;
        ShowError(ConstantRangeMessage, mkError, elementName, text);
        return false;
    }
    if (isNumber) {
        ShowError(ConstantsNotAllowedMessage, mkError, elementName, text);
        return false;
    }
    const std::string reg = PortRegisterName(text).Register;
    if (!IsRegisterName(reg)) {
        ShowError(UnknownVariableMessage, mkError, elementName, text);
        return false;
    }
    if (!rule.HasBytes(reg)) {
        ShowError(rule.TooNarrowMessage, mkError, elementName, text);
        return false;
    }
    return true;
}

uint16_t GetConfigWord(int n)
{
    // Word 0 and word 1 read the same slot; any other n outside 1..14 reads as all bits set.
    if (n == 0)
        n = 1;
    if (n < 1 || n > ConfigWordCount)
        return 0xFFFF;
    return ProjectSettings.ConfigWords[static_cast<size_t>(n - 1)];
}

void SetConfigWord(int n, uint16_t value)
{
    if (n == -1) {
        ProjectSettings.ConfigWords.fill(value);
        return;
    }
    if (n == 0)
        n = 1;
    if (n >= 1 && n <= ConfigWordCount)
        ProjectSettings.ConfigWords[static_cast<size_t>(n - 1)] = value;
}

void SetDefaultConfigWords()
{
    // The order matters: "CD0" first sets every word, then each "CD<n>" with n above 0 overrides
    // its own word, so a word without its own key keeps the "CD0" value.
    for (const TDeviceOption& option : DeviceOptions)
        if (option.Key == "CD0")
            SetConfigWord(-1, option.Value);
    for (const TDeviceOption& option : DeviceOptions)
        if (const auto n = NumberAfter(option.Key, "CD"); n && *n != 0)
            SetConfigWord(*n, option.Value);
    // The generated code addresses the access bank as the standard PIC18
    // instruction set does; the extended set, which some devices have on
    // when erased, would run it wrong.
    for (const TDeviceOption& option : DeviceOptions)
        if (option.Key.starts_with("CF") && option.RegisterName == "XINST" && (option.Value & option.Mask) == 0) {
            // ANDing in the option's value clears the bits that value clears and leaves the rest
            // of the word as the defaults set it.
            const int word = ConfigWordOfKey(option.Key);
            SetConfigWord(word, GetConfigWord(word) & option.Value);
        }
}

int FindConfigOption(int group, int word)
{
    const std::vector<const TDeviceOption*> options = GroupOptions(group);
    uint16_t fixed = 0xFFFF;
    for (const TDeviceOption* option : options)
        fixed &= option->Value;
    // Bits set in every option's value are the same for all of them, so only the bits some option
    // clears decide. With values 0xFFFC, 0xFFFD, 0xFFFE and 0xFFFF, fixed is 0xFFFC and deciding
    // is 0x0003; a word 0x3FFD has low bits 01 and matches index 1.
    const auto deciding = static_cast<uint16_t>(~fixed);
    const uint16_t current = GetConfigWord(word);
    for (size_t i = 0; i < options.size(); ++i)
        if ((options[i]->Value & deciding) == (current & deciding))
            return static_cast<int>(i);
    // The count, one past the last index, means no option agrees; ApplyConfigOption ignores such
    // an index.
    return static_cast<int>(options.size());
}

void ApplyConfigOption(int group, int word, int index)
{
    const std::vector<const TDeviceOption*> options = GroupOptions(group);
    if (index < 0 || static_cast<size_t>(index) >= options.size())
        return;
    const TDeviceOption& chosen = *options[static_cast<size_t>(index)];
    uint16_t value = GetConfigWord(word);
    // On Core16Bit devices the word is first ANDed with the Mask of each "CD<word>" option;
    // elsewhere the chosen value is ANDed into the word as it stands.
    if (Core16Bit)
        for (const TDeviceOption& option : DeviceOptions)
            if (NumberAfter(option.Key, "CD") == word) // "CD10" is word 10, not word 1
                value &= option.Mask;
    value &= chosen.Value;
    SetConfigWord(word, value);
    ApplyOptionTag(chosen);
}

std::string FindTaggedText(const std::string& name)
{
    for (const TDeviceOption& option : DeviceOptions)
        if (option.Key == "A" && option.RegisterName == name)
            return CutName(option.Text);
    return {};
}

std::vector<std::string> GetDeviceFunctions(const std::string& deviceName, int kind)
{
    std::vector<std::string> functions;
    if (DeviceIniPath.empty() || deviceName.empty())
        return functions;
    // A fresh TInfFile is loaded on every call, so the list shows the file as it is now; an
    // unreadable file gives an empty list and no message.
    TInfFile file;
    try {
        file.IniLoad(DeviceIniPath);
    } catch (const EInfFileError&) {
        return functions;
    }
    const std::string section = deviceName + (kind == bkSPI ? "_SPI" : "_I2C");
    for (const std::string& key : file.IniReadSectionKeys(section)) {
        // SameText ignores letter case, so keys such as "cc" or "Comment" are dropped too.
        if (!SameText(key, "CC") && !SameText(key, "COMMENT"))
            functions.push_back(key);
    }
    return functions;
}
