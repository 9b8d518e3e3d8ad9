#pragma once
// The boot loader block: puts a serial boot loader at the top of program
// memory, sends every reset through the loader's entry test, and lets an
// active level on "ENTER" jump into the loader while the program runs. Its
// settings (pins, level, baud rate, EEPROM handling) are compiled into the
// loader; the loader itself is written by OBootCode.

#include "model/OAnschluss.h"

#include <cstdint>
#include <string>

class TOBoot : public TOBauteil {
public:
    TOBoot(int x, int y);

    void Check() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void GenMain() override;
    void GenAfterMain() override;
    void CollectRequirements(uint16_t& tempBytes) override;

    // The two lines drawn in the body.
    std::string ActivationText() const;
    std::string LedText() const;

    TOAnschluss* Enter;
    bool LedUsed = true;
    // A new block takes RB.0 and RE.3, or pins the loaded device has.
    std::string LedPin;
    std::string ActivationPin;
    bool ActivationHigh = false;
    uint8_t IgnoreEeprom = 0;
    uint8_t BaudIndex = 3; // 19200 baud
};
