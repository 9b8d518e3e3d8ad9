// Configuration options of a device: one group per gpasm directive, one
// option per setting, plus the per-word defaults, the tagged bits and the
// internal oscillator choices.

#include <map>

#include "DeviceBuilder.h"
#include "TextUtil.h"

TDeviceOption OptionEntry(const std::string& key, const std::string& reg, const std::string& text)
{
    TDeviceOption o;
    o.Key = key;
    o.RegisterName = reg;
    o.Text = text;
    return o;
}

namespace {

// Titles shown above each drop-down list; gputils' directive name otherwise.
const std::map<std::string, std::string> GroupTitles = {
    {"FOSC", "Oscillator"}, {"OSC", "Oscillator"}, {"FOSC2", "Oscillator select"},
    {"WDT", "Watchdog timer"}, {"WDTE", "Watchdog timer"}, {"WDTEN", "Watchdog timer"},
    {"WDTPS", "Watchdog postscaler"}, {"PWRTE", "Power-up timer"}, {"PWRT", "Power-up timer"},
    {"PWRTEN", "Power-up timer"}, {"MCLRE", "MCLR pin function"}, {"CP", "Code protection"},
    {"CP0", "Code protection block 0"}, {"CP1", "Code protection block 1"}, {"CP2", "Code protection block 2"},
    {"CP3", "Code protection block 3"}, {"CPB", "Boot block code protection"}, {"CPD", "Data EEPROM protection"},
    {"BOREN", "Brown-out reset"}, {"BOR", "Brown-out reset"}, {"BORV", "Brown-out reset voltage"},
    {"BOR4V", "Brown-out reset voltage"}, {"IESO", "Internal/external switchover"},
    {"FCMEN", "Fail-safe clock monitor"}, {"LVP", "Low-voltage programming"}, {"DEBUG", "In-circuit debugger"},
    {"STVREN", "Stack overflow reset"}, {"STVR", "Stack overflow reset"}, {"XINST", "Extended instruction set"},
    {"CCP2MX", "CCP2 pin"}, {"CCPMX", "CCP1 pin"}, {"CCP1MX", "CCP1 pin"}, {"WRT", "Flash write protection"},
    {"WRTC", "Configuration write protection"}, {"WRTB", "Boot block write protection"},
    {"WRTD", "Data EEPROM write protection"}, {"EBTRB", "Boot block table read protection"},
    {"CLKOUTEN", "Clock out"}, {"PLLEN", "4x PLL"}, {"LPT1OSC", "Low-power timer 1 oscillator"},
    {"LPBOR", "Low-power brown-out reset"}, {"PBADEN", "PORTB A/D inputs at reset"}, {"BBSIZ", "Boot block size"},
    {"PLLDIV", "PLL prescaler"}, {"CPUDIV", "CPU clock postscaler"}, {"USBDIV", "USB clock source"},
    {"VREGEN", "USB voltage regulator"}, {"ICPRT", "Dedicated ICSP port"}, {"PRICLKEN", "Primary clock"},
    {"HFOFST", "HFINTOSC fast start-up"}, {"MCLR", "MCLR pin function"}, {"MCPU", "Master clear pull-up"},
    {"IOSCFS", "Internal oscillator frequency"}, {"VCAPEN", "Voltage regulator capacitor"},
};

std::string GroupTitle(const std::string& directive)
{
    if (const auto it = GroupTitles.find(directive); it != GroupTitles.end())
        return it->second;
    if (StartsWith(directive, "EBTR"))
        return "Table read protection block " + directive.substr(4);
    if (StartsWith(directive, "WRT"))
        return "Write protection block " + directive.substr(3);
    return directive;
}

bool IsWatchdogDirective(const std::string& d) { return d == "WDT" || d == "WDTE" || d == "WDTEN"; }
bool IsOscillatorDirective(const std::string& d) { return d == "FOSC" || d == "OSC"; }

// "CCPMX"/"CCP2MX" options named after a pin ("RB0") route a CCP unit.
std::string CcpTagOf(const std::string& directive)
{
    if (directive == "CCPMX")
        return "CCP1";
    if (StartsWith(directive, "CCP") && directive.size() == 6 && directive.substr(4) == "MX")
        return "CCP" + directive.substr(3, 1);
    return {};
}

std::string PinTextOf(const std::string& option)
{
    if (option.size() == 3 && option[0] == 'R' && std::isalpha(static_cast<unsigned char>(option[1])) &&
        std::isdigit(static_cast<unsigned char>(option[2])))
        return option.substr(0, 2) + "." + option.substr(2);
    return {};
}

// The header symbol of an option carries its readable text; PIC18 symbols
// end with the configuration byte ("_OSC_XT_1H").
std::string OptionText(const THeaderFile& h, const std::string& directive, const std::string& option, const std::string& suffix)
{
    const std::string base = "_" + directive + "_" + option;
    for (const std::string& symbol : {base + suffix, base}) {
        const auto it = h.Symbols.find(symbol);
        if (it != h.Symbols.end() && !it->second.Comment.empty())
            return it->second.Comment;
    }
    return directive + " = " + option;
}

struct TWordInfo {
    std::string Key;  // "CF1", "CF1H"
    std::string Suffix; // "_1H" on PIC18
    int Number = 1;   // configuration word number 1..14
};

TWordInfo WordInfo(const TGpasmDevice& g, bool pic18, size_t index, const TGpasmConfigWord& w)
{
    TWordInfo info;
    if (pic18) {
        const uint32_t offset = w.Address - g.ConfigFirst;
        const std::string pair = std::to_string(offset / 2 + 1) + (offset % 2 ? "H" : "L");
        info.Key = "CF" + pair;
        info.Suffix = "_" + pair;
        info.Number = static_cast<int>(offset) + 1;
    } else {
        info.Number = static_cast<int>(index) + 1;
        info.Key = "CF" + std::to_string(info.Number);
    }
    return info;
}

uint32_t DirectiveMask(const TGpasmDirective& d)
{
    uint32_t mask = 0;
    for (const auto& o : d.Options)
        mask |= o.Value;
    return mask;
}

// Bits the source names by a tag, whatever the header calls them: "T0IF"
// and "T0IE" the timer-0 bits, "RBIF" and "RBIE" the port-change bits (in
// INTCON, or on newer devices in PIR0 and PIE0), "GO" the A/D converter's
// start bit (GO_NOT_DONE or ADGO in some headers).
void AddTaggedBits(const THeaderFile& h, std::vector<TDeviceOption>& options)
{
    struct TBitTag {
        std::string Tag;
        std::vector<std::string> Registers;
        std::vector<std::string> Names;
    };
    const TBitTag tags[] = {
        {"T0IF", {"INTCON", "PIR0"}, {"T0IF", "TMR0IF"}},
        {"T0IE", {"INTCON", "PIE0"}, {"T0IE", "TMR0IE"}},
        {"RBIF", {"INTCON", "PIR0"}, {"RBIF", "IOCIF", "GPIF", "RABIF", "RAIF"}},
        {"RBIE", {"INTCON", "PIE0"}, {"RBIE", "IOCIE", "GPIE", "RABIE", "RAIE"}},
        {"GO", {"ADCON0", "ADCON"}, {"GO", "GO_DONE", "GO_NOT_DONE", "ADGO"}},
    };
    for (const TBitTag& tag : tags) {
        const auto found = [&]() -> std::string {
            for (const std::string& reg : tag.Registers)
                for (const std::string& name : tag.Names)
                    if (h.HasBit(reg, name))
                        return reg + "," + name;
            return {};
        }();
        if (!found.empty())
            options.push_back(OptionEntry("A", tag.Tag, found));
    }
}

// Internal oscillator frequencies in IRCF order: the classic 3-bit field
// (bits 6..4 of OSCCON), the enhanced mid-range 4-bit field (bits 6..3).
void AddInternalOscillator(const TDeviceSource& s, std::vector<TDeviceOption>& options)
{
    const THeaderFile& h = s.Header;
    std::vector<std::string> items;
    int lowBit = h.BitOf("OSCCON", "IRCF0");
    if (lowBit < 0)
        return;
    const bool fourBits = h.HasBit("OSCCON", "IRCF3");
    if (s.Facts && !s.Facts->InternalOsc.empty())
        items = s.Facts->InternalOsc;
    else if (fourBits)
        items = {"31 kHz", "31 kHz", "31.25 kHz", "31.25 kHz", "62.5 kHz", "125 kHz", "250 kHz", "500 kHz",
                 "125 kHz", "250 kHz", "500 kHz", "1 MHz", "2 MHz", "4 MHz", "8 MHz", "16 MHz"};
    else
        items = {"31 kHz", "125 kHz", "250 kHz", "500 kHz", "1 MHz", "2 MHz", "4 MHz", "8 MHz"};
    const uint32_t fieldMask = (fourBits ? 15u : 7u) << lowBit;
    for (const std::string& item : items) {
        TDeviceOption o = OptionEntry("IOSC", "", "");
        o.GroupTitle = "Internal oscillator";
        o.OptionText = item;
        options.push_back(o);
    }
    options.push_back(OptionEntry("IOSCREG", "OSCCON", ""));
    TDeviceOption mask = OptionEntry("IOSCMASK", "", "");
    mask.Value = static_cast<uint16_t>(0xFF & ~fieldMask);
    options.push_back(mask);
    TDeviceOption mul = OptionEntry("IOSCMUL", "", "");
    mul.Value = static_cast<uint16_t>(1u << lowBit);
    options.push_back(mul);
}

TDeviceOption Constant(const std::string& name, uint32_t value, const std::string& text)
{
    TDeviceOption o = OptionEntry("C", name, "");
    o.Value = static_cast<uint16_t>(value);
    o.ValueHigh = static_cast<uint16_t>(value >> 16);
    o.OptionText = text;
    return o;
}

// The source names every configuration word it writes ("_CONFIG1",
// "_CONFIG1L") and the baseline page bits ("PA0", "PA1"). Some gputils
// headers lack them (the J-series and PIC18C headers name no configuration
// byte, the 16F707 calls its first word "_CONFIG", the 16C56 names no page
// bit), so the source defines the missing ones among its constants.
void AddMissingConstants(const TDeviceSource& s, const TPicDevice& d, std::vector<TDeviceOption>& options)
{
    const TGpasmDevice& g = s.Gpasm;
    const auto missing = [&](const std::string& name) { return !s.Header.Symbols.count(name); };
    const bool pic18 = d.CoreFamily == cfPic18;
    for (size_t i = 0; i < g.ConfigWords.size(); ++i) {
        const uint32_t address = g.ConfigWords[i].Address;
        const std::string name = pic18 ? "_CONFIG" + WordInfo(g, true, i, g.ConfigWords[i]).Suffix.substr(1)
                                       : "_CONFIG" + std::to_string(i + 1);
        const bool named = pic18 || d.ConfigWordCount >= 2; // a single word is written without a name
        if (named && missing(name))
            options.push_back(Constant(name, address, "configuration word address"));
    }
    if (d.CoreFamily == cfBaseline && d.RomPages > 1) {
        // STATUS bits 5 and 6 select the ROM page on the 12-bit core.
        if (missing("PA0"))
            options.push_back(Constant("PA0", 5, "page select bit 0"));
        if (missing("PA1"))
            options.push_back(Constant("PA1", 6, "page select bit 1"));
    }
}

} // namespace

void AddConfigOptions(const TDeviceSource& s, TBuiltDevice& built)
{
    const TGpasmDevice& g = s.Gpasm;
    const bool pic18 = built.Device.CoreFamily == cfPic18;
    auto& options = built.Options;

    // Every word starts from CD0 and options AND their bits in; on PIC18 a
    // word left at 65535 is not written at all.
    uint32_t allBits = 0;
    for (const auto& w : g.ConfigWords)
        allBits |= w.Mask;
    TDeviceOption cd0 = OptionEntry("CD0", "", "");
    cd0.Value = pic18 ? 0xFFFF : static_cast<uint16_t>(allBits);
    cd0.Mask = 0xFFFF;
    options.push_back(cd0);

    uint16_t group = 0;
    for (size_t i = 0; i < g.ConfigWords.size(); ++i) {
        const TGpasmConfigWord& w = g.ConfigWords[i];
        const TWordInfo info = WordInfo(g, pic18, i, w);
        uint32_t covered = 0, defaults = 0;
        for (const auto& d : w.Directives) {
            covered |= DirectiveMask(d);
            for (const auto& o : d.Options)
                if (o.IsDefault)
                    defaults |= o.Value;
        }
        // The word's default value ("Default" button), and on PIC18 the bits
        // kept when the word is built: all the options decide plus the
        // other bits that are 1 by default. A PIC18 bit no directive names
        // (such as DEBUG on some devices) keeps its erased state, as the
        // processor dialog's word built from CD0 does.
        TDeviceOption cd = OptionEntry("CD" + std::to_string(info.Number), "", "");
        const uint32_t unset = pic18 ? w.Default : allBits; // bits no option decides
        cd.Value = static_cast<uint16_t>(((unset & ~covered) | defaults) & 0xFFFF);
        cd.Mask = pic18 ? static_cast<uint16_t>(covered | (w.Default & 0xFF)) : 0xFFFF;
        options.push_back(cd);

        for (const auto& d : w.Directives) {
            ++group;
            const uint32_t mask = DirectiveMask(d);
            const std::string tagCcp = CcpTagOf(d.Name);
            for (const auto& o : d.Options) {
                TDeviceOption opt = OptionEntry(info.Key, d.Name, "");
                opt.Group = group;
                opt.GroupTitle = GroupTitle(d.Name);
                opt.Value = static_cast<uint16_t>((~mask | o.Value) & 0xFFFF);
                opt.Mask = static_cast<uint16_t>(mask);
                opt.OptionText = OptionText(s.Header, d.Name, o.Name, info.Suffix);
                if (IsWatchdogDirective(d.Name))
                    opt.Tag = (o.Name == "OFF" || o.Name == "SWDTEN" || o.Name == "SWON") ? "NWDT" : "WDT";
                else if (IsOscillatorDirective(d.Name) && Upper(o.Name).find("INT") != std::string::npos)
                    opt.Tag = "IOSC";
                else if (!tagCcp.empty() && !PinTextOf(o.Name).empty()) {
                    opt.Tag = tagCcp;
                    opt.Text = PinTextOf(o.Name);
                }
                options.push_back(opt);
            }
        }
    }
    AddTaggedBits(s.Header, options);
    AddInternalOscillator(s, options);
    AddMissingConstants(s, built.Device, options);
}
