#include "blocks/logic/OTimer.h"

#include "codegen/GEN.h"
#include "model/Canvas.h"
#include "model/DFehler.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"
#include "model/Settings.h"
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

TOTimer::TOTimer(int x, int y) : TOBauteil(nullptr, x, y)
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

int TOTimer::CounterBytes() const { return Mode == tmVariable && !PeriodWide ? 1 : 2; }

void TOTimer::Check()
{
    if (Mode == tmVariable) {
        PeriodWide = IsRegisterName1(PeriodName) ? 1 : 0;
        if (!IsRegisterName(PeriodName))
            ShowError(68, mkHint, Name, "->" + PeriodName);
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

bool TOTimer::FollowedNames(std::vector<std::string>& names) const
{
    names = {PeriodName};
    return true;
}

void TOTimer::NameChanged(const std::string& oldName, const std::string& newName)
{
    if (Mode == tmVariable && PeriodName == oldName)
        PeriodName = newName;
}

void TOTimer::CollectRequirements(uint16_t&)
{
    NeedTimerInt = true;
    NeedInterrupt = true;
}

// The output's signal is declared (port direction, RAM of an automatic net),
// then the counter under the element's own name.
void TOTimer::AllocateVars()
{
    Output->AllocateVars();
    DeclareSignal(Name, CounterBytes(), false, 0);
}

void TOTimer::GenTimerTick()
{
    TOBauteil::GenTimerTick();
    if (CounterBytes() == 1) {
        GenIncf(Name, 0, 1);
        return;
    }
    GenIncfsz(Name, 0, 1);
    GenGotoOwnLabel("NEXT");
    GenIncf(Name, 1, 1);
    GenOwnLabel("NEXT");
}

void TOTimer::GenMain()
{
    TOBauteil::GenMain();
    // The tick must not change the counter between the byte compares.
    const bool interrupts = PicDevice.HasInterrupts;
    if (interrupts)
        GenBcf("INTCON,GIE");
    GenCompareAndSubtract();
    GenToggle();
    if (interrupts)
        GenBsf("INTCON,GIE");
    CurBank = -1;
}

// counter >= half period: counter -= half period and on to the toggle;
// otherwise on to the end.
void TOTimer::GenCompareAndSubtract()
{
    int64_t ticks = 0;
    if (Mode == tmFixed) {
        ticks = HalfPeriodTicks();
        if (ticks > MaxTimerTicks) {
            if (PassCount <= 1)
                ShowError(34, mkError, Name, "!");
            ticks = MaxTimerTicks;
        }
    }
    const bool wide = CounterBytes() == 2;
    const auto loadPeriod = [&](uint8_t k) {
        if (Mode == tmFixed)
            GenMovlw(static_cast<uint32_t>(ticks), k);
        else
            GenMovfW(PeriodName, k);
    };

    if (wide) {
        loadPeriod(1);
        GenSubwf(Name, 1, 0);
        GenBtfss("STATUS,ZERO");
        GenGotoOwnLabel("CHECK");
    }
    loadPeriod(0);
    GenSubwf(Name, 0, 0);
    GenOwnLabel("CHECK");
    GenBtfss("STATUS,CARRY");
    GenGoto(Name + "_END");
    GenOwnLabel("RESET");
    if (wide) {
        loadPeriod(1);
        GenSubwf(Name, 1, 1);
    }
    loadPeriod(0);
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
    CurBank = -1;
}

void TOTimer::SimReset()
{
    SimCounter = 0;
    SimState = 0;
    periodVariable_ = nullptr;
    if (Mode == tmVariable) {
        // The width as the next build's check will find it: a loaded plan
        // may be simulated before it was ever checked.
        PeriodWide = IsRegisterName1(PeriodName) ? 1 : 0;
        periodVariable_ = FindSignal(PeriodName);
        if (!periodVariable_)
            ShowError(12, mkError, Name, "!");
    }
    counterVariable_ = FindSignal(Name);
    Output->SetValue(0);
}

// The period variable holds ticks, as the generated program compares it
// with the tick counter; the simulation counts milliseconds.
void TOTimer::SimStep()
{
    if (Mode == tmVariable && !periodVariable_)
        return;
    SimCounter = static_cast<int32_t>(std::min<int64_t>(int64_t{SimCounter} + EnvSettings.SimRate, INT32_MAX));
    const uint32_t counterMask = CounterBytes() == 1 ? 0xFF : 0xFFFF;
    if (counterVariable_)
        *counterVariable_ = static_cast<uint32_t>(MsToLoops(SimCounter, TimerTickCycles)) & counterMask;
    int64_t halfPeriodMs = HalfPeriod;
    if (Mode == tmVariable)
        halfPeriodMs = LoopsToMs(*periodVariable_ & (PeriodWide ? 0xFFFF : 0xFF), TimerTickCycles);
    if (halfPeriodMs <= SimCounter) {
        SimCounter = 0;
        SimState ^= 1;
        Output->SetValue(SimState);
    }
}
