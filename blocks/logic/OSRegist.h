#pragma once
// The 8-bit shift register: each rising edge at CLK moves the byte one place
// left or right and D enters at the free end; RES clears it. Bits 0..7 go to
// the outputs Q1..Q8, QS gives out the bit that leaves next.

#include "model/OAnschluss.h"

#include <array>

class TOSRegist : public TOBauteil {
public:
    static constexpr int MaxOutputs = 8;

    TOSRegist(int x, int y);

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

    // The register after one shift with d entering at the free end.
    static uint8_t Shifted(uint8_t value, bool shiftRight, bool d);

    uint8_t OutputCount = 1;
    bool ShiftRight = false;
    std::string EdgeFlag;
    TOAnschluss* D;
    TOAnschluss* Clock;
    TOAnschluss* Reset;
    TOAnschluss* QS;
    std::array<TOAnschluss*, MaxOutputs> Outputs;

private:
    void ReadOutputCount(TPrjReader& in);
    void GenResetCheck(bool withQS);
    void GenShiftOutBit();
    // Bit of the register's simulated value.
    uint8_t SimBit(int bit) const;

    uint32_t* register_ = nullptr;
    bool clockLatch_ = false;
};
