#include "blocks/periph/OSleep.h"

#include "codegen/GEN.h"
#include "codegen/Interrupt.h"
#include "codegen/SysRoutines.h"
#include "codegen/UQText.h"
#include "model/Canvas.h"
#include "model/DFehler.h"
#include "model/DeviceLacks.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"

#include <string>
#include <vector>

namespace {

// Set once a sleep block has written its interrupt part in this pass: the
// interrupt routine then clears the wake-up flags and enables interrupts,
// which the initialisation and the main program otherwise do themselves.
bool SleepIsrWritten = false;

const char* const SleepText = "SLEEP";

// PIC18 calls the external interrupt INT0.
std::string IntEnableBit() { return Core16Bit ? "INTCON,INT0IE" : "INTCON,INTE"; }
std::string IntFlagBit() { return Core16Bit ? "INTCON,INT0IF" : "INTCON,INTF"; }

std::string ChangePort() { return PicDevice.GpioPorts ? "GPIO" : "PORTB"; }

std::vector<int> ChangePins()
{
    if (PicDevice.GpioPorts)
        return {0, 1, 3};
    return {4, 5, 6, 7};
}

// The enhanced core latches each change in IOCBF and raises IOCIF as long as
// a bit there is set: reading the port does not end the cause.
void ClearLatchedChanges()
{
    if (!Core14BitEnh)
        return;
    for (int pin : ChangePins())
        GenBcf("IOCBF," + std::to_string(pin));
}

// Reading the port ends the mismatch that raised the flag.
void ReadChangePort()
{
    GenComment("read port");
    GenMovf(ChangePort(), 0, 0);
}

} // namespace

TOSleep::TOSleep(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otSleep;
    Prefix = "SL";
    Name = "SL";
    Width = 60;
    Height = 40;
    Input = new TOAnschluss(this, 10, 30, pkBit, psLeft, otInput, "IN");
}

// The 12-bit core wakes on a change of GP0, GP1, GP3 where its OPTION has
// GPWU; the port B parts wake on other pins (RB0, RB1, RB3, RB4 on the
// 16F505) or on none (16C54, 16F57).
bool TOSleep::PortChangeWakeAvailable()
{
    if (Core12Bit)
        return PicDevice.GpioPorts;
    return PortChangeInterruptAvailable();
}

void TOSleep::Check()
{
    if (Input->Name == ".")
        ShowError(18, mkError, Name, Input->Description);
    if (WakeOnChange && !PortChangeWakeAvailable())
        ReportDeviceLack(NoPortChangeWakeMessage, Name, PicDevice.Name);
}

void TOSleep::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    out.WriteBool(WakeOnInt != 0);
    out.WriteBool(WakeOnChange != 0);
}

void TOSleep::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    WakeOnInt = in.ReadBool() ? 1 : 0;
    WakeOnChange = in.ReadBool() ? 1 : 0;
}

void TOSleep::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    Input->LoadOld(in);
    Page = in.ReadByte();
    WakeOnInt = in.ReadBool() ? 1 : 0;
    WakeOnChange = in.ReadBool() ? 1 : 0;
    in.SkipBytes(256);
}

void TOSleep::Edit() { EditInDialog(); }

void TOSleep::Draw(TCanvas& canvas, int x, int y)
{
    SetWidth(canvas.TextWidth(SleepText) + 30);
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    TextOutPin(canvas, 15, 3, SleepText);
}

// A wake-up source needs the interrupt routine: its part of it clears the
// cause, and without the routine the jumps to its exit had no target.
void TOSleep::CollectRequirements(uint16_t&)
{
    SleepIsrWritten = false;
    if (!Core12Bit && PicDevice.HasInterrupts && HasWakeSource())
        NeedInterrupt = true;
    sleptFlag_ = Core12Bit ? AllocateFlagBit() : std::string();
}

void TOSleep::GenInterrupt()
{
    TOBauteil::GenInterrupt();
    if (Core12Bit || !InterruptRoutineNeeded())
        return;
    SleepIsrWritten = true;
    if (WakeOnInt) {
        GenBtfss(IntFlagBit());
        GenGotoOwnLabel("NORB0");
        GenBcf(IntFlagBit());
        GenGoto("EXITINT");
        GenForgetBank();
        GenOwnLabel("NORB0");
    }
    if (WakeOnChange) {
        GenBtfss(PortChangeFlagBit());
        GenGotoOwnLabel("NORB47");
        ReadChangePort();
        GenBcf(PortChangeFlagBit());
        ClearLatchedChanges();
        GenGoto("EXITINT");
        GenForgetBank();
        GenOwnLabel("NORB47");
    }
}

void TOSleep::GenInitStart()
{
    TOBauteil::GenInitStart();
    GenEmptyLine();
    if (!Core12Bit)
        return;
    // Waking up restarts a baseline device (NOT_PD tells it from a power-up)
    // with its pins switched to inputs and OPTION set back: set them again,
    // leave RAM and the output latches alone and go on behind the SLEEP of
    // the block that slept; its flag tells, as RAM outlives the wake-up.
    GenBtfsc("STATUS,NOT_PD");
    GenGotoOwnLabel("POWERUP");
    GenBtfss(sleptFlag_);
    GenGotoOwnLabel("POWERUP");
    GenComment("woken up from sleep");
    GenBcf(sleptFlag_);
    WriteResetRegisters();
    GenGotoOwnLabel("END");
    GenOwnLabel("POWERUP");
    // RAM holds anything after a power-up: no block has slept yet.
    GenBcf(sleptFlag_);
}

void TOSleep::GenInitEnd()
{
    TOBauteil::GenInitEnd();
    GenEmptyLine();
    if (!Core12Bit) {
        if (WakeOnInt)
            GenBsf(IntEnableBit());
        if (WakeOnChange) {
            GenBsf(PortChangeEnableBit());
            for (const std::string& reg : PortChangeEnableRegisters())
                for (int pin : ChangePins())
                    GenBsf(reg + "," + std::to_string(pin));
        }
        if (PicDevice.HasOptionReg && WakeOnInt)
            GenBsf("OPTION_REG,INTEDG");
        if (!SleepIsrWritten)
            GenBsf("INTCON,GIE");
    }
    GenEmptyLine();
}

void TOSleep::GenMain()
{
    TOBauteil::GenMain();
    const std::string in = Input->GetOperand();
    if (SleepIsrWritten) {
        GenBtfsc(in, Input->Inverted);
        GenSleep();
    } else {
        GenSleepWithoutInterruptPart(in);
    }
    GenEmptyLine();
}

// Without an interrupt part the code after SLEEP clears the wake-up flags.
void TOSleep::GenSleepWithoutInterruptPart(const std::string& in)
{
    const bool interrupts = PicDevice.HasInterrupts;
    GenBtfss(in, Input->Inverted);
    GenGotoOwnLabel("END");
    if (interrupts)
        GenBsf("INTCON,GIE");
    if (WakeOnChange) {
        GenMovf(ChangePort(), 0, 0);
        GenForgetBank();
    }
    if (Core12Bit)
        GenBsf(sleptFlag_);
    GenSleep();
    GenNop();
    if (interrupts) {
        if (WakeOnInt)
            GenBcf(IntFlagBit());
        if (WakeOnChange) {
            GenBcf(PortChangeFlagBit());
            ClearLatchedChanges();
        }
    }
    GenForgetBank();
    GenOwnLabel("END");
}
