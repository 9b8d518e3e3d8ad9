#pragma once
// The pulse and PWM output. As a software pulse generator it drives its bit
// output high for as many timer-0 counts as its 16-bit input gives, once per
// edge of "CF", in a busy wait with interrupts off. As a hardware PWM it runs
// one of the device's capture/compare units with timer 2 and loads the duty
// from the input on each "CF" edge; its output is then the unit's pin.

#include "model/OAnschluss.h"
#include "model/ObjList.h"

#include <cstdint>
#include <string>

enum TPulseOutMode : uint8_t { pomSoftware = 0, pomHardwarePwm = 1 };

// The pin of CCP unit 0..9: the project's pin name when set, else the
// device's; empty when the device lacks the unit.
std::string CcpPinName(int unit);

class TOPulsout : public TOBauteil, public TDerivedSignalName {
public:
    static constexpr uint8_t UnitCount = 10;

    TOPulsout(int x, int y);

    void Check() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void GenInitStart() override;
    void GenInitEnd() override;
    void GenMain() override;
    void CollectRequirements(uint16_t& tempBytes) override;
    void AllocateVars() override;

    // In hardware PWM mode the output carries the chosen unit's pin.
    void RefreshDerivedName() override;

    // Switches the mode: CF's description, and OUT bound to the unit's pin
    // (locked, not inverted) or free again.
    void SetHardwarePwm(bool on, uint8_t unit);

    bool SpareFlag = false;
    uint8_t HardwarePwm = pomSoftware;
    uint8_t CcpUnit = 0; // 0..9 = CCP1..CCP10; a new block takes the first unit
    TOAnschluss* In;
    TOAnschluss* Out;
    TOAnschluss* Cf;
    std::string EdgeFlag;

private:
    void ReadMode(TPrjReader& in);
    void ShowMode();
    void GenSoftwarePulse(const std::string& in);
    void GenDuty16(const std::string& in, const std::string& unit);
    void GenDuty10(const std::string& in, const std::string& unit);
};
