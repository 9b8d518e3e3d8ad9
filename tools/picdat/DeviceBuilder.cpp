#include "DeviceBuilder.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "TextUtil.h"

int CoreFamilyOf(const std::string& gpasmClass)
{
    if (gpasmClass == "PIC12" || gpasmClass == "PIC12E")
        return cfBaseline; // the enhanced baseline keeps the 12-bit instruction set
    if (gpasmClass == "PIC14")
        return cfMidRange;
    if (gpasmClass == "PIC14E")
        return cfEnhanced;
    if (gpasmClass == "PIC16E")
        return cfPic18;
    return -1;
}

namespace {

std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

// The pins of a port as its register's bit names give them: "RA0" .. "RA7",
// "GP0" .. "GP5", on some devices with the register behind them ("RB0_PORTB"
// on the PIC18 CAN devices); a bit the header does not name is no pin of the
// device.
uint8_t PortPins(const THeaderFile& h, const std::string& reg, const std::string& pinPrefix)
{
    uint8_t pins = 0;
    const auto bits = h.Bits.find(reg);
    if (bits == h.Bits.end())
        return pins;
    for (const auto& [name, bit] : bits->second) {
        const std::string pin = pinPrefix + std::to_string(bit);
        if (bit < 8 && (name == pin || name == pin + "_" + reg))
            pins |= static_cast<uint8_t>(1u << bit);
    }
    return pins;
}

// Where TRISE also holds the parallel slave port's control bits, a set
// PSPMODE hands port D to the slave port and its outputs never reach the
// pins: port E then starts with its pins as inputs and those bits cleared.
// (Some headers name PSPMODE on a TRISE whose bit 4 is a pin: no PSP there.)
std::string PortEDirection(const THeaderFile& h)
{
    const int pspMode = h.BitOf("TRISE", "PSPMODE");
    if (pspMode < 0 || h.HasBit("TRISE", "TRISE" + std::to_string(pspMode)))
        return "";
    std::string bits(8, '0');
    for (int bit = 0; bit < 8; ++bit)
        if (h.HasBit("TRISE", "TRISE" + std::to_string(bit)))
            bits[static_cast<size_t>(7 - bit)] = '1';
    return bits;
}

void AddCoreFields(const TDeviceSource& s, TPicDevice& d)
{
    const TGpasmDevice& g = s.Gpasm;
    const THeaderFile& h = s.Header;
    d.Name = "PIC" + Upper(g.Name.substr(1)); // "p16f887" -> "PIC16F887"
    d.IncludeFile = Lower(g.HeaderFile);
    d.CoreFamily = static_cast<uint16_t>(CoreFamilyOf(g.Class));
    const bool pic18 = d.CoreFamily == cfPic18;
    // The start-up code loads OSCCAL from the calibration RETLW only on the
    // 12- and 14-bit cores that carry that register.
    d.HasOscCal = h.HasRegister("OSCCAL") && d.CoreFamily <= cfMidRange;
    d.HasOptionReg = h.HasRegister("OPTION_REG");
    d.HasIdLocations = g.HasIdLocs;
    d.IdLocsNamed = pic18; // "__IDLOCS _IDLOC0,..." is accepted on PIC18 only
    // The baseline code path polls timer 0 instead of taking interrupts.
    d.HasInterrupts = d.CoreFamily != cfBaseline && (h.HasRegister("INTCON") || h.HasRegister("INTCON0"));
    const char ports[] = "ABCDEFGHJ";
    for (size_t i = 0; i < PortFlagCount; ++i)
        d.PortPresent[i] = h.HasRegister(std::string("PORT") + ports[i]);
    d.GpioPorts = h.HasRegister("GPIO") && !h.HasRegister("PORTA");
    for (size_t i = 0; i < PortFlagCount; ++i)
        d.PortPins[i] = PortPins(h, i == 0 && d.GpioPorts ? "GPIO" : std::string("PORT") + ports[i],
                                 i == 0 && d.GpioPorts ? "GP" : std::string("R") + ports[i]);
    if (s.Facts)
        for (const std::string& pin : s.Facts->AbsentPins) {
            const size_t port = std::string_view(ports).find(pin[1]);
            if (port < PortFlagCount)
                d.PortPins[port] &= static_cast<uint8_t>(~(1u << (pin[2] - '0')));
        }
    d.PortEDirection = PortEDirection(h);
    d.ProgramSize = g.ProgramSize;
    d.ProgramLimit = g.ProgramSize;
    if (pic18) {
        // PIC18 jumps are absolute; a "page" is the 64 KB reached without PCLATU.
        d.WordsPerPage = 0x10000;
        d.RomPages = static_cast<uint16_t>(std::max<uint32_t>(1, (g.ProgramSize + 0xFFFF) / 0x10000));
        d.RamBanks = static_cast<uint16_t>((g.MaxRam + 1) / 256);
    } else {
        d.WordsPerPage = g.PageSize;
        d.RomPages = static_cast<uint16_t>(std::max<uint32_t>(1, g.PageCount));
        d.RamBanks = static_cast<uint16_t>(std::max<uint32_t>(1, g.BankCount));
    }
    d.HighestRamAddress = static_cast<uint16_t>(std::min<uint32_t>(g.MaxRam, RamMapSize - 1));
    if (g.HasEeprom && d.CoreFamily != cfBaseline) {
        d.EepromSize = static_cast<uint16_t>(g.EepromLast - g.EepromFirst + 1);
        d.EepromOrg = "$" + Hex(g.EepromFirst);
    }
    d.ConfigWordCount = static_cast<uint16_t>(pic18 ? (g.ConfigWords.empty() ? 0 : g.ConfigLast - g.ConfigFirst + 1)
                                                    : g.ConfigWords.size());
}

} // namespace

TBuiltDevice BuildDevice(const TDeviceSource& source)
{
    TBuiltDevice built;
    AddCoreFields(source, built.Device);
    AddRamMap(source, built);
    AddConfigOptions(source, built);
    AddPeripherals(source, built);
    AddStartupInits(source, built);
    return built;
}
