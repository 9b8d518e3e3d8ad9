#pragma once
// The compare block: sets its bit output when the chosen relation holds
// between two unsigned 8..32-bit values A and B, either of them a constant.

#include "blocks/logic/BlockCode.h"
#include "model/OAnschluss.h"

enum TCompareRelation : uint8_t { crGreater = 0, crGreaterEqual, crEqual, crLessEqual, crLess, crNotEqual };

class TOVergl : public TOBauteil {
public:
    static constexpr uint8_t RelationCount = 6;
    static constexpr uint8_t WidthCount = 4; // 8, 16, 24, 32 bits

    TOVergl(int x, int y);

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

    // The relation between two unsigned values.
    static bool Holds(uint8_t relation, uint32_t a, uint32_t b);

    uint8_t Relation = crGreater;
    uint8_t DataWidth = 0; // 0..3 = 8, 16, 24, 32 bits
    TOAnschluss* A;
    TOAnschluss* B;
    TOAnschluss* Out;

private:
    void ReadFields(TPrjReader& in);
    void GenCompare();
    void GenRelationTest();

    TSimOperand simA_;
    TSimOperand simB_;
};
