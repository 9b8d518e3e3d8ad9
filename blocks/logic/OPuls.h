#pragma once
// The mono-flop and delay: one bit input, one bit output. As a mono-flop a
// rising input edge starts an output pulse of fixed length (a retriggerable
// one restarts it on every edge); as an on-delay the output follows a rising
// input after the delay time, as an off-delay it follows a falling one. Its
// time is the length.

#include "blocks/logic/OTickTimed.h"
#include "model/Timing.h"

#include <cstdint>
#include <string>

enum TPulsMode : uint8_t { pmFixed = TOTickTimed::TimeFixed, pmVariable = TOTickTimed::TimeVariable };
enum TDelayKind : uint8_t { dkOnDelay = 0, dkOffDelay = 1 };

// The longest length in ms the dialog accepts at the project's oscillator
// frequency (16382 at 4 MHz), at most 65534.
int PulsMaxLengthMs();

class TOPuls : public TOTickTimed {
public:
    TOPuls(int x, int y);

    void Check() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void GenMain() override;
    void CollectRequirements(uint16_t& tempBytes) override;
    void SimStep() override;
    void SimReset() override;
    void ClearValue() override;

    // Ticks of the fixed length (not yet limited).
    int64_t LengthTicks() const;
    // The text drawn in the body: the length variable, or the length and " ms".
    std::string LengthText() const;

    bool Retrigger = false;
    bool IsDelay = false;
    uint8_t DelayKind = dkOnDelay;
    uint16_t Length = 20; // ms
    std::string& LengthName = TimeName;
    uint8_t& LengthWide = TimeWide; // the length variable has a "_1" byte
    TOAnschluss* Input;
    std::string EdgeFlag; // mono-flop: the input edge was handled
    std::string RunFlag;  // mono-flop: a pulse is running

    // Simulation state.
    int32_t SimCounter = 0; // ms
    uint8_t SimLatch = 0;
    uint8_t SimRunning = 0;

private:
    void ReadSettings(TPrjReader& in);
    void GenClearCounter();
    void GenLengthReached(const std::string& notYet);
    void GenMonoflop();
    void GenDelay();
    void SimMonoflop(int64_t lengthMs);
    void SimDelay(bool input, int64_t lengthMs);
};
