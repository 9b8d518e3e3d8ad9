#pragma once
// The 8-bit up-counter: every rising edge at CLK adds one, RES clears it, and
// the lowest 1 to 8 bits go to the bit outputs Q1..Q8. The count is a RAM
// byte named like the element.

#include "model/OAnschluss.h"

#include <array>

class TOZaehler : public TOBauteil {
public:
    static constexpr int MaxOutputs = 8;

    TOZaehler(int x, int y);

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

    uint8_t OutputCount = 1;
    TOAnschluss* Reset;
    TOAnschluss* Clock;
    std::array<TOAnschluss*, MaxOutputs> Outputs;
    std::string EdgeFlag;

    // Simulation state.
    uint8_t SimLatch = 0;

private:
    void ReadOutputCount(TPrjReader& in);

    uint32_t* count_ = nullptr;
};
