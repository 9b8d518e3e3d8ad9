#pragma once
// The compare block: sets its bit output when the chosen relation holds
// between two unsigned 8..32-bit values A and B, either of them a constant.

#include "blocks/logic/BlockCode.h"
#include "blocks/logic/OTwoOperand.h"

enum TCompareRelation : uint8_t { crGreater = 0, crGreaterEqual, crEqual, crLessEqual, crLess, crNotEqual };

class TOVergl : public TOTwoOperand {
public:
    static constexpr uint8_t RelationCount = 6;

    TOVergl(int x, int y);

    void Check() override;
    void Layout() override;
    void GenMain() override;
    void AllocateVars() override;
    void SimStep() override;
    void SimReset() override;
    void ClearValue() override;

    // The relation between two unsigned values.
    static bool Holds(uint8_t relation, uint32_t a, uint32_t b);

    uint8_t Relation = crGreater;

protected:
    uint8_t& Selector() override { return Relation; }
    uint8_t SelectorCount() const override { return RelationCount; }

private:
    void GenCompare();
    void GenRelationTest();

    TSimOperand simA_;
    TSimOperand simB_;
};
