/*
 * Generates the software SPI transfer routine for the base block and keeps its settings.
 * GenSubroutines builds the four steps of one bit (set SDO, SCK high, SCK low, get SDI) as
 * closures. It emits them in the order modeSteps gives for Mode, inside a loop of eight passes
 * using SYS_TMP1 (out), SYS_TMP2 (in) and SYS_TMP3 (count). CollectRequirements reserves those
 * three temporary bytes and a delay, and records the shared direction bit when SDI and SDO are one
 * pin. Save and Load share one byte layout, with two padding bytes written as 0 and skipped on
 * reading.
 */
#include "blocks/periph/OSPIBase.h"

#include "blocks/periph/BusCode.h"
#include "codegen/GEN.h"
#include "model/Canvas.h"
#include "model/DeviceLacks.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"

#include <array>
#include <functional>

namespace {

// The comments and the order of the four steps of one bit, by mode.
struct TModeSteps {
    const char* Polarity;
    const char* Phase;
    std::array<int, 4> Order; // indexes of the steps: 0 set SDO, 1 SCK high, 2 SCK low, 3 get SDI
};

// Indexed by Mode: mode 0 sets SDO, raises SCK, reads SDI and lowers SCK; mode 3 lowers SCK, sets
// SDO, raises SCK and reads SDI.
constexpr std::array<TModeSteps, 4> modeSteps = {{
    {"CPOL = 0, clock-idle is low", "CPHA = 0, data-out before first rising edge, data-in after first rising edge",
     {0, 1, 3, 2}},
    {"CPOL = 0, clock-idle is low", "CPHA = 1, data-out after first rising edge, data-in after second falling edge",
     {1, 0, 2, 3}},
    {"CPOL = 1, clock-idle is high", "CPHA = 0, data-out before first falling edge, data-in after first falling edge",
     {0, 2, 3, 1}},
    {"CPOL = 1, clock-idle is high", "CPHA = 1, data-out after first falling edge, data-in after second rising edge",
     {2, 0, 1, 3}},
}};

} // namespace

TOSPIBase::TOSPIBase(int x, int y) : TOBusBase(x, y, otSPIBase, "SB")
{
    Width = 110;
    Height = 90;
}

void TOSPIBase::Check()
{
    CheckDeviceHasPort(Name, SckPin, "SCK");
    CheckDeviceHasPort(Name, SdoPin, "SDO");
    CheckDeviceHasPort(Name, SdiPin, "SDI");
}

void TOSPIBase::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    out.WriteByte(0);
    out.WriteByte(Mode);
    out.WriteByte(0);
    out.WriteByte(BitOrder);
    out.WriteShortString(CutName(SckPin));
    out.WriteShortString(CutName(SdoPin));
    out.WriteShortString(CutName(SdiPin));
}

void TOSPIBase::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    in.ReadByte();
    const uint8_t mode = in.ReadByte();
    in.ReadByte();
    const uint8_t order = in.ReadByte();
    // Both bytes are checked before any field is changed, and the pin names are not read from a
    // refused record.
    if (mode > 3 || order > boLsbFirst)
        throw PrjIOError("Corrupt SPI base record: mode or bit order");
    Mode = mode;
    BitOrder = order;
    SckPin = CutName(in.ReadShortString());
    SdoPin = CutName(in.ReadShortString());
    SdiPin = CutName(in.ReadShortString());
}

void TOSPIBase::Draw(TCanvas& canvas, int x, int y)
{
    const std::string clock = "SCK  = " + SckPin;
    // Only the SCK line sets the width; a longer SDI or SDO name is not measured.
    Width = canvas.TextWidth(clock) + 30;
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    TextOut3D(canvas, 15, 5, "SPI-Base");
    TextOut3D(canvas, 15, 25, "MODE = " + std::to_string(Mode));
    TextOut3D(canvas, 15, 40, clock);
    TextOut3D(canvas, 15, 55, "SDI  = " + SdiPin);
    TextOut3D(canvas, 15, 70, "SDO  = " + SdoPin);
}

void TOSPIBase::CollectRequirements(uint16_t& tempBytes)
{
    // Three bytes for SYS_TMP1 to SYS_TMP3 of the routine.
    tempBytes = 3;
    NeedDelay = true;
    SharedDirection = SharedPinDirection();
}

std::string TOSPIBase::SharedPinDirection() const
{
    // Empty unless the two pins have the same name.
    return SdiPin == SdoPin && SdiPin.size() >= 4 ? DirectionOperand(SdiPin) : std::string();
}

void TOSPIBase::AllocateVars()
{
    // SCK starts at its idle level for the mode, SDO low.
    DeclareSignal(SckPin, 1, ClockIdleHigh(), otOutput);
    DeclareSignal(SdoPin, 1, false, otOutput);
}

void TOSPIBase::GenSubroutines()
{
    TOBauteil::GenSubroutines();
    const std::string sck = PortRegisterName(SckPin).Operand;
    const std::string sdo = PortRegisterName(SdoPin).Operand;
    const std::string sdi = PortRegisterName(SdiPin).Operand;
    const bool msbFirst = BitOrder == boMsbFirst;
    // MSB first rotates left, so bit 7 leaves through the carry first; LSB first rotates right,
    // sending bit 0 first.
    const auto shift = [msbFirst](const std::string& reg) {
        if (msbFirst)
            GenRlf(reg, 0, 1);
        else
            GenRrf(reg, 0, 1);
    };
    const std::array<std::function<void()>, 4> steps = {
        [&] {
            GenComment("set SDO");
            // The rotate puts the outgoing bit in the carry, and the two skips copy it to SDO
            // whatever its value.
            shift("SYS_TMP1");
            GenBankSelect(sdo);
            GenBtfss("STATUS,CARRY");
            GenBcf(sdo);
            GenBtfsc("STATUS,CARRY");
            GenBsf(sdo);
            GenNop();
        },
        [&] {
            GenComment("SCK high");
            GenBsf(sck);
        },
        [&] {
            GenComment("SCK low");
            GenBcf(sck);
        },
        [&] {
            GenComment("get SDI");
            // The carry is set from SDI and rotated into SYS_TMP2; the same rotate direction makes
            // the bits land in the order they were sent.
            GenBcf("STATUS,CARRY");
            GenBtfsc(sdi);
            GenBsf("STATUS,CARRY");
            shift("SYS_TMP2");
        },
    };

    const std::string mode = std::to_string(Mode);
    GenComment("");
    GenComment("SPI READ WRITE MODE " + mode);
    GenComment("SYS_TMP1 = DATAOUT");
    GenComment("SYS_TMP2 = DATAIN");
    GenComment("SYS_TMP3 = COUNT");
    GenComment("");
    GenEmptyLine();
    GenSetBank(-1);
    GenOwnLabel("SPI_READ_WRITE");
    GenComment("save w-reg to dataout");
    GenMovwf("SYS_TMP1", 0);
    GenEmptyLine();
    GenComment("set counter");
    // Eight passes move one byte each way.
    GenMovlw(8, 0);
    GenMovwf("SYS_TMP3", 0);
    GenEmptyLine();

    // Mode & 3 keeps the index inside the four-entry table.
    const TModeSteps& chosen = modeSteps[Mode & 3];
    GenComment(chosen.Polarity);
    GenComment(chosen.Phase);
    GenSetBank(-1); // the loop comes back with the bank of its last port access
    GenOwnLabel("RW_MODE_" + mode);
    for (int step : chosen.Order)
        steps[static_cast<size_t>(step)]();
    GenDecfsz("SYS_TMP3", 0, 1);
    GenGoto(Name + "_RW_MODE_" + mode);
    GenEmptyLine();

    GenEmptyLine();
    GenComment("load w-reg with datain");
    // W gets the received byte before the bank is set to 0 for the return.
    GenMovf("SYS_TMP2", 0, 0);
    GenSelectBank0();
    GenReturn();
    GenEmptyLine();
}
