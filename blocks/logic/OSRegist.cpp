/*
 * Models the shift register in two matching ways: GenMain writes PIC code that keeps the byte in a
 * RAM variable named after the block, and SimReset and SimStep keep it in the simulator's signal
 * of that name. Both follow Shifted's rule. A left shift moves bit 7 out and D into bit 0, a right
 * shift moves bit 0 out and D into bit 7, and QS takes the leaving bit only while the clock is
 * inactive. SimReset must bind the register before SimStep acts, and ClearValue unbinds it. Save
 * and Load agree on an optional trailing direction flag.
 */
#include "blocks/logic/OSRegist.h"

#include "blocks/logic/BlockCode.h"
#include "codegen/GEN.h"
#include "model/Canvas.h"
#include "model/DFehler.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Settings.h"

#include <algorithm>
#include <string>

TOSRegist::TOSRegist(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otSRegist;
    Prefix = "SRL";
    Name = "SRL";
    Width = 90;
    D = new TOAnschluss(this, 10, 10, pkBit, psLeft, otInput, "D");
    Clock = new TOAnschluss(this, 10, 30, pkBit, psLeft, otInput, "CLK");
    Reset = new TOAnschluss(this, 10, 50, pkBit, psLeft, otInput, "RES");
    QS = new TOAnschluss(this, Width - 10, 10, pkBit, psRight, otOutput, "QS");
    QS->InversionAllowed = 0;
    MakeOutputRow(*this, Outputs, 30, 1);
    Layout();
}

uint8_t TOSRegist::Shifted(uint8_t value, bool shiftRight, bool d)
{
    // Right shift: bit 0 falls out and d becomes bit 7, so 0x81 with d set gives 0xC0. Left shift:
    // the uint8_t cast drops bit 7, so 0x81 with d clear gives 0x02.
    if (shiftRight)
        return static_cast<uint8_t>((value >> 1) | (d ? 0x80 : 0));
    return static_cast<uint8_t>((value << 1) | (d ? 1 : 0));
}

void TOSRegist::Check()
{
    for (TOAnschluss* pin : {D, Reset, Clock})
        if (pin->Name == ".")
            ShowError(18, mkError, Name, pin->Description);
}

void TOSRegist::Layout()
{
    // Height grows by 20 per output with a floor of 80: one output gives 80, eight give 180.
    Height = std::max(20 * (OutputCount + 1), 80);
    ShowUsedPins(Outputs, OutputCount);
}

// The direction travels in the base record's extra word, so files of a left
// shifting register look as they did before the direction existed.
void TOSRegist::Save(TPrjWriter& out)
{
    Reserved = ShiftRight ? 1 : 0;
    TOBauteil::Save(out);
    out.WriteByte(OutputCount);
    if (ShiftRight)
        out.WriteBool(true);
}

void TOSRegist::ReadOutputCount(TPrjReader& in)
{
    OutputCount = in.ReadByte();
    // Outputs has 8 slots and the loops run up to OutputCount, so a count outside 1..8 is rejected
    // here.
    if (OutputCount < 1 || OutputCount > MaxOutputs)
        throw PrjIOError("Corrupt shift register record");
}

void TOSRegist::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    ReadOutputCount(in);
    // The && leaves the direction byte unread when Reserved is 0, which is exactly when Save wrote
    // none; reading it anyway would consume a byte of whatever follows.
    ShiftRight = Reserved != 0 && in.ReadBool();
    Layout();
}

void TOSRegist::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    ReadOutputCount(in);
    LoadOldPins(in, {D, Clock, Reset}, Outputs);
    ReadOldRecordTail(in);
    Layout();
}

void TOSRegist::Edit() { EditInDialog(); }

void TOSRegist::Draw(TCanvas& canvas, int x, int y)
{
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    TextOut3D(canvas, 35, 25, ShiftRight ? "SHR" : "SHL");
    // The arrow points the way the bits travel.
    const int tail = ShiftRight ? 35 : 55;
    const int head = ShiftRight ? 55 : 35;
    const int barb = ShiftRight ? head - 4 : head + 4;
    const TColor color = ColorSettings.ObjectDesignColor;
    MoveTo(canvas, tail, 50);
    LineTo(canvas, head, 50, color);
    LineTo(canvas, barb, 46, color);
    MoveTo(canvas, head, 50);
    LineTo(canvas, barb, 54, color);
}

void TOSRegist::CollectRequirements(uint16_t&) { EdgeFlag = AllocateFlagBit(); }

// The outputs' signals are declared too: that sets their port directions
// and gives automatically named nets their RAM byte.
void TOSRegist::AllocateVars()
{
    DeclareSignal(Name, 1, false, 0);
    for (int k = 0; k < OutputCount; ++k)
        Outputs[k]->AllocateVars();
    QS->AllocateVars();
}

void TOSRegist::GenMain()
{
    TOBauteil::GenMain();
    const bool withQS = QS->Name != ".";
    GenResetCheck(withQS);

    const std::string clock = Clock->GetOperand();
    GenEdgeCheck(Name, clock, EdgeFlag, Clock->Inverted, "");
    // Carry is cleared, then set only when D (with its inversion) is high, so the rotate through
    // carry feeds D into the free end just as Shifted does.
    GenBcf("STATUS,CARRY");
    GenBtfsc(D->GetOperand(), D->Inverted);
    GenBsf("STATUS,CARRY");
    if (ShiftRight)
        GenRrf(Name, 0, 1);
    else
        GenRlf(Name, 0, 1);

    // The reset path of GenResetCheck jumps here, so a cleared register still reaches the outputs.
    GenOwnLabel("SETOUT");
    GenForgetBank();
    GenCopyBitsToOutputs(Name, Outputs, OutputCount);
    GenEdgeExit(Name, clock, EdgeFlag, Clock->Inverted);
    if (withQS)
        GenShiftOutBit();
    GenForgetBank();
}

void TOSRegist::GenResetCheck(bool withQS)
{
    GenComment("check reset");
    GenBtfss(Reset->GetOperand(), Reset->Inverted);
    GenGoto(Name + "_SHIFT");
    GenEmptyLine();
    GenClrf(Name, 0);
    if (withQS)
        GenBcf(QS->GetOperand());
    GenGoto(Name + "_SETOUT");
    GenOwnLabel("SHIFT");
}

// QS follows the leaving bit while the clock is inactive, which is when the
// edge flag is clear whatever the clock's inversion.
void TOSRegist::GenShiftOutBit()
{
    const std::string qs = QS->GetOperand();
    // While the edge flag is set, the whole QS update is skipped, so QS holds its value through
    // the clock's active phase.
    GenBtfsc(EdgeFlag);
    GenGoto(Name + "_NOQS");
    GenBcf(qs);
    GenBtfss(Name + (ShiftRight ? ",0" : ",7"));
    GenGoto(Name + "_NOSET");
    GenBsf(qs);
    GenOwnLabel("NOSET");
    GenForgetBank();
    GenOwnLabel("NOQS");
}

uint8_t TOSRegist::SimBit(int bit) const { return static_cast<uint8_t>((*register_ >> bit) & 1); }

void TOSRegist::SimReset()
{
    clockLatch_ = false;
    // The pointer stays null when no signal of that name exists, and SimStep then does nothing.
    register_ = FindSignal(Name);
    if (register_)
        *register_ = 0;
    for (TOAnschluss* output : Outputs)
        output->SetValue(0);
    QS->SetValue(0);
}

// Reset also clears QS, as the generated code does.
void TOSRegist::SimStep()
{
    if (!register_)
        return;
    const bool clock = Clock->GetValue() != 0;
    if (Reset->GetValue() == 0) {
        // clockLatch_ turns a clock held high into one shift per rising edge; it is released only
        // once the clock is seen low.
        if (clock && !clockLatch_) {
            clockLatch_ = true;
            *register_ = Shifted(static_cast<uint8_t>(*register_), ShiftRight, D->GetValue() != 0);
        }
    } else {
        *register_ = 0;
        QS->SetValue(0);
    }
    for (int k = 0; k < OutputCount; ++k)
        Outputs[k]->SetValue(SimBit(k));
    if (!clock) {
        clockLatch_ = false;
        // Example, left shift: the register holds 0x80 and a rising edge with D high makes it
        // 0x01. QS keeps its old bit until the clock drops, then shows bit 7, now 0.
        QS->SetValue(SimBit(ShiftRight ? 0 : 7));
    }
    DrawInfoLabel(X + 10, Y + Height + 5, *register_);
}

// The signal list may be rebuilt before the next run.
void TOSRegist::ClearValue()
{
    TOBauteil::ClearValue();
    register_ = nullptr;
}
