#pragma once
// The sleep block: the PIC powers down while IN is 1 and wakes on the
// external interrupt pin and/or on a change of RB4..RB7 (GP0, GP1, GP3 on a
// GPIO port). On a baseline device waking up restarts the program, and a
// test at the start of the initialisation sets the port directions and
// OPTION again and sends it back behind its SLEEP; a flag bit per block
// tells which block slept.
// Outputs keep their levels while the PIC sleeps.

#include "model/OAnschluss.h"

#include <cstdint>
#include <string>

// Refused when the device cannot wake on a change of the sleep pins.
constexpr int NoPortChangeWakeMessage = 280;

class TOSleep : public TOBauteil {
public:
    TOSleep(int x, int y);

    void Check() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void GenInterrupt() override;
    void GenInitStart() override;
    void GenInitEnd() override;
    void GenMain() override;
    void CollectRequirements(uint16_t& tempBytes) override;

    // Whether this device can wake on a change of the sleep pins.
    static bool PortChangeWakeAvailable();

    uint8_t WakeOnInt = 1;    // RB0/INT
    uint8_t WakeOnChange = 0; // RB4..RB7 (GP0, GP1, GP3)
    TOAnschluss* Input;       // "IN": sleep while 1

private:
    bool HasWakeSource() const { return WakeOnInt || WakeOnChange; }
    void GenSleepWithoutInterruptPart(const std::string& in);

    std::string sleptFlag_; // baseline: set while this block's SLEEP runs

};
