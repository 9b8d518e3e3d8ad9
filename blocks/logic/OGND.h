#pragma once
// The GND/VCC source: one bit output carrying a constant 0 or 1. Every GND
// output is the bit "PWR.0" and every VCC output "PWR.1" of the one byte
// "PWR"; the block writes no code, VCC's bit starts set.

#include "model/OAnschluss.h"
#include "model/ObjList.h"

enum TPowerType : uint8_t { ptGnd = 0, ptVcc = 1 };

class TOGND : public TOBauteil, public TDerivedSignalName {
public:
    TOGND(int x, int y);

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
    void RefreshDerivedName() override;

    bool IsVcc() const { return Type == ptVcc; }
    // "PWR.0" or "PWR.1".
    std::string SignalName() const;

    uint8_t Type = ptGnd;
    // Its side flag is VCC's orientation: psRight puts the pin on the right.
    TOAnschluss* Output;

private:
    void ReadType(TPrjReader& in);
};
