#pragma once
// The clock generator: a free-running square wave on one bit output. Its half
// period is a fixed number of milliseconds or, in variable mode, the value of
// a named variable in timer ticks. The timer-0 tick counts the element's own
// RAM counter; the main loop compares it with the half period, subtracts
// that (so no drift accumulates) and toggles the output.

#include "model/OAnschluss.h"
#include "model/Timing.h"

#include <cstdint>
#include <string>

enum TTimerMode : uint8_t { tmFixed = 0, tmVariable = 1 };

// The longest period in ms the dialog accepts at the project's oscillator
// frequency (32760 at 4 MHz), at most 65534.
int TimerMaxPeriodMs();

class TOTimer : public TOBauteil, public TNameListener {
public:
    TOTimer(int x, int y);

    void Check() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    bool SizedByDrawing() const override { return true; }
    void NameChanged(const std::string& oldName, const std::string& newName) override;
    bool FollowedNames(std::vector<std::string>& names) const override;
    void GenTimerTick() override;
    void GenMain() override;
    void CollectRequirements(uint16_t& tempBytes) override;
    void AllocateVars() override;
    void SimStep() override;
    void SimReset() override;

    // The text drawn in the body: "PD=" and the period.
    std::string PeriodText() const;
    // Ticks per half period in fixed mode (not yet limited).
    int64_t HalfPeriodTicks() const;
    // Bytes of the own counter: 1 only in variable mode with an 8-bit period.
    int CounterBytes() const;

    uint16_t HalfPeriod = 50; // ms; the period is twice this
    std::string PeriodName;
    uint8_t Mode = tmFixed;
    uint8_t PeriodWide = 0; // the period variable has a "_1" byte
    TOAnschluss* Output;

    // Simulation state.
    int32_t SimCounter = 0; // ms since the last toggle
    uint8_t SimState = 0;

private:
    void ReadMode(TPrjReader& in);
    void GenCompareAndSubtract();
    void GenToggle();

    uint32_t* periodVariable_ = nullptr;
    uint32_t* counterVariable_ = nullptr;
};
