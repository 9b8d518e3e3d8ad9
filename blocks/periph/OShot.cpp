/*
 * Implements the one-shot block: its project records, which keep the variant in the record's
 * version byte, a step simulation and the PIC code for the main loop. CollectRequirements must run
 * before GenMain, because it allocates the edge flag and, for the delayed variant, the second flag
 * that the emitted code tests. GenPulseEnd holds the clearing path that both variants share.
 */
#include "blocks/periph/OShot.h"

#include "codegen/GEN.h"
#include "model/DFehler.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"

TOShot::TOShot(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otShot;
    Prefix = "OS";
    Name = "OS";
    Width = 90;
    Height = 40;
    Input = new TOAnschluss(this, 10, 30, pkBit, psLeft, otInput, "IN");
    Output = new TOAnschluss(this, Width - 10, 30, pkBit, psRight, otOutput, "OUT");
}

void TOShot::Check()
{
    if (Input->Name == ".")
        ShowError(18, mkError, Name, Input->Description);
    if (Output->Name == ".")
        ShowError(17, mkError, Name, Output->Description);
}

void TOShot::Save(TPrjWriter& out)
{
    // The variant travels in the base record's version byte, so it must be set before the base
    // class writes that byte; Load reads it back from the same field.
    Flag = Delayed;
    TOBauteil::Save(out);
}

void TOShot::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    // Only 0 (direct) and 1 (delayed) exist, so any larger byte marks a damaged or foreign record.
    if (Flag > 1)
        throw PrjIOError("Corrupt one-shot record: unknown variant");
    Delayed = Flag;
}

void TOShot::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    Input->LoadOld(in);
    Output->LoadOld(in);
    Page = in.ReadByte();
    in.SkipBytes(256);
}

void TOShot::Edit() { EditInDialog(); }

void TOShot::Draw(TCanvas& canvas, int x, int y)
{
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    TextOutPin(canvas, 15, 3, Delayed ? "1 D-Shot" : "1 Shot");
}

void TOShot::CollectRequirements(uint16_t&)
{
    EdgeFlag = AllocateFlagBit();
    // Only the delayed variant has to remember that its pulse was already given, so the direct
    // variant takes a single flag bit.
    SecondFlag = Delayed ? AllocateFlagBit() : std::string();
}

void TOShot::AllocateVars() { Output->AllocateVars(); }

void TOShot::SimReset()
{
    SimEdge = 0;
    SimSecondStep = 0;
    Output->SetValue(0);
}

void TOShot::SimStep()
{
    const bool in = Input->GetValue() != 0;
    if (!Delayed) {
        // With IN over steps 0,1,1,0, OUT is 0,1,0,0. SimEdge blocks a second pulse until IN is 0
        // again.
        const bool edge = in && !SimEdge;
        if (edge)
            SimEdge = 1;
        Output->SetValue(edge ? 1 : 0);
        if (!in)
            SimEdge = 0;
        return;
    }
    // For IN over 0,1,1,1,0, the rising step only latches SimEdge and leaves OUT as it was. The
    // next step sets OUT to 1 once, and later steps hold it at 0. The flags reset only on a step
    // with IN at 0, and the pulse still comes if IN fell in between.
    if (in && !SimEdge) {
        SimEdge = 1; // the pulse follows in the next step
    } else if (SimEdge && !SimSecondStep) {
        SimSecondStep = 1;
        Output->SetValue(1);
    } else {
        Output->SetValue(0);
        if (!in)
            SimEdge = SimSecondStep = 0;
    }
}

void TOShot::GenMain()
{
    TOBauteil::GenMain();
    const std::string in = Input->GetOperand();
    const std::string out = Output->GetOperand();
    if (Delayed)
        GenDelayed(in, out);
    else
        GenDirect(in, out);
}

// The pass that sees the edge sets OUT; every other pass clears it.
void TOShot::GenDirect(const std::string& in, const std::string& out)
{
    // EdgeFlag is the same bit that GenPulseEnd clears once IN is 0, so only one pass per rising
    // edge reaches the setting of OUT below.
    GenEdgeCheck(Name, in, EdgeFlag, Input->Inverted, "");
    GenBsf(out, Output->Inverted);
    GenGotoOwnLabel("EXIT");
    GenPulseEnd(in, out);
}

// The pass that sees the edge only sets F1; the next one sets F2 and OUT.
void TOShot::GenDelayed(const std::string& in, const std::string& out)
{
    // With EdgeFlag clear and IN at 0, the emitted code goes to SETFD. With IN at 1 it only sets
    // EdgeFlag. On the next pass EdgeFlag sends it to label 2, where a clear SecondFlag is set
    // together with OUT, and a set SecondFlag goes to SETFD, which clears OUT.
    GenBtfsc(EdgeFlag);
    GenGotoOwnLabel("2");
    GenBtfss(in, Input->Inverted);
    GenGotoOwnLabel("SETFD");
    GenBsf(EdgeFlag);
    GenGotoOwnLabel("EXIT");
    // Label 2 is reached by a jump, so the bank tracked on the straight path no longer holds
    // there.
    GenForgetBank();
    GenOwnLabel("2");
    GenBtfsc(SecondFlag);
    GenGotoOwnLabel("SETFD");
    GenBsf(SecondFlag);
    GenBsf(out, Output->Inverted);
    GenGotoOwnLabel("EXIT");
    GenPulseEnd(in, out);
}

void TOShot::GenPulseEnd(const std::string& in, const std::string& out)
{
    GenForgetBank();
    GenOwnLabel("SETFD");
    GenBcf(out, Output->Inverted);
    // While IN stays 1 the flags remain set, so no new pulse can start until the input has fallen.
    GenBtfsc(in, Input->Inverted);
    GenGotoOwnLabel("EXIT");
    GenEmptyLine();
    GenBcf(EdgeFlag);
    if (Delayed)
        GenBcf(SecondFlag);
    GenForgetBank();
    GenOwnLabel("EXIT");
}
