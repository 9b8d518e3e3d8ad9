#pragma once
// The logic gate: AND, OR or counting XOR over 1..16 bit inputs, one bit output.

#include "model/OAnschluss.h"

#include <array>

enum TGateFunction : uint8_t { gfAnd = 0, gfOr = 1, gfXor = 2 };

class TOGatter : public TOBauteil {
public:
    static constexpr int MaxInputs = 16;

    TOGatter(int x, int y);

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

    // The gate's logic over input levels (inversion already applied).
    bool Evaluate(const std::array<bool, MaxInputs>& inputs) const;

    uint8_t Function = gfAnd;
    uint8_t InputCount = 2;
    uint8_t XorCount = 1;
    TOAnschluss* Output;
    std::array<TOAnschluss*, MaxInputs> Inputs;

private:
    void GenAnd();
    void GenOr();
    void GenXor();
    void ReadCounts(TPrjReader& in);
};
