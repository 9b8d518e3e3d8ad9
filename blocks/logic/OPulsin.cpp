/*
 * The pulse-input block. A port-change interrupt measures a 16-bit time at one pin into
 * "<pin>CAPTURE", and this block copies it into its locked output variable. CollectRequirements
 * reserves the variables the measurement uses, requests timer and interrupt code with a 16-bit
 * Timer0, and records the pin and edge in PulseInputUsed and PulseInputLevel. Pin names come from
 * PulseInputPortPrefix and PulseInputPinNumber. In simulation there is no measurement: SimReset
 * writes SimTime into the output signal, and ClearValue stores the signal's value back into
 * SimTime.
 */
#include "blocks/logic/OPulsin.h"

#include "blocks/logic/BlockCode.h"
#include "codegen/GEN.h"
#include "codegen/SysRoutines.h"
#include "model/Canvas.h"
#include "model/DFehler.h"
#include "model/DeviceLacks.h"
#include "model/Dialogs.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"
#include "model/Settings.h"

namespace {

constexpr int NoInterruptsMessage = 67;
constexpr int NoPortChangeInterruptMessage = 606;

} // namespace

std::string PulseInputPortPrefix() { return PicDevice.GpioPorts ? "GP" : "RB"; }

// Without GPIO ports the inputs are offset by 4. For example, input 0 is RB4 on such a device and
// GP0 on a GPIO device.
int PulseInputPinNumber(int input) { return PicDevice.GpioPorts ? input : input + 4; }

TOPulsin::TOPulsin(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otPulsin;
    Prefix = "PI";
    Name = "PI";
    Width = 80;
    Height = 40;
    Output = new TOAnschluss(this, 70, 20, pk16, psRight, otOutput, "");
    // Changeable = 0 keeps the name from being edited. Check replaces it through RenameOutput.
    Output->Name = "RB4TIME";
    Output->Changeable = 0;
}

std::string TOPulsin::PinText() const { return PulseInputPortPrefix() + std::to_string(PulseInputPinNumber(Input)); }

void TOPulsin::RenameOutput() { RenameLockedPinNet(*Output, TimeName()); }

void TOPulsin::Check()
{
    TOBauteil::Check();
    // Without interrupts, message 67 is shown. A device that has interrupts but no port-change
    // interrupt is reported through ReportDeviceLack with the pin text.
    if (!PicDevice.HasInterrupts)
        ShowError(NoInterruptsMessage, mkError, Name);
    else if (!PortChangeInterruptAvailable())
        ReportDeviceLack(NoPortChangeInterruptMessage, Name, PinText());
    // The rename runs even after either error has been reported.
    RenameOutput();
}

void TOPulsin::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    out.WriteByte(Input);
    out.WriteBool(FallingEdge);
    out.WriteLongInt(SimTime);
}

void TOPulsin::ReadInput(TPrjReader& in)
{
    Input = in.ReadByte();
    // Input indexes PulseInputUsed and PulseInputLevel, so an out-of-range value is rejected while
    // reading.
    if (Input >= InputCount)
        throw PrjIOError("Corrupt pulse input record: unknown input");
    FallingEdge = in.ReadBool();
}

void TOPulsin::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    ReadInput(in);
    SimTime = in.ReadLongInt();
}

void TOPulsin::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    Output->LoadOld(in);
    ReadInput(in);
    // Old records store SimTime as a word; the current format stores a long int.
    SimTime = in.ReadWord();
    Page = in.ReadByte();
    in.SkipBytes(253);
    // The width is reset after the old base record has been read, so the block is always 80 wide.
    Width = 80;
}

void TOPulsin::Edit()
{
    if (TDialogOpener* opener = DialogOpener())
        opener->EditElement(*this);
    // Check runs even when no dialog opener exists, which updates the output's name and the error
    // messages.
    Check();
}

void TOPulsin::Draw(TCanvas& canvas, int x, int y)
{
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    const uint32_t color = ColorSettings.ObjectDesignColor;
    if (FallingEdge) {
        MoveTo(canvas, 14, 22);
        LineTo(canvas, 45, 22, color);
    }
    const std::string pin = PicDevice.GpioPorts ? "GP." + std::to_string(Input)
                                                : "RB." + std::to_string(PulseInputPinNumber(Input));
    TextOutText(canvas, 15, 24, pin);
    static constexpr int pulse[][2] = {{30, 15}, {30, 5}, {40, 5}, {40, 15}, {50, 15}};
    MoveTo(canvas, 25, 15);
    for (const auto& point : pulse)
        LineTo(canvas, point[0], point[1], color);
    MoveTo(canvas, 15, 10);
    LineTo(canvas, 25, 10, color);
    LineTo(canvas, 20, 5, color);
    MoveTo(canvas, 25, 10);
    LineTo(canvas, 20, 15, color);
}

// The port-change interrupt measures into "<pin>CAPTURE"; one copy with
// interrupts off gives the main code the time as one value, never the low
// byte of one measurement with the high byte of the next.
void TOPulsin::GenMain()
{
    const std::string capture = PinText() + "CAPTURE";
    GenInterruptsOff();
    // Two bytes, low then high, for the 16-bit time.
    for (uint8_t k = 0; k < 2; ++k) {
        GenMovfW(capture, k);
        GenMovwf(TimeName(), k);
    }
    GenInterruptsOn();
}

void TOPulsin::CollectRequirements(uint16_t&)
{
    const std::string p = PulseInputPortPrefix();
    AllocateVariable("TMR0_H", 1);
    AllocateVariable(Timer0HighNow, 1);
    AllocateVariable(p + "STATUS", 1);
    AllocateVariable(p + "CHANGED", 1);
    AllocateVariable(p + "TMP", 1);
    AllocateVariable(PinText() + "STARTTIME", 2);
    AllocateVariable(PinText() + "CAPTURE", 2);
    NeedTimerInt = true;
    NeedInterrupt = true;
    Timer0Is16Bit = true;
    PulseInputUsed[Input] = true;
    // The edge choice is stored per input as a level: true for a falling edge.
    PulseInputLevel[Input] = FallingEdge;
}

void TOPulsin::AllocateVars()
{
    Output->AllocateVars();
    DeclareSignal(PulseInputPortPrefix() + "TMP", 1, false, 0);
}

void TOPulsin::SimReset()
{
    link_ = FindSignal(TimeName());
    // If the signal is not found, link_ stays null, SimStep draws nothing and ClearValue leaves
    // SimTime unchanged.
    if (link_)
        *link_ = SimTime;
}

void TOPulsin::SimStep()
{
    if (link_)
        DrawInfoLabel(X + Width, Y + 35, *link_);
}

// The value the user left at the end of a run is kept and saved; the signal
// list may be rebuilt before the next run, so the link is dropped.
void TOPulsin::ClearValue()
{
    TOBauteil::ClearValue();
    // The value is copied back only while linked, so SimTime survives a run in which the signal
    // was missing.
    if (link_)
        SimTime = *link_;
    link_ = nullptr;
}
