#include "blocks/logic/OTimer.h"

#include "codegen/GEN.h"
#include "model/Canvas.h"
#include "model/DFehler.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Settings.h"
#include "model/TickTime.h"
#include "model/Timing.h"
#include "model/Utils.h"

#include <algorithm>
#include <cstdint>

int TimerMaxPeriodMs()
{
    if (ProjectSettings.OscFrequency == 0)
        return MaxTimerTicks;
    // The period spans two half periods of at most 65520 ticks each.
    const double ms = 4.0 * TimerTickCycles * 65520 * 2000 / ProjectSettings.OscFrequency;
    return static_cast<int>(std::min<int64_t>(RoundHalfAway(ms), MaxTimerTicks));
}

TOTimer::TOTimer(int x, int y) : TOTickTimed(x, y)
{
    Typ = otTimer;
    Prefix = "TR";
    Name = "TR";
    Width = 80;
    Height = 40;
    Output = new TOAnschluss(this, Width - 10, 20, pkBit, psRight, otOutput, "");
}

std::string TOTimer::PeriodText() const
{
    if (Mode == tmVariable)
        return "PD=" + PeriodName;
    return "PD=" + std::to_string(2 * HalfPeriod) + "ms";
}

int64_t TOTimer::HalfPeriodTicks() const { return MsToLoops(HalfPeriod, TimerTickCycles); }

void TOTimer::Check()
{
    if (Mode == tmVariable) {
        PeriodWide = IsRegisterName1(PeriodName) ? 1 : 0;
        if (!IsRegisterName(PeriodName))
            ShowError(68, mkHint, Name, "->" + PeriodName);
    } else {
        CheckTickTime(Name, HalfPeriod, 2);
    }
    // An open output would be written as an unknown operand in either mode.
    if (Output->Name == ".")
        ShowError(17, mkError, Name);
    TOBauteil::Check();
}

void TOTimer::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    out.WriteByte(Mode);
    out.WriteWord(HalfPeriod);
    out.WriteShortString(PeriodName);
}

void TOTimer::ReadMode(TPrjReader& in)
{
    Mode = in.ReadByte();
    if (Mode > tmVariable)
        throw PrjIOError("Corrupt timer record: unknown mode");
}

void TOTimer::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    ReadMode(in);
    HalfPeriod = in.ReadWord();
    PeriodName = CutName(in.ReadShortString());
}

void TOTimer::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    Width = 80;
    Height = 40;
    HalfPeriod = in.ReadWord();
    Output->LoadOld(in);
    Output->X = 60;
    ReadMode(in);
    PeriodName = CutName(in.ReadShortString());
    Page = in.ReadByte();
    in.SkipBytes(253);
}

void TOTimer::Edit() { EditInDialog(); }

void TOTimer::Draw(TCanvas& canvas, int x, int y)
{
    const std::string text = PeriodText();
    SetWidth(static_cast<int>(RoundHalfAway((canvas.TextWidth(text) + 30) / 10.0) * 10));
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    TextOut3D(canvas, 15, 20, text);
    static constexpr int wave[][2] = {{20, 15}, {20, 10}, {25, 10}, {25, 15}, {30, 15},
                                      {30, 10}, {35, 10}, {35, 15}, {40, 15}};
    MoveTo(canvas, 15, 15);
    for (const auto& point : wave)
        LineTo(canvas, point[0], point[1], ColorSettings.ObjectDesignColor);
}

void TOTimer::GenMain()
{
    TOBauteil::GenMain();
    GenCountPassTime();
    // A period variable the interrupt routine writes must not change
    // between the byte compares.
    const bool interrupts = PicDevice.HasInterrupts;
    if (interrupts)
        GenBcf("INTCON,GIE");
    GenCompareAndSubtract();
    GenToggle();
    if (interrupts)
        GenBsf("INTCON,GIE");
    GenForgetBank();
}

// counter >= half period: counter -= half period and on to the toggle;
// otherwise on to the end.
void TOTimer::GenCompareAndSubtract()
{
    const int64_t ticks = Mode == tmFixed ? LimitedTicks(HalfPeriodTicks(), 34) : 0;
    const bool wide = CounterBytes() == 2;

    if (wide) {
        GenLoadTime(ticks, 1);
        GenSubwf(Name, 1, 0);
        GenBtfss("STATUS,ZERO");
        GenGotoOwnLabel("CHECK");
    }
    GenLoadTime(ticks, 0);
    GenSubwf(Name, 0, 0);
    GenOwnLabel("CHECK");
    GenBtfss("STATUS,CARRY");
    GenGoto(Name + "_END");
    GenOwnLabel("RESET");
    if (wide) {
        GenLoadTime(ticks, 1);
        GenSubwf(Name, 1, 1);
    }
    GenLoadTime(ticks, 0);
    GenSubwf(Name, 0, 1);
    if (wide) {
        GenBtfss("STATUS,CARRY");
        GenDecf(Name, 1, 1);
    }
}

void TOTimer::GenToggle()
{
    const std::string output = Output->GetOperand();
    GenOwnLabel("SET");
    GenBtfsc(output, Output->Inverted);
    GenGoto(Name + "_CLR");
    GenBsf(output, Output->Inverted);
    GenGoto(Name + "_END");
    GenOwnLabel("CLR");
    GenBcf(output, Output->Inverted);
    GenEmptyLine();
    GenOwnLabel("END");
    // Reached from the compare and from both writes, in different banks.
    GenForgetBank();
}

void TOTimer::SimReset()
{
    SimCounter = 0;
    SimState = 0;
    // The width as the next build's check will find it: a loaded plan may be
    // simulated before it was ever checked.
    if (Mode == tmVariable)
        PeriodWide = IsRegisterName1(PeriodName) ? 1 : 0;
    SimFindTimeVariable(12);
    counterVariable_ = FindSignal(Name);
    Output->SetValue(0);
}

void TOTimer::SimStep()
{
    if (Mode == tmVariable && !timeVariable_)
        return;
    SimCounter = SimAdvanced(SimCounter);
    const uint32_t counterMask = CounterBytes() == 1 ? 0xFF : 0xFFFF;
    if (counterVariable_)
        *counterVariable_ = static_cast<uint32_t>(MsToLoops(SimCounter, TimerTickCycles)) & counterMask;
    int64_t halfPeriodMs = 0;
    SimTimeMs(HalfPeriod, halfPeriodMs);
    // The time past the half period carries over, as on the PIC, so a half
    // period that is no whole number of ticks keeps its mean.
    if (halfPeriodMs <= SimCounter) {
        SimCounter -= static_cast<int32_t>(halfPeriodMs);
        SimState ^= 1;
        Output->SetValue(SimState);
    }
}
