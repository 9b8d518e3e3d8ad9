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

// Check's refusal on the 12-bit core: a one-line display or a fast clock.
constexpr int BaselineLcdMessage = 440;
// Check's refusal of a display no single controller can show: 3 or 4
// HD44780 lines of more than 20 characters, a KS0073 of more than 32.
constexpr int WideHD44780Message = 660;
constexpr int WideKS0073Message = 661;

// The label suffix of the module's decimal output for a value of 1..4
// bytes: the highest decade of the width. A 12-bit CALL reaches only the
// first half of a page, so there it is a jump at the driver's start ("DEC100").
std::string DecimalEntry(int bytes);

class TOLCDBase : public TOBauteil {
public:
    static constexpr int MinLines = 1, MaxLines = 4;
    static constexpr int MinCharacters = 8, MaxCharacters = 40;

    TOLCDBase(int x, int y);

    void Done() override;
    void Check() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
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
    // Runs of 256 output delays that make the wait for the display's
    // power-on reset at least 40 ms (one run takes at least 256 x (3 x
    // passes + 7) cycles: the delay loop, its call and the counting loop).
    static int PowerOnWaitRuns(uint32_t oscFrequency, uint8_t factor);
    // The widest line one controller can show on `lines` lines: an HD44780
    // holds 80 characters, the KS0073's lines lie 32 addresses apart.
    static int MostCharacters(uint8_t controller, int lines);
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
