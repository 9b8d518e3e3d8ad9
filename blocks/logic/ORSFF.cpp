#include "blocks/logic/ORSFF.h"

#include "codegen/GEN.h"
#include "model/DFehler.h"
#include "model/RecordStream.h"

TORSFF::TORSFF(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otRSFF;
    Prefix = "RS";
    Name = "RS";
    Width = 50;
    Height = 40;
    Lower = new TOAnschluss(this, 10, 30, pkBit, psLeft, otInput, "");
    Upper = new TOAnschluss(this, 10, 10, pkBit, psLeft, otInput, "");
    Output = new TOAnschluss(this, Width - 10, 20, pkBit, psRight, otOutput, "Y");
    SetPriority(rpResetDominant);
}

void TORSFF::SetPriority(uint8_t priority)
{
    Priority = priority;
    const bool setDominant = priority == rpSetDominant;
    Upper->Description = setDominant ? "S" : "R";
    Lower->Description = setDominant ? "R" : "S";
}

bool TORSFF::NextLevel(uint8_t priority, bool upper, bool lower, bool held)
{
    const bool setDominant = priority == rpSetDominant;
    if (upper)
        return setDominant;
    if (lower)
        return !setDominant;
    return held;
}

void TORSFF::Check()
{
    for (TOAnschluss* input : {Upper, Lower})
        if (input->Name == ".")
            ShowError(18, mkError, Name, input->Description);
    if (Output->Name == ".")
        ShowError(17, mkError, Name, "Y");
}

void TORSFF::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    out.WriteByte(Priority);
}

void TORSFF::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    const uint8_t priority = in.ReadByte();
    if (priority > rpSetDominant)
        throw PrjIOError("Corrupt flip-flop record: unknown priority");
    SetPriority(priority);
}

void TORSFF::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    Lower->LoadOld(in);
    Upper->LoadOld(in);
    Output->LoadOld(in);
    ReadOldRecordTail(in);
    SetPriority(rpResetDominant);
}

void TORSFF::Edit() { EditInDialog(); }

void TORSFF::Draw(TCanvas& canvas, int x, int y)
{
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
}

// The output's signal must be declared: that sets its port direction and
// gives an automatically named net its RAM byte.
void TORSFF::AllocateVars() { Output->AllocateVars(); }

// An active input drives the output on every step, so the net follows it
// even after a click changed the net; idle inputs leave it alone.
void TORSFF::SimStep()
{
    const bool upper = Upper->GetValue() != 0;
    const bool lower = Lower->GetValue() != 0;
    if (upper || lower)
        Output->SetValue(NextLevel(Priority, upper, lower, false) ? 1 : 0);
}

void TORSFF::SimReset() { Output->SetValue(0); }

// The dominant input is tested first and jumps to its own action; the other
// input only acts when the dominant one is idle. Nothing is written while
// both are idle, so the output bit keeps its level.
void TORSFF::GenMain()
{
    TOBauteil::GenMain();
    const bool setDominant = Priority == rpSetDominant;
    const std::string dominantLabel = setDominant ? "SET" : "RESET";
    const std::string output = Output->GetOperand();
    auto writeOutput = [&](bool level) {
        if (level)
            GenBsf(output, Output->Inverted);
        else
            GenBcf(output, Output->Inverted);
    };

    GenBtfsc(Upper->GetOperand(), Upper->Inverted);
    GenGotoOwnLabel(dominantLabel);
    GenBtfss(Lower->GetOperand(), Lower->Inverted);
    GenGoto(Name + "_END");
    writeOutput(!setDominant);
    GenGoto(Name + "_END");
    GenOwnLabel(dominantLabel);
    GenForgetBank();
    writeOutput(setDominant);
    GenOwnLabel("END");
    GenForgetBank();
}
