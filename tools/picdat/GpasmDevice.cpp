/*
 * Fills a TGpasmDevice from the "key: value" lines of one gpasm device report. Lines without a
 * colon and unknown keys are skipped. Config words, directives and options nest by their order: a
 * Directive attaches to the last Config Word and an Option to the last Directive, and one arriving
 * before its parent is dropped. Numeric keys take the first word of the value.
 */
#include "GpasmDevice.h"

#include <sstream>

#include "TextUtil.h"

namespace {

// "0x70 - 0x7F" into two numbers.
bool ParseRange(const std::string& text, uint32_t& first, uint32_t& last)
{
    // The separator is " - " with spaces on both sides; the result is true only when both ends
    // parse.
    const size_t dash = text.find(" - ");
    if (dash == std::string::npos)
        return false;
    return ParseNumber(Trim(text.substr(0, dash)), first) && ParseNumber(Trim(text.substr(dash + 3)), last);
}

// "address = 0x2007, mask = 0x3FFF, default = 0xFFFF"
TGpasmConfigWord ParseConfigWord(const std::string& text)
{
    TGpasmConfigWord word;
    // Parts without '=' and keys other than address, mask and default are skipped.
    for (const std::string& part : Split(text, ',')) {
        const size_t eq = part.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = Trim(part.substr(0, eq));
        uint32_t value = 0;
        // The result is ignored; value starts at 0 for each part.
        ParseNumber(Trim(part.substr(eq + 1)), value);
        if (key == "address")
            word.Address = value;
        else if (key == "mask")
            word.Mask = value;
        else if (key == "default")
            word.Default = value;
    }
    return word;
}

} // namespace

bool ParseGpasmDevice(const std::string& text, TGpasmDevice& device)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = Trim(line.substr(0, colon));
        const std::string value = Trim(line.substr(colon + 1));
        uint32_t number = 0;
        // Parsed for every line whatever the key; only the numeric keys below use it.
        ParseNumber(FirstWord(value), number);
        if (key == "Names") {
            const auto names = Split(value, ',');
            // With several comma-separated names the second one is kept, otherwise the only one.
            device.Name = names.size() > 1 ? Trim(names[1]) : Trim(names[0]);
        } else if (key == "Class") {
            device.Class = value;
        } else if (key == "Bank Size") {
            device.BankSize = number;
        } else if (key == "Bank Number") {
            device.BankCount = number;
        } else if (key == "Common RAM") {
            // HasCommonRam is true only when both ends of the range parse.
            device.HasCommonRam = ParseRange(value, device.CommonFirst, device.CommonLast);
        } else if (key == "Max. RAM Addr.") {
            device.MaxRam = number;
        } else if (key == "Access Split") {
            device.AccessSplit = number;
        } else if (key == "Page Size") {
            device.PageSize = number;
        } else if (key == "Page Number") {
            device.PageCount = number;
        } else if (key == "Program Size") {
            device.ProgramSize = number;
        } else if (key == "Idlocs Range") {
            device.HasIdLocs = true;
        } else if (key == "Config Range") {
            ParseRange(value, device.ConfigFirst, device.ConfigLast);
        } else if (key == "Config") {
            // A single "Config" address sets both ends; whichever of this and "Config Range" comes
            // later wins.
            device.ConfigFirst = device.ConfigLast = number;
        } else if (key == "Config Word") {
            device.ConfigWords.push_back(ParseConfigWord(value));
        } else if (key == "Directive" && !device.ConfigWords.empty()) {
            device.ConfigWords.back().Directives.push_back({value, {}});
        } else if (key == "Option" && !device.ConfigWords.empty() &&
                   !device.ConfigWords.back().Directives.empty()) {
            // "XT             = 0x0001 (default)"
            const size_t eq = value.find('=');
            // An Option without '=' is skipped and adds nothing.
            if (eq == std::string::npos)
                continue;
            TGpasmOption option;
            option.Name = Trim(value.substr(0, eq));
            const std::string rest = Trim(value.substr(eq + 1));
            ParseNumber(FirstWord(rest), option.Value);
            // An option is the default when "(default)" appears anywhere after the '='.
            option.IsDefault = rest.find("(default)") != std::string::npos;
            device.ConfigWords.back().Directives.back().Options.push_back(option);
        } else if (key == "EEPROM Range") {
            device.HasEeprom = ParseRange(value, device.EepromFirst, device.EepromLast);
        } else if (key == "Header File") {
            device.HeaderFile = value;
        } else if (key == "Linker Script") {
            device.LinkerScript = value;
        }
    }
    // A name is all that success needs; every other field may keep its default.
    return !device.Name.empty();
}
