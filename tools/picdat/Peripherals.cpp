// Peripheral facts: A/D converter, UARTs, MSSP pins, CCP units, comparators
// and program-memory self-write. The facts table wins where it has an entry;
// otherwise the rules below derive a value from the registers and bit names
// of the gputils header.

#include <algorithm>
#include <bitset>
#include <cctype>

#include "AdcChannels.h"
#include "DeviceBuilder.h"
#include "HeaderBits.h"
#include "TextUtil.h"

namespace {

// Pin "R" + port letter + "." + bit for the first PORTx bit section that
// names one of the functions; empty when none does (PIC18 headers carry
// these aliases, the 12/14-bit headers do not).
std::string PinOfFunction(const THeaderFile& h, const std::vector<std::string>& functions)
{
    for (const std::string& f : functions)
        for (const auto& [section, bits] : h.Bits) {
            if (!StartsWith(section, "PORT") || section.size() != 5)
                continue;
            for (const auto& [name, bit] : bits)
                if (name == f)
                    return std::string("R") + section[4] + "." + std::to_string(bit);
        }
    return {};
}

// The number text of the PIRn register that carries one of the flag bits.
std::string InterruptRegisterOf(const THeaderFile& h, const std::vector<std::string>& flags)
{
    for (const auto& [section, bits] : h.Bits) {
        if (!StartsWith(section, "PIR"))
            continue;
        for (const auto& [name, bit] : bits)
            if (std::find(flags.begin(), flags.end(), name) != flags.end())
                return section.substr(3);
    }
    return {};
}

void AddAdc(const TDeviceSource& s, TPicDevice& d, std::vector<TDeviceOption>& options)
{
    const THeaderFile& h = s.Header;
    const std::string control = AdcControlRegister(h);
    if (control.empty())
        return;
    const std::vector<TAdcChannel> channels = AdcChannelsOf(s);
    d.HasAdc = true;
    d.AdcChannels = static_cast<uint16_t>(std::count_if(channels.begin(), channels.end(), [](const TAdcChannel& c) { return c.Exists; }));
    d.AdcResolution = static_cast<uint16_t>(s.Facts && s.Facts->HasAdc ? s.Facts->AdcBits : (h.HasRegister("ADRESL") ? 10 : 8));
    for (const char* reg : {"ADCON0", "ADCON1", "ADCON2"})
        if (h.HasBit(reg, "ADFM"))
            d.AdcJustifyRegister = reg;

    const bool pcfg = h.HasBit("ADCON1", "PCFG0");
    if (pcfg) {
        d.AdcOffSetsAdcon1 = d.AdcShutOffSetsAdcon1 = d.AdcPerChannelAdcon1 = true;
        d.AdcOffAdcon1Value = d.AdcShutOffAdcon1Value = AllDigitalAdcon1(h);
    } else if (Adcon1ClockBits(h)) {
        d.AdcPerChannelAdcon1 = true; // conversion clock Fosc/32 lives in ADCON1
    }
    const uint32_t adcon2 = Adcon2Bits(h);
    d.AdcPerChannelAdcon2 = adcon2 != 0;
    d.AdcOffClearsAdcon2 = h.HasRegister("ADCON2");
    d.AdcPerChannelAncon = h.HasRegister("ANCON0");
    d.AdcAnconSetIsDigital = CountBits(h, "ANCON0", "PCFG") > 0;
    d.AdcAnconBehindAdshr = h.HasBit("WDTCON", "ADSHR");

    for (size_t n = 0; n < AdcChannelCount; ++n) {
        if (!channels[n].Exists)
            continue;
        d.AdcAdcon0Bits[n] = AdcControlBits(h, control, n);
        if (pcfg)
            d.AdcAdcon1Bits[n] = PortConfigBits(h, n);
        else if (d.AdcPerChannelAdcon1)
            d.AdcAdcon1Bits[n] = BitText(Adcon1ClockBits(h));
        if (adcon2)
            d.AdcAdcon2Bits[n] = BitText(adcon2);
        d.AdcAnselSuffix[n] = AnselSuffix(h, n, channels[n].Pin);
        if (!d.AdcAnselSuffix[n].empty())
            d.AdcPerChannelAnsel = true;
        if (!channels[n].Pin.empty())
            options.push_back(OptionEntry("A", "AN" + std::to_string(n), channels[n].Pin));
    }
}

// The first of the names that the header has as a register, else empty.
std::string FirstRegister(const THeaderFile& h, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        if (h.HasRegister(name))
            return name;
    return {};
}

// "PIE4,TX2IE": the first of the bit names found in a register whose name
// begins with the prefix ("PIE" or "PIR"), else empty.
std::string FirstBitIn(const THeaderFile& h, const std::string& prefix, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        for (const auto& [section, bits] : h.Bits) {
            if (!StartsWith(section, prefix))
                continue;
            for (const auto& [bit, position] : bits)
                if (bit == name)
                    return section + "," + bit;
        }
    return {};
}

// UART u's registers and interrupt bits as the header spells them, as
// tagged texts: "SPBRG1" -> "SP1BRG", "TX1IE" -> "PIE1,TXIE". Headers mix
// "TXSTA2", "TX2STA" and a plain "TXSTA" for the first UART, and some
// define TX1IE without TXIE; the plain spelling goes first on a device
// with one UART, the numbered one on a device with several.
void AddUartNames(const THeaderFile& h, int u, bool single, std::vector<TDeviceOption>& options)
{
    const std::string k = std::to_string(u);
    const auto ordered = [&](const std::string& plain, std::vector<std::string> numbered) {
        if (u == 1)
            numbered.insert(single ? numbered.begin() : numbered.end(), plain);
        return numbered;
    };
    const std::pair<std::string, std::string> registers[] = {
        {"SPBRG", "SP" + k + "BRG"}, {"TXSTA", "TX" + k + "STA"}, {"RCSTA", "RC" + k + "STA"},
        {"TXREG", "TX" + k + "REG"}, {"RCREG", "RC" + k + "REG"},
    };
    for (const auto& [plain, inner] : registers) {
        const std::string name = FirstRegister(h, ordered(plain, {plain + k, inner, inner + "L"}));
        if (!name.empty())
            options.push_back(OptionEntry("A", plain + k, name));
    }
    for (const std::string kind : {"TX", "RC"})
        for (const auto& [suffix, prefix] : {std::pair<std::string, std::string>{"IE", "PIE"}, {"IF", "PIR"}}) {
            const std::string bit = FirstBitIn(h, prefix, ordered(kind + suffix, {kind + k + suffix}));
            if (!bit.empty())
                options.push_back(OptionEntry("A", kind + k + suffix, bit));
        }
}

int UartCountOf(const THeaderFile& h)
{
    int count = 0;
    if (h.HasRegister("TXSTA") || h.HasRegister("TXSTA1") || h.HasRegister("TX1STA"))
        count = 1;
    for (int u = 2; u <= 4; ++u)
        if (h.HasRegister("TXSTA" + std::to_string(u)) || h.HasRegister("TX" + std::to_string(u) + "STA"))
            count = u;
    return count;
}

// Peripheral pin select: output selectors named like "RC4PPS". Such a UART
// reaches no pin until code routes it there.
bool HasPinSelect(const THeaderFile& h)
{
    return std::any_of(h.Registers.begin(), h.Registers.end(), [](const auto& reg) {
        const std::string& n = reg.first;
        return n.size() == 6 && n[0] == 'R' && std::isupper(static_cast<unsigned char>(n[1])) &&
               std::isdigit(static_cast<unsigned char>(n[2])) && n.substr(3) == "PPS";
    });
}

struct TPinPair {
    const char* Tx;
    const char* Rx;
};

// The first UART's pins by package where the header names none: 20-pin
// (RB7/RB5), 28/40-pin (RC6/RC7), 14-pin (RC4/RC5), 18-pin (RB2/RB1) and
// 8-pin (RA0/RA1), each only where the header names both pins. None on
// pin-select devices, nor where no layout fits.
TPinPair ClassicUartPins(const THeaderFile& h)
{
    if (HasPinSelect(h))
        return {"", ""};
    const bool portsBC = h.HasRegister("PORTB") || h.HasRegister("PORTC");
    const TPinPair layouts[] = {{"RB.7", "RB.5"}, {"RC.6", "RC.7"}, {"RC.4", "RC.5"}, {"RB.2", "RB.1"}, {"RA.0", "RA.1"}};
    for (const TPinPair& p : layouts) {
        if (!HasPin(h, p.Tx) || !HasPin(h, p.Rx))
            continue;
        if (p.Tx[1] == 'A' && portsBC)
            continue; // on larger packages port A carries no UART
        if (p.Tx[1] == 'B' && p.Tx[3] == '7' && !HasUpperPortBOnly(h))
            continue;
        return p;
    }
    return {"", ""};
}

// Rule for the pins of devices outside the table: the header's pin aliases,
// else the package layouts above for the first UART. A UART left without
// pins is refused by Check.
void AddUarts(const TDeviceSource& s, TPicDevice& d, std::vector<TDeviceOption>& options)
{
    const THeaderFile& h = s.Header;
    const int count = s.Facts && s.Facts->HasUart ? static_cast<int>(s.Facts->Uarts.size()) : UartCountOf(h);
    d.UartCount = static_cast<uint16_t>(std::min<int>(count, UartSlotCount));
    d.HasUart = d.UartCount > 0;
    for (int u = 1; u <= d.UartCount; ++u) {
        TUartUnit& unit = d.Uart[u - 1];
        const std::string k = std::to_string(u);
        AddUartNames(h, u, d.UartCount == 1, options);
        if (s.Facts && s.Facts->HasUart) {
            const TUartFact& f = s.Facts->Uarts[u - 1];
            unit = {f.Tx, f.Rx, f.InterruptReg};
            continue;
        }
        std::vector<std::string> tx = {"TX" + k}, rx = {"RX" + k}, flags = {"TX" + k + "IF"};
        if (u == 1) {
            tx.push_back("TX");
            rx.push_back("RX");
            flags.push_back("TXIF");
        }
        unit.TxPin = PinOfFunction(h, tx);
        unit.RxPin = PinOfFunction(h, rx);
        unit.InterruptRegText = InterruptRegisterOf(h, flags);
        if (u == 1 && unit.TxPin.empty()) {
            const TPinPair pins = ClassicUartPins(h);
            unit.TxPin = pins.Tx;
            unit.RxPin = pins.Rx;
        }
    }
}

void AddI2cPins(const TDeviceSource& s, TPicDevice& d)
{
    const THeaderFile& h = s.Header;
    if (s.Facts && !s.Facts->Sda.empty()) {
        d.SdaPin = s.Facts->Sda;
        d.SclPin = s.Facts->Scl;
        return;
    }
    d.SdaPin = PinOfFunction(h, {"SDA", "SDA1"});
    d.SclPin = PinOfFunction(h, {"SCL", "SCL1"});
    if (!d.SdaPin.empty() && !d.SclPin.empty())
        return;
    // The software I2C block needs default pins even without an MSSP module.
    // A GPIO device may also call its port PORTB; its pins are named GP.
    if (d.GpioPorts) {
        d.SdaPin = "GP.0";
        d.SclPin = "GP.1";
        return;
    }
    // The first pair the device has: the USB devices lack RC.3 and RC.4 and
    // keep their MSSP on RB.0/RB.1.
    const bool mssp = h.HasRegister("SSPCON") || h.HasRegister("SSPCON1");
    const std::pair<const char*, const char*> pairs[] = {
        {"RC.4", "RC.3"}, {mssp ? "RB.0" : "", "RB.1"}, {"RB.1", "RB.4"}, {"RA.2", "RA.1"}};
    for (const auto& [sda, scl] : pairs) {
        if (*sda && HasPin(h, sda) && HasPin(h, scl)) {
            d.SdaPin = sda;
            d.SclPin = scl;
            return;
        }
    }
    d.SdaPin = "RA.2";
    d.SclPin = "RA.1";
}

void AddCcps(const TDeviceSource& s, TPicDevice& d)
{
    const THeaderFile& h = s.Header;
    if (s.Facts && s.Facts->HasCcp) {
        for (size_t k = 0; k < s.Facts->Ccps.size() && k < CcpUnitCount; ++k) {
            const std::string& unit = s.Facts->Ccps[k].Unit;
            d.Ccp[k] = {s.Facts->Ccps[k].Pin, h.HasRegister("ECCP" + unit + "CON") && !h.HasRegister("CCP" + unit + "CON"), unit};
        }
    } else {
        size_t slot = 0;
        for (int unit = 1; unit <= static_cast<int>(CcpUnitCount); ++unit) {
            const std::string k = std::to_string(unit);
            const bool plain = h.HasRegister("CCP" + k + "CON");
            const bool enhanced = h.HasRegister("ECCP" + k + "CON");
            if (!plain && !enhanced)
                continue;
            // Pin-select devices keep the unit without a pin: its output
            // reaches no pin until code routes it, and the routing value is
            // not in the header.
            if (HasPinSelect(h)) {
                d.Ccp[slot++] = {"", enhanced && !plain, k};
                continue;
            }
            // Rule: the pin alias "CCP<k>", else RC2 / RC1 (port B devices RB3)
            // for units 1 and 2; further units without an alias stay absent.
            std::string pin = PinOfFunction(h, {"CCP" + k, "CCP" + k + "_PORTC"});
            if (pin.empty() && unit == 1)
                pin = h.HasRegister("PORTC") ? "RC.2" : (h.HasRegister("PORTB") ? "RB.3" : (d.GpioPorts ? "GP.2" : "RA.2"));
            if (pin.empty() && unit == 2 && h.HasRegister("PORTC"))
                pin = "RC.1";
            if (pin.empty())
                continue;
            d.Ccp[slot++] = {pin, enhanced && !plain, k};
        }
    }
    d.Timer2ClockSelect = h.HasRegister("T2CLKCON");
    // The newer CCP module (enable and format bits) takes a 16-bit duty value.
    d.Pwm16BitDuty = h.HasBit("CCP1CON", "CCP1FMT") || h.HasBit("CCP1CON", "FMT");
}

// Rule: one comparator per CM<k>CON0 register; a shared CMCON(0) holds two
// when it has a C2OUT bit, else one.
int ComparatorsOf(const THeaderFile& h)
{
    int count = 0;
    for (int k = 1; k <= 8; ++k)
        if (h.HasRegister("CM" + std::to_string(k) + "CON0") || h.HasRegister("CM" + std::to_string(k) + "CON"))
            ++count;
    if (count)
        return count;
    for (const char* reg : {"CMCON", "CMCON0"})
        if (h.HasRegister(reg))
            return h.HasBit(reg, "C2OUT") ? 2 : 1;
    return 0;
}

// Self-write comes from the facts table alone: an EEPGD or FREE bit in the
// header says that the registers are there, not how large the blocks are
// nor whether the flash can be written (several devices read their program
// memory through EEPGD and cannot write it). A device the table does not
// name has no known sizes.
void AddSelfWrite(const TDeviceSource& s, TPicDevice& d)
{
    if (!s.Facts || s.Facts->EraseBlock < 0)
        return;
    d.FlashFactsKnown = true;
    d.CanSelfWrite = s.Facts->EraseBlock > 0;
    d.FlashEraseBlock = static_cast<uint16_t>(s.Facts->EraseBlock);
    d.FlashWriteBlock = static_cast<uint16_t>(s.Facts->WriteBlock);
}

} // namespace

void AddPeripherals(const TDeviceSource& s, TBuiltDevice& built)
{
    TPicDevice& d = built.Device;
    AddAdc(s, d, built.Options);
    AddUarts(s, d, built.Options);
    AddI2cPins(s, d);
    AddCcps(s, d);
    d.Comparators = static_cast<uint16_t>(s.Facts && s.Facts->Comparators >= 0 ? s.Facts->Comparators : ComparatorsOf(s.Header));
    AddSelfWrite(s, d);
}
