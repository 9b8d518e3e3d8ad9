/*
 * Implements the counter element across editing, file I/O, code generation and simulation. The
 * count lives in a RAM signal named after the element: AllocateVars declares it, GenMain emits
 * code that clears or increments it and copies its low bits to the outputs, and SimReset looks it
 * up for SimStep. CollectRequirements must run before GenMain, because it allocates the flag bit
 * the edge check uses. Only OutputCount of the MaxOutputs output pins are used, saved and laid
 * out.
 */
#include "blocks/logic/OZaehler.h"

#include "blocks/logic/BlockCode.h"
#include "codegen/GEN.h"
#include "model/DFehler.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"

#include <algorithm>
#include <string>

TOZaehler::TOZaehler(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otZaehler;
    Prefix = "ZR";
    Name = "ZR";
    Width = 90;
    Reset = new TOAnschluss(this, 10, 10, pkBit, psLeft, otInput, "RES");
    Clock = new TOAnschluss(this, 10, 30, pkBit, psLeft, otInput, "CLK");
    MakeOutputRow(*this, Outputs, 10, 1);
    Layout();
}

// The outputs may stay open: the count is a variable of its own.
void TOZaehler::Check()
{
    for (TOAnschluss* pin : {Clock, Reset})
        if (pin->Name == ".")
            ShowError(18, mkError, Name, pin->Description);
}

void TOZaehler::Layout()
{
    // Output pins sit 20 apart, so 8 outputs make the block 160 high. The minimum of 60 leaves
    // room for RES at 10 and CLK at 30.
    Height = std::max(20 * OutputCount, 60);
    ShowUsedPins(Outputs, OutputCount);
}

void TOZaehler::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    // Written after the base record, so Load and LoadOld read it back at the same place.
    out.WriteByte(OutputCount);
}

void TOZaehler::ReadOutputCount(TPrjReader& in)
{
    OutputCount = in.ReadByte();
    // A count outside 1..MaxOutputs is refused, because OutputCount bounds every loop over
    // Outputs.
    if (OutputCount < 1 || OutputCount > MaxOutputs)
        throw PrjIOError("Corrupt counter record: output count");
}

void TOZaehler::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    ReadOutputCount(in);
    Layout();
}

void TOZaehler::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    ReadOutputCount(in);
    // The old format stores its pins in the order Reset, Clock, then the outputs.
    LoadOldPins(in, {Reset, Clock}, Outputs);
    ReadOldRecordTail(in);
    Layout();
}

void TOZaehler::Edit() { EditInDialog(); }

void TOZaehler::Draw(TCanvas& canvas, int x, int y)
{
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
}

void TOZaehler::CollectRequirements(uint16_t&) { EdgeFlag = AllocateFlagBit(); }

// The used outputs' signals are declared too: that sets their port
// directions and gives automatically named nets their RAM byte.
void TOZaehler::AllocateVars()
{
    DeclareSignal(Name, 1, false, 0);
    for (int k = 0; k < OutputCount; ++k)
        Outputs[k]->AllocateVars();
}

void TOZaehler::GenMain()
{
    TOBauteil::GenMain();
    // With RES inactive the code skips to COUNT. Otherwise it clears the count and jumps past the
    // increment to SETOUT.
    GenBtfss(Reset->GetOperand(), Reset->Inverted);
    GenGotoOwnLabel("COUNT");
    GenClrf(Name, 0);
    GenGoto(Name + "_SETOUT");
    GenOwnLabel("COUNT");

    const std::string clock = Clock->GetOperand();
    // The increment runs only on a clock edge detected through EdgeFlag, so a clock held high
    // counts once.
    GenEdgeCheck(Name, clock, EdgeFlag, Clock->Inverted, "");
    // The count byte wraps from 255 to 0, which SimStep matches with & 0xFF.
    GenIncf(Name, 0, 1);
    GenOwnLabel("SETOUT");
    GenCopyBitsToOutputs(Name, Outputs, OutputCount);
    GenEdgeExit(Name, clock, EdgeFlag, Clock->Inverted);
}

void TOZaehler::SimReset()
{
    // FindSignal can return null. SimStep then does nothing until the next reset finds the signal.
    count_ = FindSignal(Name);
    if (count_)
        *count_ = 0;
    SimLatch = 0;
    for (int k = 0; k < OutputCount; ++k)
        Outputs[k]->SetValue(0);
}

// The signal list may be rebuilt before the next run.
void TOZaehler::ClearValue()
{
    TOBauteil::ClearValue();
    count_ = nullptr;
}

void TOZaehler::SimStep()
{
    if (!count_)
        return;
    // SimLatch makes the counter rise-triggered: it is set on the counting step and cleared only
    // once CLK reads 0. For example, CLK 0,1,1,0,1 counts twice.
    const bool clock = Clock->GetValue() != 0;
    // RES takes precedence over the clock; while it is active the count stays 0.
    if (Reset->GetValue() == 0) {
        if (clock && !SimLatch) {
            SimLatch = 1;
            *count_ = (*count_ + 1) & 0xFF;
        }
    } else {
        *count_ = 0;
    }
    // Output k gets bit k of the count, so a count of 6 puts 0,1,1 on Q1..Q3.
    for (int k = 0; k < OutputCount; ++k)
        Outputs[k]->SetValue(static_cast<uint8_t>((*count_ >> k) & 1));
    if (!clock)
        SimLatch = 0;
    DrawInfoLabel(X + 10, Y + Height + 5, *count_);
}
