// Register initialisations that make every port pin digital after start-up:
// comparators whose reset mode takes pins, analog selects the A/D-off step
// does not reach, an LCD module that keeps its bias pins. Each comes from the
// register and bit names of the gputils header, written by the source
// writer as device options with key "I".

#include <cctype>

#include "DeviceBuilder.h"
#include "TextUtil.h"

namespace {

// The bits of a register whose names start with the prefix and a digit
// follows ("CM0", "PCFG12"), or every bit of that name when digitFollows is false.
uint32_t BitsNamed(const THeaderFile& h, const std::string& reg, const std::string& prefix, bool digitFollows = true)
{
    uint32_t bits = 0;
    const auto it = h.Bits.find(reg);
    if (it == h.Bits.end())
        return bits;
    for (const auto& [name, bit] : it->second) {
        const bool digit = name.size() > prefix.size() && std::isdigit(static_cast<unsigned char>(name[prefix.size()]));
        if (bit < 8 && StartsWith(name, prefix) && digit == digitFollows)
            bits |= 1u << bit;
    }
    return bits;
}

void AddInit(std::vector<TDeviceOption>& options, const std::string& reg, uint32_t value, const std::string& comment)
{
    TDeviceOption o = OptionEntry("I", reg, "");
    o.Value = static_cast<uint16_t>(value);
    o.OptionText = comment;
    options.push_back(o);
}

// Comparators that start in a mode that takes their pins: on the mid-range
// core the CM2:CM0 field of CMCON or CMCON0, where all ones is "off" (reset
// is 000 on the 12F629, 16F627, 16F684, 16F913 families; PIC18 parts start
// at 111 except where the facts table says otherwise); and the comparators of the 12-bit core, which start switched on
// (enable bit CMPON or C<k>ON set): there every active-low NOT_ bit is set
// and the rest cleared, so neither the output, the timer-0 clock nor the
// wake-up stays with the comparator.
void AddComparatorsOff(const TDeviceSource& s, const TPicDevice& d, std::vector<TDeviceOption>& options)
{
    const THeaderFile& h = s.Header;
    const bool resetOn = d.CoreFamily == cfMidRange || (s.Facts && s.Facts->ComparatorsResetOn);
    if (resetOn)
        for (const char* reg : {"CMCON", "CMCON0"})
            if (h.HasRegister(reg) && h.HasBit(reg, "CM0"))
                AddInit(options, reg, BitsNamed(h, reg, "CM"), "comparators off");
    if (d.CoreFamily != cfBaseline)
        return;
    for (const auto& [reg, address] : h.Registers) {
        const bool enabled = h.HasBit(reg, "CMPON") || h.HasBit(reg, "C1ON") || h.HasBit(reg, "C2ON");
        if (enabled && StartsWith(reg, "CM"))
            AddInit(options, reg, BitsNamed(h, reg, "NOT_", false), "comparator off");
    }
}

// Analog selects: the baseline ADCON0 holds them as ANS<n> bits (0xCC on the
// 10F220 leaves GP0 and GP1 analog), cleared with the converter off. The
// A/D-off step clears the ANSEL registers of devices with a converter; on
// the others (16F631, 10F320 with its ADCON) they are cleared here. ANCON
// registers with PCFG bits are the other way round: 1 is digital (where they
// share ADCON0/ADCON1's address the source writer selects them by ADSHR).
void AddAnalogSelectsOff(const TDeviceSource& s, const TPicDevice& d, std::vector<TDeviceOption>& options)
{
    const THeaderFile& h = s.Header;
    if (h.HasRegister("ADCON0") && BitsNamed(h, "ADCON0", "ANS"))
        AddInit(options, "ADCON0", 0, "analog inputs digital");
    for (const char* reg : AnalogSelectRegisters) {
        if (!h.HasRegister(reg))
            continue;
        const uint32_t digital = BitsNamed(h, reg, "PCFG");
        if (digital)
            AddInit(options, reg, digital, "analog inputs digital");
        else if (!digital && !d.HasAdc)
            AddInit(options, reg, 0, "analog inputs digital");
    }
}

// An LCD module whose reset value enables the bias voltage pins (VLCDEN:
// LCDCON = 0x13 on the 16F913 family holds RC0..RC2).
void AddLcdOff(const TDeviceSource& s, std::vector<TDeviceOption>& options)
{
    if (s.Header.HasBit("LCDCON", "VLCDEN"))
        AddInit(options, "LCDCON", 0, "LCD module off");
}

} // namespace

uint8_t AllDigitalAdcon1(const THeaderFile& h)
{
    const uint32_t pcfg = BitsNamed(h, "ADCON1", "PCFG");
    // The classic table (16F87x, 18F452: PCFG3:0 without ADCON2) makes
    // every pin digital at 011x; its 2- and 3-bit forms (16C71, 16C72,
    // 12C671) at all ones. Per-pin fields (18F1220: PCFG6:0) and the
    // newer table with ADCON2 (18F4520: 1111) need every bit set.
    const bool classicTable = !h.HasRegister("ADCON2") && pcfg == 0x0F;
    return static_cast<uint8_t>(classicTable ? 0x07 : pcfg);
}

void AddStartupInits(const TDeviceSource& source, TBuiltDevice& built)
{
    AddComparatorsOff(source, built.Device, built.Options);
    AddAnalogSelectsOff(source, built.Device, built.Options);
    AddLcdOff(source, built.Options);
}
