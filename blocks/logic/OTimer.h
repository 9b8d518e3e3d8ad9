#pragma once
// The clock generator: a free-running square wave on one bit output. Its
// time is the half period; the main loop compares the tick counter with it,
// subtracts it (so no drift accumulates) and toggles the output.

#include "blocks/logic/OTickTimed.h"
#include "model/Timing.h"

#include <cstdint>
#include <string>

enum TTimerMode : uint8_t { tmFixed = TOTickTimed::TimeFixed, tmVariable = TOTickTimed::TimeVariable };

// The longest period in ms the dialog accepts at the project's oscillator
// frequency (32760 at 4 MHz), at most 65534.
int TimerMaxPeriodMs();

class TOTimer : public TOTickTimed {
public:
    TOTimer(int x, int y);

    void Check() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    bool SizedByDrawing() const override { return true; }
    void GenMain() override;
    void SimStep() override;
    void SimReset() override;

    // The text drawn in the body: "PD=" and the period.
    std::string PeriodText() const;
    // Ticks per half period in fixed mode (not yet limited).
    int64_t HalfPeriodTicks() const;

    uint16_t HalfPeriod = 50; // ms; the period is twice this
    std::string& PeriodName = TimeName;
    uint8_t& PeriodWide = TimeWide; // the period variable has a "_1" byte

    // Simulation state.
    int32_t SimCounter = 0; // ms since the last toggle was due
    uint8_t SimState = 0;

private:
    void ReadMode(TPrjReader& in);
    void GenCompareAndSubtract();
    void GenToggle();

    uint32_t* counterVariable_ = nullptr;
};
