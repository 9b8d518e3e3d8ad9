/*
 * An up/down counter whose count is a RAM variable named after the block. Layout sizes the block
 * from the output count and reset value, and ties the QS net to that name. The generated main code
 * reloads the count while RES is active. Otherwise it counts up or down by R/V on a clock edge,
 * then copies the count's bits to the used outputs. The simulation does the same on the found
 * count variable, using SimLatch to count once per clock high phase.
 */
#include "blocks/logic/OVRZaehl.h"

#include "blocks/logic/BlockCode.h"
#include "codegen/GEN.h"
#include "model/DFehler.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"

#include <algorithm>
#include <string>

TOVRZaehl::TOVRZaehl(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otVRZaehl;
    Prefix = "ZV";
    Name = "ZV";
    Width = 90;
    Reset = new TOAnschluss(this, 10, 10, pkBit, psLeft, otInput, "RES");
    Clock = new TOAnschluss(this, 10, 30, pkBit, psLeft, otInput, "CLK");
    Direction = new TOAnschluss(this, 10, 50, pkBit, psLeft, otInput, "R/V");
    Count = new TOAnschluss(this, Width - 10, 10, pk8, psRight, otOutput, "QS");
    MakeOutputRow(*this, Outputs, 40, 0);
    Layout();
}

// The outputs may stay open: the count is a variable of its own.
void TOVRZaehl::Check()
{
    for (TOAnschluss* pin : {Reset, Clock, Direction})
        if (pin->Name == ".")
            ShowError(18, mkError, Name, pin->Description);
}

void TOVRZaehl::Layout()
{
    // Each output row takes 20, and a non-zero reset value adds room for its RES= text. With 8
    // outputs and reset 0 the height is 190; with no outputs it is 30, raised to 70.
    Height = std::max(20 * OutputCount + (ResetValue != 0 ? 50 : 30), 70);
    Count->Kind = CounterType == vzt16Bit ? pk16 : pk8;
    RefreshDerivedName();
    ShowUsedPins(Outputs, OutputCount);
}

// The count's net always carries the block's name; the pin refuses any other.
void TOVRZaehl::RefreshDerivedName() { RenameLockedPinNet(*Count, Name); }

void TOVRZaehl::SetName(const std::string& name)
{
    TOBauteil::SetName(name);
    RefreshDerivedName();
}

// The count's net is named after the block only, so any other name is ignored.
void TOVRZaehl::SetSignalName(const std::string&) {}

void TOVRZaehl::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    out.WriteByte(OutputCount);
    out.WriteByte(CounterType);
    out.WriteWord(ResetValue);
}

void TOVRZaehl::ReadSettings(TPrjReader& in)
{
    OutputCount = in.ReadByte();
    CounterType = in.ReadByte();
    // More outputs than counter bits marks the record as corrupt, for example 9 outputs on an
    // 8-bit counter.
    if (CounterType > vzt16Bit || OutputCount > Bits(CounterType))
        throw PrjIOError("Corrupt up/down counter record");
}

void TOVRZaehl::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    ReadSettings(in);
    ResetValue = in.ReadWord();
    // An 8-bit counter takes reset values up to 255.
    if (ResetValue > MaxResetValue(CounterType))
        throw PrjIOError("Corrupt up/down counter record: reset value");
    Layout();
}

void TOVRZaehl::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    // Old records hold no reset value, so ResetValue keeps the value it had.
    ReadSettings(in);
    LoadOldPins(in, {Reset, Clock, Direction, Count}, Outputs);
    ReadOldRecordTail(in);
    Layout();
}

void TOVRZaehl::Edit() { EditInDialog(); }

void TOVRZaehl::Draw(TCanvas& canvas, int x, int y)
{
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    if (CounterType == vzt16Bit)
        TextOutPin(canvas, Width - 28, 18, "16");
    else
        TextOutPin(canvas, Width - 22, 18, "8");
    if (ResetValue != 0)
        TextOutPin(canvas, 15, Height - 15, "RES=" + std::to_string(ResetValue));
}

void TOVRZaehl::CollectRequirements(uint16_t&) { EdgeFlag = AllocateFlagBit(); }

// The used outputs' signals are declared too: that sets their port
// directions and gives automatically named nets their RAM byte.
void TOVRZaehl::AllocateVars()
{
    // The count takes 2 bytes for a 16-bit counter, else 1.
    DeclareSignal(Name, CounterType == vzt16Bit ? 2 : 1, false, 0);
    for (int k = 0; k < OutputCount; ++k)
        Outputs[k]->AllocateVars();
}

// The outputs are written only when the count changes, so they are given
// the reset value's bits here too.
void TOVRZaehl::GenInitEnd()
{
    TOBauteil::GenInitEnd();
    if (ResetValue == 0)
        return;
    GenReset();
    for (int k = 0; k < OutputCount; ++k) {
        TOAnschluss& output = *Outputs[k];
        // Outputs left open (".") get no write.
        if (output.Name == ".")
            continue;
        if ((ResetValue >> k) & 1)
            GenBsf(output.GetOperand(), output.Inverted);
        else
            GenBcf(output.GetOperand(), output.Inverted);
    }
}

void TOVRZaehl::GenMain()
{
    TOBauteil::GenMain();
    // While RES is active the count is reloaded and counting is skipped for this pass.
    GenBtfss(Reset->GetOperand(), Reset->Inverted);
    GenGotoOwnLabel("COUNT");
    GenReset();
    GenGoto(Name + "_SETOUT");

    GenOwnLabel("COUNT");
    GenForgetBank();
    const std::string clock = Clock->GetOperand();
    GenEdgeCheck(Name, clock, EdgeFlag, Clock->Inverted, "");
    // An active R/V jumps to counting down.
    GenBtfsc(Direction->GetOperand(), Direction->Inverted);
    GenGotoOwnLabel("BACKWARD");
    GenUp();
    GenGoto(Name + "_SETOUT");

    GenOwnLabel("BACKWARD");
    GenForgetBank();
    GenDown();

    GenOwnLabel("SETOUT");
    GenForgetBank();
    GenCopyBitsToOutputs(Name, Outputs, OutputCount);
    GenEdgeExit(Name, clock, EdgeFlag, Clock->Inverted);
}

void TOVRZaehl::GenReset()
{
    const int bytes = CounterType == vzt16Bit ? 2 : 1;
    for (int k = 0; k < bytes; ++k) {
        const auto byte = static_cast<uint8_t>(k);
        if (ResetValue == 0) {
            GenClrf(Name, byte);
        } else {
            GenMovlw(ResetValue, byte);
            GenMovwf(Name, byte);
        }
    }
}

void TOVRZaehl::GenUp()
{
    if (CounterType == vzt16Bit) {
        // The low byte goes up, and only when it wraps to 0 is the goto skipped and the high byte
        // raised: 0x00FF becomes 0x0100.
        GenIncfsz(Name, 0, 1);
        GenGoto(Name + "_SETOUT");
        GenIncf(Name, 1, 1);
    } else {
        GenIncf(Name, 0, 1);
    }
}

// The high byte goes down only when the low byte has just wrapped to 255.
void TOVRZaehl::GenDown()
{
    GenDecf(Name, 0, 1);
    if (CounterType != vzt16Bit)
        return;
    // W := low byte + 1, leaving the count alone. It is 0 only when the low byte is 255, so 0x0100
    // becomes 0x00FF.
    GenIncfsz(Name, 0, 0);
    GenGoto(Name + "_SETOUT");
    GenDecf(Name, 1, 1);
}

void TOVRZaehl::SimReset()
{
    count_ = FindSignal(Name);
    // Without a count variable, SimStep does nothing until the next reset.
    if (count_)
        *count_ = ResetValue;
    SimLatch = 0;
    SetOutputs(ResetValue);
}

// The signal list may be rebuilt before the next run.
void TOVRZaehl::ClearValue()
{
    TOBauteil::ClearValue();
    count_ = nullptr;
}

void TOVRZaehl::SimStep()
{
    if (!count_)
        return;
    const bool clock = Clock->GetValue() != 0;
    // RES wins over the clock and holds the count at the reset value for as long as it is active.
    if (Reset->GetValue() != 0) {
        *count_ = ResetValue;
    } else if (clock && !SimLatch) {
        SimLatch = 1;
        // Counting down adds the maximum and masks: an 8-bit count of 0 becomes (0 + 255) & 255 =
        // 255.
        const uint32_t step = Direction->GetValue() != 0 ? MaxResetValue(CounterType) : 1;
        *count_ = (*count_ + step) & MaxResetValue(CounterType);
    }
    // The latch clears only while the clock is low, so a clock held high counts once.
    if (!clock)
        SimLatch = 0;
    SetOutputs(*count_);
    DrawInfoLabel(X + Width, Y + 10, *count_);
}

void TOVRZaehl::SetOutputs(uint32_t value)
{
    for (int k = 0; k < OutputCount; ++k)
        Outputs[k]->SetValue(static_cast<uint8_t>((value >> k) & 1));
}
