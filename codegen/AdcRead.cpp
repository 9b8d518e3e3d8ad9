// The A/D read subroutines.

#include "codegen/AdcRead.h"

#include "codegen/GEN.h"
#include "model/DFehler.h"
#include "model/DeviceConfig.h"
#include "model/DeviceLacks.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"
#include "model/ProjectHeaders.h"
#include "model/Requirements.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int AnconChannels = 24;

// The converter's control register; the smallest devices call their only
// one ADCON.
std::string ControlRegister()
{
    return IsRegisterName("ADCON0") || !IsRegisterName("ADCON") ? "ADCON0" : "ADCON";
}

// One bit of the converter's clock select (ADCS0, ADCS1, ADCS2 in turn).
struct TClockBit {
    std::string Register;
    int Bit = 0;
};

// The clock-select bits the device record names; none where the device
// record gives no TAD range (the baseline converters keep their own clock).
std::vector<TClockBit> ClockSelectBits()
{
    std::vector<TClockBit> bits;
    if (FindTaggedText("TAD").empty())
        return bits;
    for (int k = 0; k < 3; ++k) {
        const std::string text = FindTaggedText("ADCS" + std::to_string(k));
        const size_t comma = text.find(',');
        if (comma == std::string::npos)
            break;
        bits.push_back({text.substr(0, comma), std::stoi(text.substr(comma + 1))});
    }
    return bits;
}

// The clock-select code: the smallest divider of FOSC whose TAD is at least
// the data sheet's minimum and at most its maximum, else the converter's
// own RC clock (x11). Codes as every ADCS field numbers them; a 2-bit field
// lacks the dividers 4, 16 and 64.
int ClockSelectCode(int fieldBits)
{
    constexpr int FrcCode = 3;
    const std::string range = FindTaggedText("TAD");
    const size_t dash = range.find('-');
    if (dash == std::string::npos)
        return FrcCode;
    const double minNs = std::stod(range.substr(0, dash));
    const double maxNs = std::stod(range.substr(dash + 1));
    static constexpr struct {
        int Divider;
        int Code;
    } dividers[] = {{2, 0}, {4, 4}, {8, 1}, {16, 5}, {32, 2}, {64, 6}};
    for (const auto& d : dividers) {
        if (d.Code >= (1 << fieldBits))
            continue;
        const double tadNs = d.Divider * 1e9 / ProjectSettings.OscFrequency;
        if (tadNs >= minNs && tadNs <= maxNs)
            return d.Code;
    }
    return FrcCode;
}

// The channel's register text with the clock select bits that lie in reg
// replaced by the chosen code.
std::string WithClock(std::string bits, const std::string& reg)
{
    const std::vector<TClockBit> clock = ClockSelectBits();
    const int code = ClockSelectCode(static_cast<int>(clock.size()));
    for (size_t k = 0; k < clock.size(); ++k)
        if (clock[k].Register == reg && bits.size() == 8)
            bits[static_cast<size_t>(7 - clock[k].Bit)] = (code >> k) & 1 ? '1' : '0';
    return bits;
}

// The clock-select bits in registers the channel texts do not write whole
// (ANSEL<6:4> of the 12F675, ADCON1,ADCS2 of the 16F88).
void WriteClockBitsOutside(const std::vector<std::string>& writtenWhole)
{
    const std::vector<TClockBit> clock = ClockSelectBits();
    const int code = ClockSelectCode(static_cast<int>(clock.size()));
    for (size_t k = 0; k < clock.size(); ++k)
        if (std::find(writtenWhole.begin(), writtenWhole.end(), clock[k].Register) == writtenWhole.end())
            GenBcf(clock[k].Register + "," + std::to_string(clock[k].Bit), (code >> k) & 1);
}

void WriteBits(const std::string& bits, const std::string& reg)
{
    GenMovlwText("B'" + bits + "'");
    GenMovwf(reg, 0);
}

// The channel's ANCON bit made analog: cleared where a set bit means
// digital (PCFG<n>), else set (ANSEL<n>).
void WriteAnconAnalog(int n)
{
    const std::string bit = "ANCON" + std::to_string(n / 8) + "," + std::to_string(n % 8);
    SelectAncon(true);
    GenBcf(bit, !PicDevice.AdcAnconSetIsDigital);
    SelectAncon(false);
}

// The registers that change per channel, as far as the device has them,
// and the conversion clock.
void WriteChannelConfiguration(int n)
{
    const size_t c = static_cast<size_t>(n);
    std::vector<std::string> writtenWhole = {ControlRegister()};
    const auto writeWhole = [&](const std::string& bits, const std::string& reg) {
        WriteBits(WithClock(bits, reg), reg);
        writtenWhole.push_back(reg);
    };
    if (PicDevice.AdcPerChannelAnsel && !PicDevice.AdcAnselSuffix[c].empty())
        GenBsf("ANSEL" + PicDevice.AdcAnselSuffix[c]);
    if (PicDevice.AdcPerChannelAncon && n < AnconChannels)
        WriteAnconAnalog(n);
    if (PicDevice.AdcPerChannelAdcon1 && !PicDevice.AdcAdcon1Bits[c].empty())
        writeWhole(PicDevice.AdcAdcon1Bits[c], "ADCON1");
    if (PicDevice.AdcPerChannelAdcon2 && !PicDevice.AdcAdcon2Bits[c].empty())
        writeWhole(PicDevice.AdcAdcon2Bits[c], "ADCON2");
    if (PicDevice.AdcPerChannelThirdReg && !PicDevice.AdcThirdRegBits[c].empty())
        writeWhole(PicDevice.AdcThirdRegBits[c], PicDevice.AdcThirdRegister);
    WriteClockBitsOutside(writtenWhole);
    GenEmptyLine();
}

// A left-justified channel clears the bit again: a right-justified channel
// read before it would otherwise leave the result in the wrong registers.
void WriteJustification(bool rightJustified)
{
    if (PicDevice.AdcResolution > 8 && !PicDevice.AdcJustifyRegister.empty()) {
        const std::string bit = PicDevice.AdcJustifyRegister + ",ADFM";
        if (rightJustified) {
            GenComment("Right Justified");
            GenBsf(bit);
        } else {
            GenBcf(bit);
        }
        GenEmptyLine();
    }
    GenEmptyLine();
}

void WriteAcquisitionWait(int n, uint32_t count)
{
    if (count > 0) {
        const std::string loop = "SYS_ADC0_" + std::to_string(n);
        // One byte counts the rounds; no PIC clock needs more than 255.
        GenMovlw(std::min<uint32_t>(count, 255), 0);
        GenMovwf("SYS_TMP1", 0);
        GenLabel(loop);
        GenDecfsz("SYS_TMP1", 0, 1);
        GenGoto(loop);
    } else {
        GenNop();
    }
    GenEmptyLine();
}

void WriteConversion(int n)
{
    const std::string wait = "SYS_ADC1_" + std::to_string(n);
    // ADCON0,GO under the header's own name for the bit.
    const std::string go = FindTaggedText("GO");
    GenComment("start convert");
    GenBsf(go);
    GenLabel(wait);
    GenBtfsc(go);
    GenGoto(wait);
    GenEmptyLine();
}

void WriteResult(const std::string& variable, bool rightJustified)
{
    if (PicDevice.AdcResolution <= 8) {
        GenMovfW("ADRES", 0);
        GenMovwf(variable, 0);
        if (rightJustified)
            GenClrf(variable, 1);
    } else if (rightJustified) {
        GenMovfW("ADRESL", 0);
        GenMovwf(variable, 0);
        GenMovfW("ADRESH", 0);
        GenMovwf(variable, 1);
    } else {
        GenMovfW("ADRESH", 0);
        GenMovwf(variable, 0);
    }
    // Wider variables are zero-extended.
    if (IsRegisterName2(variable))
        GenClrf(variable, 2);
    if (IsRegisterName3(variable))
        GenClrf(variable, 3);
}

void WriteShutOff()
{
    GenEmptyLine();
    GenComment("Shut-off");
    GenClrf(ControlRegister(), 0);
    if (PicDevice.AdcShutOffSetsAdcon1 && PicDevice.AdcPerChannelAdcon1) {
        GenMovlw(PicDevice.AdcShutOffAdcon1Value, 0);
        GenMovwf("ADCON1", 0);
    }
}

void WriteReadRoutine(int n, uint32_t acquisitionCount)
{
    const size_t c = static_cast<size_t>(n);
    const std::string variable = "ADC" + std::to_string(n);
    if (PicDevice.AdcAdcon0Bits[c].empty())
        ShowError(MissingAdcChannelMessage, mkError, variable);
    GenComment("");
    GenComment("Read  -> AN" + std::to_string(n));
    GenComment("");
    GenLabel("READ_AN" + std::to_string(n));
    GenForgetBank();
    WriteChannelConfiguration(n);
    WriteBits(WithClock(PicDevice.AdcAdcon0Bits[c], ControlRegister()), ControlRegister());
    GenEmptyLine();
    const bool rightJustified = AdcWide[c];
    WriteJustification(rightJustified);
    WriteAcquisitionWait(n, acquisitionCount);
    WriteConversion(n);
    WriteResult(variable, rightJustified);
    WriteShutOff();
    GenEmptyLine();
    GenReturn();
    GenEmptyLine();
}

} // namespace

void SelectAncon(bool on)
{
    if (PicDevice.AdcAnconBehindAdshr)
        GenBcf("WDTCON,ADSHR", on);
}

void WriteReadAn(uint32_t acquisitionLoops)
{
    if (!PicDevice.HasAdc)
        return;
    for (int n = 0; n < AdcChannelMarks; ++n)
        if (AdcUsed[static_cast<size_t>(n)])
            WriteReadRoutine(n, acquisitionLoops);
}
