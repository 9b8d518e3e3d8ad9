/*
 * Builds the processor dialog's choices from the loaded device's option table and checks the
 * values typed into the dialog. ReadDeviceChoices walks DeviceOptions once, in order. Consecutive
 * "CF" options with one group number become one list, and the IOSC keys fill the oscillator list
 * and ProjectInfo. The typed-value parsers share WholeNumber, which reads "$" or "0x" hexadecimal,
 * else decimal. DeleteMplabProjectFiles removes the MPLAB side files that name the old device.
 */
#include "model/ProcessorChoices.h"

#include "model/PicDevice.h"
#include "model/ProjectFile.h"
#include "model/ProjectHeaders.h"
#include "model/Utils.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>

namespace {

// Only blanks are trimmed, not tabs; text of blanks alone gives "".
std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    // For "  ab " first is 2 and the last non-blank is 3, so the length is 3 - 2 + 1 = 2.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// A whole non-negative number: "$" or "0x" hexadecimal, else decimal.
std::optional<uint64_t> WholeNumber(const std::string& text)
{
    std::string digits = Trimmed(text);
    int base = 10;
    if (digits.starts_with("$")) {
        digits.erase(0, 1);
        base = 16;
    } else if (digits.starts_with("0x") || digits.starts_with("0X")) {
        digits.erase(0, 2);
        base = 16;
    }
    uint64_t value = 0;
    const char* last = digits.data() + digits.size();
    const auto [end, error] = std::from_chars(digits.data(), last, value, base);
    // The checks refuse a lone "$" or "0x", a sign, a value too large for 64 bits (from_chars then
    // reports an error) and trailing characters such as "12g".
    if (digits.empty() || error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

} // namespace

int ConfigWordOfKey(const std::string& key)
{
    // A key that is not "CF" plus a digit counts as word 1.
    if (key.size() < 3 || !key.starts_with("CF") || !std::isdigit(static_cast<unsigned char>(key[2])))
        return 1;
    const int digit = key[2] - '0';
    if (key.size() == 3)
        return digit;
    // "CF1L" gives 1, "CF1H" 2, "CF2L" 3, "CF2H" 4; any letter other than "L" gives 2d.
    return 2 * digit - (key[3] == 'L' ? 1 : 0);
}

TDeviceChoices ReadDeviceChoices()
{
    // The info is cleared first, so register, mask and multiplier keys the new device lacks are
    // left cleared.
    ClearProjectInfo();
    TDeviceChoices choices;
    for (const TDeviceOption& option : DeviceOptions) {
        if (option.Key == "CD0") {
            choices.DefaultConfigWord = option.Value;
        } else if (option.Key.starts_with("CF")) {
            // Only neighbouring options share a list: a group number that comes back after another
            // group starts a new list. The word comes from the key of the group's first option.
            if (choices.ConfigGroups.empty() || choices.ConfigGroups.back().Group != option.Group)
                choices.ConfigGroups.push_back({option.Group, ConfigWordOfKey(option.Key), option.GroupTitle, {}});
            choices.ConfigGroups.back().Options.push_back(option.OptionText);
        } else if (option.Key == "IOSC") {
            if (choices.InternalOscTitle.empty())
                choices.InternalOscTitle = option.GroupTitle;
            choices.InternalOscItems.push_back(option.OptionText);
        } else if (option.Key == "IOSCREG") {
            ProjectInfo.InternalOscRegister = option.RegisterName;
        } else if (option.Key == "IOSCMASK") {
            ProjectInfo.InternalOscMask = option.Value;
        } else if (option.Key == "IOSCMUL") {
            ProjectInfo.InternalOscMultiplier = option.Value;
        }
    }
    return choices;
}

std::optional<uint64_t> InternalOscFrequency(const std::string& item)
{
    const std::string text = Upper(item);
    const auto blank = text.find(' ');
    if (blank == std::string::npos)
        return std::nullopt;
    // The unit is the three characters after the first blank, compared upper-cased. For "31.25
    // kHz": number 31.25, scale 1e3, result 31250.
    const std::string unit = text.substr(blank + 1, 3);
    const double scale = unit == "KHZ" ? 1e3 : unit == "MHZ" ? 1e6 : unit == "GHZ" ? 1e9 : 0;
    double number = 0;
    const char* first = text.data();
    // from_chars reads a '.' decimal point regardless of locale, so "31,25 kHz" stops at the comma
    // and is refused.
    const auto [end, error] = std::from_chars(first, first + blank, number);
    if (scale == 0 || error != std::errc() || end != first + blank || number < 0)
        return std::nullopt;
    return static_cast<uint64_t>(std::llround(number * scale));
}

std::vector<int> DistinctInternalOscItems(const std::vector<std::string>& items, int chosen)
{
    std::vector<int> shown;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        const std::string& text = items[static_cast<size_t>(i)];
        // For items {"8 MHz","4 MHz","8 MHz"} with chosen 2, the entry 0 is replaced in place,
        // giving {2,1}. The chosen duplicate thus takes the first one's place in the list.
        const auto same =
            std::find_if(shown.begin(), shown.end(), [&](int k) { return items[static_cast<size_t>(k)] == text; });
        if (same == shown.end())
            shown.push_back(i);
        else if (i == chosen)
            *same = i;
    }
    return shown;
}

std::optional<uint32_t> ParseFosc(const std::string& text)
{
    const std::string digits = Trimmed(RemoveThousandsSep(text));
    // The all-digits check keeps out "$", "0x" and signs, so FOSC is decimal only. The range is
    // 100 up to UINT32_MAX.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    const auto value = WholeNumber(digits);
    if (!value || *value <= 99 || *value > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(*value);
}

std::optional<uint8_t> ParseCalibration(const std::string& text)
{
    const std::string digits = Trimmed(text);
    if (digits.size() > 2)
        return std::nullopt;
    // The "$" prefix makes the text always hexadecimal; an empty entry becomes a lone "$" and is
    // refused. At most two digits keep the value within uint8_t.
    const auto value = WholeNumber("$" + digits);
    if (!value)
        return std::nullopt;
    return static_cast<uint8_t>(*value);
}

std::optional<TUserRam> ParseUserRam(const std::string& start, const std::string& end, int& refusal)
{
    const auto bound = [](const std::string& text) -> std::optional<uint64_t> {
        if (Trimmed(text).empty() || Trimmed(text) == "$")
            return 0;
        const auto value = WholeNumber(text);
        if (!value || *value > PicDevice.HighestRamAddress)
            return std::nullopt;
        return value;
    };
    const auto first = bound(start);
    const auto last = bound(end);
    // refusal is set before each check, so a refused range carries the message of the check that
    // failed; success sets 0.
    refusal = UserRamOutsideMessage;
    if (!first || !last)
        return std::nullopt;
    TUserRam ram{static_cast<uint16_t>(*first), static_cast<uint16_t>(*last)};
    // A start of 0 sets the end to 0, so any end passes the order check.
    if (ram.Start == 0)
        ram.End = 0;
    refusal = UserRamOrderMessage;
    if (ram.Start > ram.End)
        return std::nullopt;
    refusal = 0;
    return ram;
}

void DeleteMplabProjectFiles(const std::string& projectFileName)
{
    if (projectFileName.empty())
        return;
    const std::filesystem::path project(projectFileName);
    // For "/p/motor.pic" the files are /p/motor.mcp, /p/motor.mcw and
    // /p/nbproject/configurations.xml and project.xml.
    const std::filesystem::path stem = project.parent_path() / project.stem();
    const std::filesystem::path nbproject = project.parent_path() / "nbproject";
    // With the error_code overload, missing files and failed removals are passed over without an
    // exception.
    std::error_code ignored;
    for (const std::filesystem::path& side :
         {std::filesystem::path(stem.string() + ".mcp"), std::filesystem::path(stem.string() + ".mcw"),
          nbproject / "configurations.xml", nbproject / "project.xml"})
        std::filesystem::remove(side, ignored);
}
