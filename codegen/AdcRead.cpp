// The A/D read subroutines.

#include "codegen/AdcRead.h"

#include "codegen/GEN.h"
#include "model/DFehler.h"
#include "model/DeviceConfig.h"
#include "model/DeviceLacks.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"
#include "model/Requirements.h"

#include <algorithm>
#include <string>

namespace {

constexpr int AnconChannels = 24;

// The converter's control register; the smallest devices call their only
// one ADCON.
std::string ControlRegister()
{
    return IsRegisterName("ADCON0") || !IsRegisterName("ADCON") ? "ADCON0" : "ADCON";
}

void WriteBits(const std::string& bits, const std::string& reg)
{
    GenMovlwText("B'" + bits + "'");
    GenMovwf(reg, 0);
}

// The channel's ANCON bit made analog: cleared where a set bit means
// digital (PCFG<n>), else set (ANSEL<n>). Where ANCON shares its address
// with ADCON0/ADCON1, WDTCON,ADSHR selects it for that one write.
void WriteAnconAnalog(int n)
{
    const std::string bit = "ANCON" + std::to_string(n / 8) + "," + std::to_string(n % 8);
    if (PicDevice.AdcAnconBehindAdshr)
        GenBsf("WDTCON,ADSHR");
    GenBcf(bit, !PicDevice.AdcAnconSetIsDigital);
    if (PicDevice.AdcAnconBehindAdshr)
        GenBcf("WDTCON,ADSHR");
}

// The registers that change per channel, as far as the device has them.
void WriteChannelConfiguration(int n)
{
    const size_t c = static_cast<size_t>(n);
    if (PicDevice.AdcPerChannelAnsel && !PicDevice.AdcAnselSuffix[c].empty())
        GenBsf("ANSEL" + PicDevice.AdcAnselSuffix[c]);
    if (PicDevice.AdcPerChannelAncon && n < AnconChannels)
        WriteAnconAnalog(n);
    if (PicDevice.AdcPerChannelAdcon1 && !PicDevice.AdcAdcon1Bits[c].empty())
        WriteBits(PicDevice.AdcAdcon1Bits[c], "ADCON1");
    if (PicDevice.AdcPerChannelAdcon2 && !PicDevice.AdcAdcon2Bits[c].empty())
        WriteBits(PicDevice.AdcAdcon2Bits[c], "ADCON2");
    if (PicDevice.AdcPerChannelThirdReg && !PicDevice.AdcThirdRegBits[c].empty())
        WriteBits(PicDevice.AdcThirdRegBits[c], PicDevice.AdcThirdRegister);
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
    WriteBits(PicDevice.AdcAdcon0Bits[c], ControlRegister());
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

void WriteReadAn(uint32_t acquisitionLoops)
{
    if (!PicDevice.HasAdc)
        return;
    for (int n = 0; n < AdcChannelMarks; ++n)
        if (AdcUsed[static_cast<size_t>(n)])
            WriteReadRoutine(n, acquisitionLoops);
}
