#pragma once
// The pulse input: measures the length of a pulse on one of the port-change
// pins (RB4..RB7, or GP0..GP3 on GPIO devices) in timer-0 counts, extended to
// 16 bits by the software high byte TMR0_H. The block writes no code of its
// own: it allocates the variables and sets the flags with which the source
// writer emits the 16-bit timer and the port-change capture. Its 16-bit
// output carries the measured time "<p><n>TIME".

#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/Simulation.h"

#include <cstdint>
#include <string>

// "GP" on devices with a GPIO port, "RB" otherwise.
std::string PulseInputPortPrefix();
// The pin number of input 0..3: 4..7 on port B, 0..3 on GPIO.
int PulseInputPinNumber(int input);

class TOPulsin : public TOBauteil, public TDerivedSignalName, public TSimValueSource {
public:
    static constexpr uint8_t InputCount = 4;

    TOPulsin(int x, int y);

    void Check() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void GenMain() override;
    void CollectRequirements(uint16_t& tempBytes) override;
    void AllocateVars() override;
    void SimStep() override;
    void SimReset() override;
    void ClearValue() override;

    // The tidy step renames the output too, so that a device change reaches
    // the net before the RAM is allocated, not only at the next check.
    void RefreshDerivedName() override { RenameOutput(); }
    uint32_t* SimValueTarget() override { return link_; }
    int SimValueKind() const override { return 1; }

    // "<p><n>": the pin the block measures, e.g. "RB4" or "GP2".
    std::string PinText() const;
    // The measured time variable, "<p><n>TIME".
    std::string TimeName() const { return PinText() + "TIME"; }
    // The output's net takes the time variable's name.
    void RenameOutput();

    uint8_t Input = 0;
    bool FallingEdge = false;
    uint32_t SimTime = 0; // the time variable's value in simulation, kept between runs
    TOAnschluss* Output;

private:
    void ReadInput(TPrjReader& in);

    uint32_t* link_ = nullptr;
};
