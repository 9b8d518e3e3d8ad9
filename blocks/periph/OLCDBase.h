#pragma once
// The LCD module: one character display with an HD44780-compatible or
// KS0073 controller on four data lines of a port, with its E and RS pins.
// It has no sheet pins; it writes the display driver into the program and
// initialises the display at start-up, and the LCD output blocks that name it
// call that driver. In the simulation it holds the screen they write to.

#include "model/LCDScreen.h"
#include "model/OBauteil.h"

#include <memory>

enum TLCDController : uint8_t { lcHD44780 = 0, lcKS0073 = 1 };

class TOLCDBase : public TOBauteil {
public:
    static constexpr int MinLines = 1, MaxLines = 4;
    static constexpr int MinCharacters = 8, MaxCharacters = 40;
    static constexpr int BaselineMessage = 570;

    TOLCDBase(int x, int y);

    void Done() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void Check() override;
    void GenSubroutines() override;
    void GenInitEnd() override;
    void CollectRequirements(uint16_t& tempBytes) override;
    void AllocateVars() override;
    void SimReset() override;
    void ClearValue() override;

    // Passes of the output delay loop (3 cycles each, about 50 us) for the
    // oscillator frequency and the delay factor: at most 256, the longest
    // the loop can count, written as 0.
    static int OutputDelayPasses(uint32_t oscFrequency, uint8_t factor);
    // The four data lines: "RB.4".."RB.7" on the high nibble, else "RB.0".."RB.3".
    std::string DataBit(int line) const;

    std::string EPin = "RB.5";
    std::string RSPin = "RB.4";
    std::string Port = "RB";
    uint8_t Lines = 4;
    uint8_t Characters = 20;
    uint8_t DelayFactor = 1;
    bool HighNibble = false;
    uint8_t Controller = lcHD44780;
    uint16_t WindowLeft = 50;
    uint16_t WindowTop = 50;

    // The simulated display while a simulation runs.
    std::unique_ptr<TLCDScreen> Display;

private:
    void ClampDisplaySize();
    void KeepWindowOnScreen(uint16_t offScreenValue);
};
