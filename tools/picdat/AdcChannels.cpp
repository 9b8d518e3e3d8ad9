// Channel numbers follow the packages: on every part of a pin count the
// converter's channels lie on the same pins, and the header names which of
// those pins the device has and which it can make analog. Where the header
// names the channel pins itself (aliases "AN<n>" among the port bits) or
// the facts table gives them, those win.

#include "AdcChannels.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "HeaderBits.h"
#include "TextUtil.h"

namespace {

// Channel pins in channel order, port letter and bit ("A0" = RA0 or GP0).
const std::vector<std::string> SmallPackage = {"A0", "A1", "A2", "A4", "C0", "C1", "C2", "C3", "C6", "C7", "B4", "B5"};
const std::vector<std::string> EighteenPin = {"A0", "A1", "A2", "A3", "A4", "B6", "B7"};
const std::vector<std::string> LargePackage = {"A0", "A1", "A2", "A3", "A5", "E0", "E1", "E2", "B2", "B3",
                                               "B1", "B4", "B0", "B5", "C2", "C3", "C4", "C5", "C6", "C7",
                                               "D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7"};

// 8-, 14- and 20-pin parts have no full port B next to port C; 18-pin
// parts have port B but no port C.
const std::vector<std::string>& PackageLayout(const THeaderFile& h)
{
    const bool fullPortB = HasPin(h, "RB.0") && HasPin(h, "RB.3");
    if (fullPortB && h.HasRegister("PORTC"))
        return LargePackage;
    if (fullPortB)
        return EighteenPin;
    return SmallPackage;
}

bool IsGpio(const THeaderFile& h) { return h.HasBit("GPIO", "GP0"); }

// "A0" -> "RA.0", or "GP.0" on a device whose port A is GPIO.
std::string PinName(const THeaderFile& h, const std::string& portBit)
{
    if (portBit[0] == 'A' && IsGpio(h))
        return "GP." + portBit.substr(1);
    return std::string("R") + portBit[0] + "." + portBit.substr(1);
}

bool PinExists(const THeaderFile& h, const std::string& pin)
{
    if (StartsWith(pin, "GP."))
        return h.HasBit("GPIO", "GP" + pin.substr(3));
    return HasPin(h, pin);
}

// Aliases "AN<n>" among the bits of PORTx or GPIO.
std::vector<std::string> AliasPins(const THeaderFile& h)
{
    std::vector<std::string> pins(AdcChannelCount);
    for (const auto& [section, bits] : h.Bits) {
        const bool gpio = section == "GPIO";
        if (!gpio && !(StartsWith(section, "PORT") && section.size() == 5))
            continue;
        for (const auto& [name, bit] : bits) {
            if (!StartsWith(name, "AN") || name.size() < 3 || name.size() > 4 ||
                !std::all_of(name.begin() + 2, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
                continue;
            const size_t n = std::stoul(name.substr(2));
            if (n < AdcChannelCount && pins[n].empty())
                pins[n] = (gpio ? std::string("GP.") : std::string("R") + section[4] + ".") + std::to_string(bit);
        }
    }
    return pins;
}

// The facts table's "RA0" as "RA.0" ("-" for none stays empty).
std::vector<std::string> FactPins(const TDeviceFacts& f)
{
    std::vector<std::string> pins(AdcChannelCount);
    for (size_t n = 0; n < f.AnalogPins.size() && n < AdcChannelCount; ++n)
        if (f.AnalogPins[n].size() == 3)
            pins[n] = f.AnalogPins[n].substr(0, 2) + "." + f.AnalogPins[n].substr(2);
    return pins;
}

// ANSELx with a bit ANSx<b> for the pin: the pin can be made analog.
bool PortAnselHas(const THeaderFile& h, const std::string& pin)
{
    if (pin.size() != 4 || pin[0] != 'R')
        return false;
    return h.HasBit(std::string("ANSEL") + pin[1], std::string("ANS") + pin[1] + pin[3]);
}

bool HasPortAnsel(const THeaderFile& h)
{
    for (const char* reg : {"ANSELA", "ANSELB", "ANSELC", "ANSELD", "ANSELE"})
        if (h.HasRegister(reg))
            return true;
    return false;
}

// ANCON registers name the bit of every channel the package has: ANSEL<n>,
// or PCFG<n> on the J parts.
bool AnconHas(const THeaderFile& h, size_t n)
{
    const std::string digits = std::to_string(n);
    for (const char* reg : {"ANCON0", "ANCON1", "ANCON2"})
        if (h.HasBit(reg, "ANSEL" + digits) || h.HasBit(reg, "PCFG" + digits))
            return true;
    return false;
}

// Whether the package brings channel n out, by what selects its pin as
// analog: an ANSEL/ANSELH bit "ANS<n>", an analog-select bit "ANS<n>" in the
// control register, its ANCON bit, a port ANSELx bit of its pin, else the
// port pin itself on devices with a PCFG field (channels AN0..AN7 at most).
bool ChannelExists(const THeaderFile& h, const std::string& control, size_t n, const std::string& pin)
{
    const std::string ans = "ANS" + std::to_string(n);
    if (CountBits(h, "ANSEL", "ANS") + CountBits(h, "ANSELH", "ANS") + CountBits(h, "ANSEL0", "ANS"))
        return h.HasBit("ANSEL", ans) || h.HasBit("ANSELH", ans) || h.HasBit("ANSEL0", ans) || h.HasBit("ANSEL1", ans);
    if (CountBits(h, control, "ANS"))
        return h.HasBit(control, ans);
    if (CountBits(h, "ANCON0", "ANSEL") + CountBits(h, "ANCON0", "PCFG"))
        return AnconHas(h, n);
    if (pin.empty() || !PinExists(h, pin))
        return false;
    // The differential converter (a CHSN field in ADCON2) has its channels
    // on ports A, B and E; the analog selects of ports C and D serve its
    // op-amps.
    if (h.HasBit("ADCON2", "CHSN0") && (pin[1] == 'C' || pin[1] == 'D'))
        return false;
    if (HasPortAnsel(h))
        return PortAnselHas(h, pin);
    const int pcfgWidth = CountBits(h, "ADCON1", "PCFG");
    if (pcfgWidth == 0)
        return true;
    // An 18-pin part has AN0..AN3 on port A, and AN4 (RA4) with the 4-bit
    // field only.
    if (&PackageLayout(h) == &EighteenPin)
        return n < 4 || (n == 4 && pcfgWidth >= 4);
    return n < 8;
}

// A six-bit CHS field (16LF18313/18323) numbers the channels by port and
// pin: channel 8 * port + bit, ANA4 = 4, ANC0 = 16; the pins are those the
// port's ANSELx names (ANSA4, ANSC0).
constexpr int PortNumberedChsBits = 6;

std::vector<TAdcChannel> PortNumberedChannels(const THeaderFile& h)
{
    std::vector<TAdcChannel> channels(AdcChannelCount);
    for (size_t port = 0; port < AdcChannelCount / 8; ++port) {
        const char letter = static_cast<char>('A' + port);
        for (size_t bit = 0; bit < 8; ++bit)
            if (h.HasBit(std::string("ANSEL") + letter, std::string("ANS") + letter + std::to_string(bit)))
                channels[port * 8 + bit] = {true, std::string("R") + letter + "." + std::to_string(bit)};
    }
    return channels;
}

} // namespace

std::string AdcControlRegister(const THeaderFile& h)
{
    for (const char* reg : {"ADCON0", "ADCON"})
        if (h.HasRegister(reg))
            return reg;
    return {};
}

std::vector<TAdcChannel> AdcChannelsOf(const TDeviceSource& s)
{
    const THeaderFile& h = s.Header;
    const std::string control = AdcControlRegister(h);
    const size_t selectable = IsGroupConverter(h) ? GroupCount * GroupSelectValues : size_t(1) << CountBits(h, control, "CHS");
    const size_t reachable = std::min<size_t>(AdcChannelCount, selectable);
    std::vector<TAdcChannel> channels(AdcChannelCount);
    if (s.Facts && !s.Facts->AnalogPins.empty()) {
        const std::vector<std::string> facts = FactPins(*s.Facts);
        for (size_t n = 0; n < reachable; ++n)
            channels[n] = {!facts[n].empty(), facts[n]};
        return channels;
    }
    if (CountBits(h, control, "CHS") == PortNumberedChsBits)
        return PortNumberedChannels(h);
    const std::vector<std::string> aliases = AliasPins(h);
    const std::vector<std::string>& layout = PackageLayout(h);
    const bool named = std::any_of(aliases.begin(), aliases.end(), [](const std::string& p) { return !p.empty(); });
    for (size_t n = 0; n < reachable; ++n) {
        // Headers that name channel pins leave some out: AN0..AN3 lie on
        // RA0..RA3 in every package (the 18F2525 family names AN4 alone).
        if (named && (!aliases[n].empty() || n >= 4)) {
            channels[n] = {!aliases[n].empty(), aliases[n]};
            continue;
        }
        const std::string pin = n < layout.size() ? PinName(h, layout[n]) : std::string();
        const bool exists = s.Facts && s.Facts->HasAdc ? static_cast<int>(n) < s.Facts->AdcChannels
                                                       : ChannelExists(h, control, n, pin);
        if (exists)
            channels[n] = {true, pin};
    }
    return channels;
}

bool IsGroupConverter(const THeaderFile& h) { return h.HasBit("ADCHS", "GASEL0"); }

std::string GroupSelectBits(const THeaderFile& h, size_t n)
{
    const std::string group(1, "ABCD"[n % GroupCount]);
    const int at = h.BitOf("ADCHS", "G" + group + "SEL0");
    return BitText(static_cast<uint32_t>(n / GroupCount) << at);
}

std::string AdcControlBits(const THeaderFile& h, const std::string& control, size_t n)
{
    uint32_t value = BitValue(h, control, "ADON") | BitValue(h, control, "ADCS1") | BitValue(h, control, "ADRMD");
    // Single-channel mode (ACSCH clear) converts the group ACMOD names.
    if (IsGroupConverter(h))
        return BitText(value | static_cast<uint32_t>(n % GroupCount) << h.BitOf(control, "ACMOD0"));
    for (int k = 0; k < PortNumberedChsBits; ++k)
        if (n & (size_t(1) << k))
            value |= BitValue(h, control, "CHS" + std::to_string(k));
    for (int k = 0; k < 8; ++k)
        value |= BitValue(h, control, "ANS" + std::to_string(k));
    return BitText(value);
}

uint32_t Adcon1ClockBits(const THeaderFile& h)
{
    if (h.HasBit("ADCON1", "ADCS1"))
        return BitValue(h, "ADCON1", "ADCS1");
    const bool enhancedLayout = h.BitOf("ADCON1", "ADFM") == 7 && h.HasBit("ADCON1", "ADPREF0");
    return enhancedLayout ? 1u << 5 : 0;
}

uint32_t Adcon2Bits(const THeaderFile& h)
{
    if (h.HasBit("ADCON2", "ADCS1"))
        return BitValue(h, "ADCON2", "ADCS1") | BitValue(h, "ADCON2", "ACQT1");
    uint32_t negativeInput = 0;
    for (int k = 0; k < 4; ++k)
        negativeInput |= BitValue(h, "ADCON2", "CHSN" + std::to_string(k));
    return negativeInput;
}

std::string PortConfigBits(const THeaderFile& h, size_t n)
{
    const int width = CountBits(h, "ADCON1", "PCFG");
    if (width == 0)
        return {};
    // One bit per pin (1 = digital): only the channel's bit clear. Besides
    // the wide fields (18F1220: PCFG6:0) the 18F1230/1330 have one: four
    // PCFG bits beside a single reference bit, where the table of the
    // 18F4520 family sits beside VCFG1:VCFG0.
    const bool perPin = width > 4 || (h.HasRegister("ADCON2") && !h.HasBit("ADCON1", "VCFG1") &&
                                      !h.HasBit("ADCON1", "VCFG1_ADCON1"));
    if (perPin) {
        uint32_t all = 0;
        for (int k = 0; k < width; ++k)
            all |= BitValue(h, "ADCON1", "PCFG" + std::to_string(k));
        return BitText(all & ~BitValue(h, "ADCON1", "PCFG" + std::to_string(n)));
    }
    // The PIC18 table: AN0..ANm analog for the value 14 - m.
    if (h.HasRegister("ADCON2"))
        return BitText(n <= 12 ? 14 - static_cast<uint32_t>(n) : 0);
    // The 8-pin parts' 3-bit table (12C671, 12CE673, 16C433) differs from
    // the 16C7x one; 000 makes all four channels analog with VDD as
    // reference on both.
    if (h.HasRegister("GPIO"))
        return BitText(0);
    // The 2-bit field: AN0, AN1 analog at 2, all four at 0.
    if (width == 2)
        return BitText(n < 2 ? 2 : 0);
    // The 16C7x / 16F87x table: AN0, AN1, AN3 analog at 4, AN0..AN4 at 2,
    // all eight at 0; the 4-bit field has AN0 alone at 14 (3 bits: digital).
    static constexpr uint8_t table[8] = {0x04, 0x04, 0x02, 0x04, 0x02, 0x00, 0x00, 0x00};
    if (n == 0 && width == 4)
        return BitText(0x0E);
    return BitText(n < 8 ? table[n] : 0);
}

std::string AnselSuffix(const THeaderFile& h, size_t n, const std::string& pin)
{
    // ANS<n>, or AN<n> in the 12F615's ANSEL.
    for (const std::string& name : {"ANS" + std::to_string(n), "AN" + std::to_string(n)})
        for (const char* suffix : {"", "H", "0", "1"}) {
            const std::string reg = std::string("ANSEL") + suffix;
            if (h.HasBit(reg, name))
                return std::string(suffix) + "," + std::to_string(h.BitOf(reg, name));
        }
    if (pin.size() == 4 && pin[0] == 'R' && h.HasRegister(std::string("ANSEL") + pin[1]))
        return std::string(1, pin[1]) + "," + pin.substr(3);
    return {};
}
