/*
 * Generates the code of the pulse and PWM output block and keeps its project record. In software
 * mode GenMain emits a busy wait: timer 0 and a high byte in SYS_TMP2 are loaded with the negated
 * length, the output is set, and it is cleared when the 16-bit count overflows. In hardware mode
 * GenInitEnd sets up timer 2 once per pass and the CCP unit in PWM mode, and GenMain writes the
 * duty in the 16-bit or 10-bit register layout. Both modes run inside the edge check on CF, whose
 * flag bit CollectRequirements allocates, so CollectRequirements must run before GenMain.
 */
#include "blocks/logic/OPulsout.h"

#include "blocks/logic/BlockCode.h"
#include "codegen/GEN.h"
#include "model/DFehler.h"
#include "model/DeviceConfig.h"
#include "model/DeviceLacks.h"
#include "model/Dialogs.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"
#include "model/Settings.h"
#include "model/Utils.h"

#include <algorithm>
#include <optional>

namespace {

// The error shown when the device has no CCP unit at the chosen index.
constexpr int NoPwmMessage = 74;
// The destination argument of the Gen instructions: the result goes into W (ToW) or back into the
// file register (ToF).
constexpr uint8_t ToW = 0;
constexpr uint8_t ToF = 1;
constexpr const char* CfText = "CF";
constexpr const char* CfPwmText = "CF  PWM";

// Timer 2 is set up once per pass for all PWM blocks: every block's
// initialisation start runs before any block's initialisation end.
bool Timer2Initialised = false;

void GenTimer2Init()
{
    GenComment("Init TMR2");
    GenEmptyLine();
    GenComment("Timer 2 on");
    // 255 in the period register gives timer 2 its full 8-bit period.
    GenMovlw(255, 0);
    // The newer timer 2 names its period register T2PR; most headers alias it.
    GenMovwf(IsRegisterName("PR2") ? "PR2" : "T2PR", 0);
    if (PicDevice.Timer2ClockSelect) {
        GenMovlw(128, 0);
        GenMovwf("T2CON", 0);
        GenMovlw(1, 0);
        GenMovwf("T2CLKCON", 0);
    } else {
        GenMovlw(4, 0);
        GenMovwf("T2CON", 0);
    }
    GenEmptyLine();
}

} // namespace

// An empty result means there is no usable unit, whether the index is out of range or the device
// has no pin for it; for example unit 10 gives "". Check, GenInitEnd and GenMain all test for it.
std::string CcpPinName(int unit)
{
    if (unit < 0 || unit >= static_cast<int>(CcpUnitCount) || PicDevice.Ccp[unit].PinName.empty())
        return "";
    const std::string& own = ProjectInfo.CcpPins[unit];
    return own.empty() ? PicDevice.Ccp[unit].PinName : own;
}

TOPulsout::TOPulsout(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otPulsout;
    Prefix = "PO";
    Name = "PO";
    Width = 90;
    Height = 40;
    In = new TOAnschluss(this, 10, 10, pk16, psLeft, otInput, "");
    Out = new TOAnschluss(this, 80, 10, pkBit, psRight, otOutput, "");
    Cf = new TOAnschluss(this, 10, 30, pkBit, psLeft, otInput, CfText);
}

void TOPulsout::Check()
{
    CheckOperand(Name, In->Name, ow16, true);
    if (Cf->Name == ".")
        ShowError(18, mkError, Name, Cf->Description);
    if (Out->Name == ".")
        ShowError(17, mkError, Name, Out->Description);
    if (!HardwarePwm) {
        CheckDeviceHasRegister(Name, "TMR0"); // the pulse counts a free-running timer 0
    } else if (CcpPinName(CcpUnit).empty()) {
        // A pin-select device has the unit but no known pin for it.
        const std::string unit = CcpUnit < UnitCount ? PicDevice.Ccp[CcpUnit].UnitText : "";
        if (unit.empty())
            ShowError(NoPwmMessage, mkError, Name);
        else
            ReportPinsUnknown(Name, "CCP" + unit);
    }
}

void TOPulsout::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    // Load reads these three fields back in the same order.
    out.WriteByte(HardwarePwm);
    out.WriteBool(SpareFlag);
    out.WriteByte(CcpUnit);
}

void TOPulsout::ReadMode(TPrjReader& in)
{
    HardwarePwm = in.ReadByte();
    // Only the two known modes are accepted, so HardwarePwm is always 0 or 1.
    if (HardwarePwm > pomHardwarePwm)
        throw PrjIOError("Corrupt pulse output record: unknown mode");
}

// Only what the record gives: the output keeps the name it was saved with.
void TOPulsout::ShowMode()
{
    Cf->Description = HardwarePwm ? CfPwmText : CfText;
    // In PWM mode the output is the unit's pin, so the user may not rename it.
    Out->Changeable = HardwarePwm ? 0 : 1;
}

void TOPulsout::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    ReadMode(in);
    SpareFlag = in.ReadBool();
    CcpUnit = in.ReadByte();
    // The range is checked before ShowMode or any code indexes PicDevice.Ccp with the unit.
    if (CcpUnit >= UnitCount)
        throw PrjIOError("Corrupt pulse output record: unknown CCP unit");
    ShowMode();
}

// The old record counts the units from 1; a block that never chose one
// stored 0 and gets the first.
void TOPulsout::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    In->LoadOld(in);
    Cf->LoadOld(in);
    Out->LoadOld(in);
    SpareFlag = in.ReadBool();
    Page = in.ReadByte();
    ReadMode(in);
    const uint8_t stored = in.ReadByte();
    if (stored > UnitCount)
        throw PrjIOError("Corrupt pulse output record: unknown CCP unit");
    // For example, a stored 3 becomes CcpUnit 2, which is CCP3. A stored 10 passes the check above
    // and becomes 9.
    CcpUnit = stored == 0 ? 0 : stored - 1;
    // Skips the fixed tail of the old record.
    in.SkipBytes(253);
    if (HardwarePwm)
        Cf->Description = CfPwmText;
}

void TOPulsout::Edit()
{
    if (TDialogOpener* opener = DialogOpener())
        opener->EditElement(*this);
}

void TOPulsout::Draw(TCanvas& canvas, int x, int y)
{
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    const uint32_t color = ColorSettings.ObjectDesignColor;
    static constexpr int pulse[][2] = {{45, 25}, {45, 15}, {55, 15}, {55, 25}, {65, 25}};
    MoveTo(canvas, 35, 25);
    for (const auto& point : pulse)
        LineTo(canvas, point[0], point[1], color);
    MoveTo(canvas, 55, 10);
    LineTo(canvas, 70, 10, color);
    LineTo(canvas, 65, 5, color);
    MoveTo(canvas, 70, 10);
    LineTo(canvas, 65, 15, color);
}

void TOPulsout::SetHardwarePwm(bool on, uint8_t unit)
{
    // Resets to software mode first, so switching PWM off restores the free output and CF's plain
    // description.
    HardwarePwm = pomSoftware;
    Cf->Description = CfText;
    Out->Changeable = 1;
    if (!on)
        return;
    HardwarePwm = pomHardwarePwm;
    Cf->Description = CfPwmText;
    CcpUnit = unit;
    // The pin itself is driven, so an inverted output would have no meaning.
    Out->Inverted = 0;
    RefreshDerivedName();
}

void TOPulsout::RefreshDerivedName()
{
    if (!HardwarePwm)
        return;
    const std::string pin = CcpPinName(CcpUnit);
    // With no known pin the net keeps its name, but the output is still locked.
    if (!pin.empty())
        RenameLockedPinNet(*Out, pin);
    Out->Changeable = 0;
}

// The software pulse counts timer 0, which the PIC18 core only sets up to
// count cycles (not its T0CKI pin) for the timer interrupt; and the pulse
// turns the interrupts on again, so there must be a routine behind them.
void TOPulsout::CollectRequirements(uint16_t& tempBytes)
{
    // SYS_TMP1 and SYS_TMP2 are used by both the software pulse and the 10-bit duty code.
    tempBytes = std::max<uint16_t>(tempBytes, 2);
    // Allocated in both modes, because GenMain always wraps its code in the CF edge check.
    EdgeFlag = AllocateFlagBit();
    if (!HardwarePwm) {
        NeedTimerInt = true;
        NeedInterrupt = true;
    }
}

void TOPulsout::AllocateVars() { Out->AllocateVars(); }

void TOPulsout::GenInitStart()
{
    TOBauteil::GenInitStart();
    // Cleared at the start of each pass, so each pass emits the timer 2 setup exactly once.
    Timer2Initialised = false;
}

void TOPulsout::GenInitEnd()
{
    TOBauteil::GenInitEnd();
    // Software mode needs no setup here, and a unit without a pin was already reported by Check.
    if (!HardwarePwm || CcpPinName(CcpUnit).empty())
        return;
    if (!Timer2Initialised) {
        GenTimer2Init();
        Timer2Initialised = true;
    }
    const std::string unit = PicDevice.Ccp[CcpUnit].UnitText;
    // The comment counts units from 1, so CcpUnit 0 gives "Init PWM1".
    GenComment("Init PWM" + std::to_string(CcpUnit + 1));
    GenDeviceSetup("CCP" + unit);
    GenEmptyLine();
    GenComment("PWM Mode");
    if (PicDevice.Pwm16BitDuty) {
        GenMovlw(140, 0);
        GenMovwf("CCP" + unit + "CON", 0);
        GenClrf("CCPR" + unit + "L", 0);
        GenClrf("CCPR" + unit + "H", 0);
    } else {
        GenMovlw(12, 0);
        GenMovwf("CCP" + unit + "CON", 0);
        GenClrf("CCPR" + unit + "L", 0);
    }
    GenEmptyLine();
}

void TOPulsout::GenMain()
{
    TOBauteil::GenMain();
    const std::string in = In->Name;
    const std::optional<uint32_t> constant = ConstantOperand(in);
    // A constant zero input emits nothing at all, not even the edge check.
    if (constant && *constant == 0)
        return;
    const std::string cf = Cf->GetOperand();
    GenEdgeCheck(Name, cf, EdgeFlag, Cf->Inverted, "");
    if (!HardwarePwm) {
        GenSoftwarePulse(in);
    } else if (!CcpPinName(CcpUnit).empty()) {
        const std::string unit = PicDevice.Ccp[CcpUnit].UnitText;
        if (PicDevice.Pwm16BitDuty)
            GenDuty16(in, unit);
        else
            GenDuty10(in, unit);
    }
    GenEdgeExit(Name, cf, EdgeFlag, Cf->Inverted);
}

// Timer 0 counts from -length upwards; the pulse ends when the 16-bit count
// (timer 0 low, SYS_TMP2 high) overflows.
void TOPulsout::GenSoftwarePulse(const std::string& in)
{
    if (const std::optional<uint32_t> constant = ConstantOperand(in)) {
        // For example, a length of 300 (0x012C) negates to 0x...FED4. TMR0 gets 0xD4 and SYS_TMP2
        // gets 0xFE, and the count rises 300 times to reach 0x10000.
        const uint32_t negated = 0u - *constant;
        GenMovlw(negated, 0);
        GenMovwf("SYS_TMP1", 0);
        // The 12-bit core has no INTCON, so interrupts are only switched off on the other cores.
        // They stay off until the pulse ends.
        if (!Core12Bit)
            GenBcf("INTCON,GIE");
        GenMovwf("TMR0", 0);
        GenMovlw(negated, 1);
        GenMovwf("SYS_TMP2", 0);
    } else {
        // ORing the two bytes sets ZERO only when the whole 16-bit length is zero.
        GenMovfW(in, 0);
        GenIorwf(in + "_1", ToW);
        GenBtfsc("STATUS,ZERO");
        GenGoto(Name + "_SETFD"); // a zero length makes no pulse
        GenComment("2nd complement");
        // Two's complement: both bytes are complemented, then the low byte is incremented, with a
        // carry into the high byte when it wraps to zero. For example, 0x0100 becomes 0xFF00.
        GenComf(in, 0, ToW);
        GenMovwf("SYS_TMP1", 0);
        GenComf(in, 1, ToW);
        GenMovwf("SYS_TMP2", 0);
        GenIncf("SYS_TMP1", 0, ToW);
        if (!Core12Bit)
            GenBcf("INTCON,GIE");
        // The incremented low byte in W starts timer 0 and also becomes the last-seen timer value
        // in SYS_TMP1.
        GenMovwf("TMR0", 0);
        GenMovwf("SYS_TMP1", 0);
        GenBankSelect("SYS_TMP2"); // no bank switch between the skip and the increment
        GenBtfsc("STATUS,ZERO");
        GenIncf("SYS_TMP2", 0, ToF);
    }
    const std::string out = Out->GetOperand();
    GenBsf(out, Out->Inverted);
    GenOwnLabel("1");
    // Cleared on each turn, because the wait can outlast the watchdog.
    if (ProjectSettings.Watchdog)
        GenClrwdt();
    // Reached by jumps, so the bank is unknown here.
    GenForgetBank();
    // Computes W = TMR0 - SYS_TMP1. With no borrow the timer has not wrapped: SYS_TMP1 += W
    // catches up to TMR0 and the loop repeats.
    GenMovfW("SYS_TMP1", 0);
    GenSubwf("TMR0", 0, ToW);
    GenBtfss("STATUS,CARRY");
    GenGoto(Name + "_2");
    GenAddwf("SYS_TMP1", 0, ToF);
    GenGoto(Name + "_1");
    // The timer wrapped: SYS_TMP1 catches up, and SYS_TMP2 counts one more. When SYS_TMP2 reaches
    // zero the skip falls through and the output is cleared.
    GenOwnLabel("2");
    GenForgetBank();
    GenAddwf("SYS_TMP1", 0, ToF);
    GenIncfsz("SYS_TMP2", 0, ToF);
    GenGoto(Name + "_1");
    GenBcf(out, Out->Inverted);
    if (!Core12Bit)
        GenBsf("INTCON,GIE");
}

void TOPulsout::GenDuty16(const std::string& in, const std::string& unit)
{
    // Enhanced units name the low duty register ECCPR; the high byte keeps the CCPR name in both
    // cases.
    const std::string low = (PicDevice.Ccp[CcpUnit].Enhanced ? "ECCPR" : "CCPR") + unit + "L";
    if (const std::optional<uint32_t> constant = ConstantOperand(in)) {
        GenMovlw(*constant, 0);
        GenMovwf(low, 0);
        GenMovlw(*constant, 1);
        GenMovwf("CCPR" + unit + "H", 0);
        return;
    }
    GenEmptyLine();
    GenMovfW(in, 0);
    GenMovwf(low, 0);
    GenMovfW(in, 1);
    GenMovwf("CCPR" + unit + "H", 0);
    GenEmptyLine();
}

// The two low bits of the 10-bit duty go to bits 4 and 5 of the control
// register, the eight high bits to the duty register.
void TOPulsout::GenDuty10(const std::string& in, const std::string& unit)
{
    const bool enhanced = PicDevice.Ccp[CcpUnit].Enhanced;
    const std::string control = (enhanced ? "ECCP" : "CCP") + unit + "CON";
    const std::string low = (enhanced ? "ECCPR" : "CCPR") + unit + "L";
    if (const std::optional<uint32_t> constant = ConstantOperand(in)) {
        GenComment("Set 2 lower bits, and set PWM-mode ");
        // For example, 711 (0b1011000111) gives (3 << 4) | 12 = 60 for the control register and
        // 711 >> 2 = 177 for the duty register.
        GenMovlw(((*constant << 4) & 48) | 12, 0);
        GenMovwf(control, 0);
        GenEmptyLine();
        GenComment("Copy the 8 higher bits to CCPRxL");
        GenMovlw((*constant >> 2) & 255, 0);
        GenMovwf(low, 0);
        return;
    }
    GenComment("Copy the 2 lower bits, and set PWM-mode ");
    // The nibble swap moves bits 0 and 1 to bits 4 and 5. The mask keeps only those, and the 12
    // sets PWM mode, as in GenInitEnd.
    GenSwapf(in, ToW);
    GenAndlw(48, 0);
    GenIorlw(12, 0);
    GenMovwf(control, 0);
    GenEmptyLine();
    GenComment("Copy the 8 higher bits to CCPRxL");
    GenRrf(in, 1, ToW); // only moves bit 8 into the carry
    GenMovwf("SYS_TMP1", 0);
    // Bit 8 shifts in from the carry, leaving bits 8..1 in SYS_TMP2. The second pair of rotates
    // brings bit 9 in the same way, so W holds bits 9..2.
    GenRrf(in, 0, ToW);
    GenMovwf("SYS_TMP2", 0);
    GenRrf("SYS_TMP1", 0, ToW);
    GenRrf("SYS_TMP2", 0, ToW);
    GenMovwf(low, 0);
}
