#include "blocks/logic/OPuls.h"

#include "blocks/logic/BlockCode.h"
#include "codegen/GEN.h"
#include "model/Canvas.h"
#include "model/DFehler.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Settings.h"
#include "model/TickTime.h"
#include "model/Timing.h"

#include <algorithm>
#include <cmath>

int PulsMaxLengthMs()
{
    if (ProjectSettings.OscFrequency == 0)
        return MaxTimerTicks;
    const double ms = 4.0 / ProjectSettings.OscFrequency * TimerTickCycles * 65530 * 1000;
    return static_cast<int>(std::min<double>(std::nearbyint(ms), MaxTimerTicks)); // halves to even
}

TOPuls::TOPuls(int x, int y) : TOTickTimed(x, y)
{
    Typ = otPuls;
    Prefix = "MF";
    Name = "MF";
    Width = 90;
    Height = 40;
    Output = new TOAnschluss(this, Width - 10, 20, pkBit, psRight, otOutput, "");
    Input = new TOAnschluss(this, 10, 20, pkBit, psLeft, otInput, "");
}

int64_t TOPuls::LengthTicks() const { return MsToLoops(Length, TimerTickCycles); }

std::string TOPuls::LengthText() const
{
    return Mode == pmVariable ? LengthName : std::to_string(Length) + " ms";
}

void TOPuls::Check()
{
    TOBauteil::Check();
    if (Mode == pmVariable) {
        LengthWide = IsRegisterName1(LengthName) ? 1 : 0;
        if (!IsRegisterName(LengthName))
            ShowError(68, mkError, Name, "->" + LengthName);
    } else {
        CheckTickTime(Name, Length);
    }
    if (Input->Name == ".")
        ShowError(18, mkError, Name, Input->Description);
    if (Output->Name == ".")
        ShowError(17, mkError, Name, Output->Description);
}

void TOPuls::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    out.WriteByte(Mode);
    out.WriteBool(Retrigger);
    out.WriteBool(IsDelay);
    out.WriteByte(DelayKind);
    out.WriteShortString(LengthName);
    out.WriteWord(Length);
}

void TOPuls::ReadSettings(TPrjReader& in)
{
    Mode = in.ReadByte();
    Retrigger = in.ReadBool();
    if (Mode > pmVariable)
        throw PrjIOError("Corrupt mono-flop record: unknown mode");
}

void TOPuls::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    ReadSettings(in);
    IsDelay = in.ReadBool();
    DelayKind = in.ReadByte();
    if (DelayKind > dkOffDelay)
        throw PrjIOError("Corrupt mono-flop record: unknown delay kind");
    LengthName = CutName(in.ReadShortString());
    Length = in.ReadWord();
}

void TOPuls::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    LengthName = CutName(in.ReadShortString());
    Length = in.ReadWord();
    ReadSettings(in);
    Input->LoadOld(in);
    Output->LoadOld(in);
    IsDelay = in.ReadBool();
    DelayKind = in.ReadByte();
    if (DelayKind > dkOffDelay)
        throw PrjIOError("Corrupt mono-flop record: unknown delay kind");
    Page = in.ReadByte();
    in.SkipBytes(253);
}

void TOPuls::Edit() { EditInDialog(); }

void TOPuls::Draw(TCanvas& canvas, int x, int y)
{
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    if (IsDelay)
        TextOut3D(canvas, Width - 20, Height - 16, "V");
    else if (Retrigger)
        TextOut3D(canvas, Width - 20, Height - 16, "R");
    static constexpr int pulse[][2] = {{50, 15}, {50, 5}, {60, 5}, {60, 15}, {75, 15}};
    MoveTo(canvas, 40, 15);
    for (const auto& point : pulse)
        LineTo(canvas, point[0], point[1], ColorSettings.ObjectDesignColor);
    TextOut3D(canvas, 15, 20, LengthText());
}

void TOPuls::CollectRequirements(uint16_t& tempBytes)
{
    TOTickTimed::CollectRequirements(tempBytes);
    if (!IsDelay) {
        EdgeFlag = AllocateFlagBit();
        RunFlag = AllocateFlagBit();
    }
}

void TOPuls::GenMain()
{
    TOBauteil::GenMain();
    GenCountPassTime();
    if (IsDelay)
        GenDelay();
    else
        GenMonoflop();
    GenInterruptsOn();
}

void TOPuls::GenClearCounter()
{
    GenClrf(Name, 0);
    if (CounterBytes() == 2)
        GenClrf(Name, 1);
}

// Falls through when the counter has reached the length, else jumps to
// <Name>_<notYet>. The high bytes decide unless they are equal, so a counter
// that passed the length between two looks is still seen as having reached it.
void TOPuls::GenLengthReached(const std::string& notYet)
{
    const int64_t ticks = Mode == pmFixed ? LimitedTicks(LengthTicks(), 30) : 0;
    if (CounterBytes() == 2) {
        GenInterruptsOff();
        GenLoadTime(ticks, 1);
        GenSubwf(Name, 1, 0);
        GenBtfss("STATUS,ZERO");
        GenGoto(Name + "_CHECK");
    }
    GenLoadTime(ticks, 0);
    GenSubwf(Name, 0, 0);
    GenOwnLabel("CHECK");
    GenBtfss("STATUS,CARRY");
    GenGoto(Name + "_" + notYet);
}

// The running pulse's time is looked at before the input, so an edge in the
// pass where a pulse ends starts the next one. An edge while a pulse runs is
// marked as handled in either kind, so that an input still active when the
// pulse ends does not start another one; only the retriggerable kind
// restarts the pulse on it.
void TOPuls::GenMonoflop()
{
    const std::string input = Input->GetOperand();
    const std::string output = Output->GetOperand();
    GenBtfss(RunFlag);
    GenGotoOwnLabel("EDGE");
    GenLengthReached("EDGE");
    GenOwnLabel("TO");
    GenBcf(RunFlag);
    GenBcf(output, Output->Inverted);
    GenOwnLabel("EDGE");
    GenForgetBank();
    GenEdgeCheck(Name, input, EdgeFlag, Input->Inverted, "");
    if (!Retrigger) {
        GenBtfsc(RunFlag);
        GenGoto(Name + "_SETFD");
    }
    GenOwnLabel("RESET");
    GenClearCounter();
    GenBsf(RunFlag);
    GenBsf(output, Output->Inverted);
    GenEdgeExit(Name, input, EdgeFlag, Input->Inverted);
}

void TOPuls::GenDelay()
{
    const uint8_t turned = DelayKind == dkOffDelay ? 1 : 0;
    const std::string input = Input->GetOperand();
    const std::string output = Output->GetOperand();
    const uint8_t outputSense = Output->Inverted ^ turned;
    GenBtfsc(input, Input->Inverted ^ turned);
    GenGoto(Name + "_CHKTIME");
    GenEmptyLine();
    GenComment("RESET");
    GenEmptyLine();
    GenClearCounter();
    GenBcf(output, outputSense);
    GenGoto(Name + "_EXIT");
    GenOwnLabel("CHKTIME");
    GenForgetBank();
    GenBtfsc(output, outputSense);
    GenGoto(Name + "_EXIT");
    GenLengthReached("EXIT");
    GenBsf(output, outputSense);
    GenOwnLabel("EXIT");
    if (turned)
        GenEmptyLine();
    GenForgetBank();
}

void TOPuls::SimReset()
{
    SimCounter = 0;
    SimFindTimeVariable(18);
    SimLatch = 0;
    SimRunning = 0;
    Output->SetValue(0);
}

// The signal list may be rebuilt before the next run.
void TOPuls::ClearValue()
{
    TOBauteil::ClearValue();
    timeVariable_ = nullptr;
}

void TOPuls::SimStep()
{
    // Without the length variable the element stands still.
    int64_t lengthMs = 0;
    if (!SimTimeMs(Length, lengthMs))
        return;
    if (IsDelay)
        SimDelay(Input->GetValue() != 0, lengthMs);
    else
        SimMonoflop(lengthMs);
}

// As on the PIC, the input is read after the pulse's end, so an output fed
// back into the input is seen at its new level in the same pass; and the
// latch is cleared by a second look at the input after the pulse may have
// started, so an output fed back inverted lets the next pass start again.
void TOPuls::SimMonoflop(int64_t lengthMs)
{
    if (SimRunning) {
        SimCounter = SimAdvanced(SimCounter);
        if (SimCounter >= lengthMs) {
            SimRunning = 0;
            Output->SetValue(0);
        }
    }
    const bool input = Input->GetValue() != 0;
    if (input && !SimLatch) {
        SimLatch = 1;
        if (Retrigger || !SimRunning) {
            SimRunning = 1;
            SimCounter = 0;
            Output->SetValue(1);
        }
    }
    if (Input->GetValue() == 0)
        SimLatch = 0;
}

void TOPuls::SimDelay(bool input, int64_t lengthMs)
{
    // The level that starts the wait: high for the on-delay, low for the off-delay.
    const bool waitLevel = DelayKind == dkOnDelay;
    const uint8_t settled = waitLevel ? 1 : 0;
    if (input == waitLevel) {
        if (Output->GetValue() != settled) {
            SimCounter = SimAdvanced(SimCounter);
            if (SimCounter >= lengthMs)
                Output->SetValue(settled);
        }
        return;
    }
    SimCounter = 0;
    if (Output->GetValue() == settled)
        Output->SetValue(settled ^ 1);
}
