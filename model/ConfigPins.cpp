#include "model/ConfigPins.h"

#include "model/DeviceConfig.h"
#include "model/DeviceLacks.h"
#include "model/PicDevice.h"
#include "model/ProcessorChoices.h"
#include "model/ProjectHeaders.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>

namespace {

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A clause that leaves its pins to the ports: "I/O function on RA4/OSC2",
// "MCLR pin function is digital input", "RA3 input pin enabled; MCLR
// disabled", "RB3/MCLR Functions as RB3", "MCLR tied to VDD",
// "MCLR pin is alternate function", "RE3 input is enabled in 40-pin devices".
bool LeavesPinsFree(const std::string& clause)
{
    static const std::regex asPortPin(R"(\bas (R[A-J][0-7]|GP[0-7])\b)");
    if (Has(clause, "input pin disabled"))
        return false;
    return Has(clause, "I/O") || Has(clause, "digital input") || Has(clause, "input pin enabled") ||
           Has(clause, "input enabled") || Has(clause, "input is enabled") || Has(clause, "disabled") ||
           Has(clause, "tied") || Has(clause, "alternate function") || std::regex_search(clause, asPortPin);
}

// "RA.3", or "GP.3" on a GPIO device; "" when the device lacks it.
std::string DevicePin(char port, int bit)
{
    const std::string pin = port == 'G' ? "GP." + std::to_string(bit) : std::string("R") + port + "." + std::to_string(bit);
    return DeviceLacksPort(pin) ? "" : pin;
}

std::string FirstPortPin(int bit) { return DevicePin(PicDevice.GpioPorts ? 'G' : 'A', bit); }

// The package's pins of functions an option names without any port pin:
// MCLR on RE3 where port E has it, else on RA3/GP3; OSC1 on RA7 and OSC2 on
// RA6 on packages with either (the 18F4550's OSC1 has a pin of its own),
// else OSC1 on RA5 and OSC2 on RA4 (GP5/GP4).
std::vector<std::string> FunctionPins(const std::string& clause)
{
    std::vector<std::string> pins;
    if (Has(clause, "MCLR")) {
        const std::string re3 = DevicePin('E', 3);
        pins.push_back(re3.empty() ? FirstPortPin(3) : re3);
    }
    const bool high = !DevicePin('A', 7).empty() || !DevicePin('A', 6).empty();
    const std::string osc1 = high ? DevicePin('A', 7) : FirstPortPin(5);
    const std::string osc2 = high ? DevicePin('A', 6) : FirstPortPin(4);
    static const std::regex crystalText(R"(\b(LP|XT|HS)\b|[Cc]rystal|[Rr]esonator)");
    static const std::regex clockInText(R"(\bEC\b|External RC|CLKIN|\bOSC1\b)");
    static const std::regex clockOutText(R"(CLKOUT|\bOSC2\b)");
    const bool crystal = std::regex_search(clause, crystalText);
    if (crystal || std::regex_search(clause, clockInText))
        pins.push_back(osc1);
    if (crystal || std::regex_search(clause, clockOutText))
        pins.push_back(osc2);
    return pins;
}

} // namespace

// Where the text names port pins at all ("MCLR pin enabled, RA5 input pin
// disabled") those are the pins.
std::vector<std::string> PinsTakenBy(const std::string& text)
{
    // Every pin a block names is checked against the configuration: each
    // option text is read once per device.
    static std::map<std::string, std::vector<std::string>> read;
    const std::string key = PicDevice.Name + '\n' + text;
    if (const auto known = read.find(key); known != read.end())
        return known->second;
    std::vector<std::string> taken;
    static const std::regex separator(R"(\s*(,|;| and )\s*)");
    static const std::regex portPin(R"(\b(R([A-J])([0-7])|GP([0-7]))\b)");
    const bool namesPins = std::regex_search(text, portPin);
    for (std::sregex_token_iterator it(text.begin(), text.end(), separator, -1), end; it != end; ++it) {
        const std::string clause = *it;
        if (LeavesPinsFree(clause))
            continue;
        std::vector<std::string> named;
        for (std::sregex_iterator m(clause.begin(), clause.end(), portPin), mend; m != mend; ++m) {
            const std::smatch& p = *m;
            named.push_back(p[2].matched ? DevicePin(p[2].str()[0], p[3].str()[0] - '0')
                                         : DevicePin('G', p[4].str()[0] - '0'));
        }
        if (!namesPins)
            named = FunctionPins(clause);
        for (const std::string& pin : named)
            if (!pin.empty())
                taken.push_back(pin);
    }
    read.emplace(key, taken);
    return taken;
}

// The settings that give pins away: oscillator, clock output and MCLR.
// Multiplexing settings (CCP2MX) only move a unit's pin, which stays free
// while the unit is unused.
bool TakesPins(const std::string& field)
{
    static const std::set<std::string> fixed = {"OSC", "FEXTOSC", "RSTOSC", "CLKOUTEN", "MCLRE", "MCLR"};
    const auto wordCharacter = [](unsigned char c) { return std::isalnum(c) || c == '_'; };
    return fixed.contains(field) ||
           (field.starts_with("FOSC") && std::all_of(field.begin() + 4, field.end(), wordCharacter));
}

std::vector<TTakenPin> ConfigurationTakenPins()
{
    // Asked for every pin a block names: read again only when the device or
    // its configuration words change.
    static std::string readFor;
    static decltype(ProjectSettings.ConfigWords) readWords{};
    static std::vector<TTakenPin> read;
    if (readFor == PicDevice.Name && readWords == ProjectSettings.ConfigWords && !readFor.empty())
        return read;
    std::vector<TTakenPin> pins;
    std::set<int> groups;
    for (const TDeviceOption& option : DeviceOptions)
        if (option.Key.starts_with("CF") && option.Group > 0 && TakesPins(option.RegisterName) &&
            groups.insert(option.Group).second) {
            std::vector<const TDeviceOption*> options;
            for (const TDeviceOption& o : DeviceOptions)
                if (o.Group == option.Group)
                    options.push_back(&o);
            const size_t chosen = static_cast<size_t>(FindConfigOption(option.Group, ConfigWordOfKey(option.Key)));
            if (chosen >= options.size())
                continue;
            for (const std::string& pin : PinsTakenBy(options[chosen]->OptionText))
                if (std::none_of(pins.begin(), pins.end(), [&](const TTakenPin& t) { return t.Pin == pin; }))
                    pins.push_back({pin, options[chosen]->OptionText});
        }
    readFor = PicDevice.Name;
    readWords = ProjectSettings.ConfigWords;
    read = pins;
    return pins;
}
