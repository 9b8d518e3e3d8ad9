#pragma once
// The Schmitt trigger: Q rises when IN reaches the set point SP and falls
// only when IN drops below SP - HY. IN, SP and HY are unsigned 8..32-bit
// values; SP and HY may be constants.

#include "blocks/logic/BlockCode.h"
#include "model/OAnschluss.h"

class TOStrigg : public TOBauteil {
public:
    static constexpr uint8_t ResolutionCount = 4; // 8, 16, 24, 32 bits

    TOStrigg(int x, int y);

    void Check() override;
    void Layout() override;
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

    // The next level of Q from its present level and the three values.
    static bool NextLevel(bool q, uint32_t in, uint32_t setPoint, uint32_t hysteresis);

    uint8_t Resolution = 0; // 0..3 = 8, 16, 24, 32 bits
    TOAnschluss* In;
    TOAnschluss* SetPoint;
    TOAnschluss* Hysteresis;
    TOAnschluss* Q;

private:
    void ReadResolution(TPrjReader& in);
    // SP or HY as code operand: the constant's text or the variable's operand.
    std::string ValueOperand(TOAnschluss* pin);
    void Gen8Bit();
    void GenWide();
    void GenSubtractHysteresis(int bytes);
    void GenSetOrReset();

    TSimOperand simIn_;
    TSimOperand simSetPoint_;
    TSimOperand simHysteresis_;
};
