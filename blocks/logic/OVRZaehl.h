#pragma once
// The up/down counter: every active edge at CLK counts up (R/V = 0) or down
// (R/V = 1), wrapping at 8 or 16 bits; RES loads the reset value. The count
// is a RAM variable named like the block, offered on the byte output QS and
// bit by bit on Q0..Q15.

#include "model/OAnschluss.h"
#include "model/ObjList.h"

#include <array>

enum TVRZaehlType : uint8_t { vzt8Bit = 0, vzt16Bit = 1 };

class TOVRZaehl : public TOBauteil, public TDerivedSignalName {
public:
    static constexpr int MaxOutputs = 16;

    TOVRZaehl(int x, int y);

    void Check() override;
    void Layout() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void SetName(const std::string& name) override;
    void SetSignalName(const std::string& name) override;
    // A reset value other than 0 is loaded once at start-up, as the
    // simulation starts from it.
    void GenInitEnd() override;
    void GenMain() override;
    void CollectRequirements(uint16_t& tempBytes) override;
    void AllocateVars() override;
    void SimStep() override;
    void SimReset() override;
    void ClearValue() override;

    void RefreshDerivedName() override;

    // Bits of the counter, and the most outputs and reset value of a type.
    static int Bits(uint8_t type) { return type == vzt16Bit ? 16 : 8; }
    static uint32_t MaxResetValue(uint8_t type) { return type == vzt16Bit ? 0xFFFF : 0xFF; }

    uint8_t OutputCount = 0;
    uint8_t CounterType = vzt8Bit;
    uint16_t ResetValue = 0;
    TOAnschluss* Reset;
    TOAnschluss* Clock;
    TOAnschluss* Direction; // R/V: 0 counts up, 1 down
    TOAnschluss* Count;     // QS
    std::array<TOAnschluss*, MaxOutputs> Outputs;
    std::string EdgeFlag;

    // Simulation state.
    uint8_t SimLatch = 0;

private:
    void ReadSettings(TPrjReader& in);
    void GenReset();
    void GenUp();
    void GenDown();
    void SetOutputs(uint32_t value);

    uint32_t* count_ = nullptr;
};
