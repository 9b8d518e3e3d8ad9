#pragma once
// The arithmetic block: OUT := A + B, A - B, A x B or A / B on unsigned
// 8..32-bit values, either input a constant. Multiplication and division
// call the library routines SYSMULn / SYSDIVn.

#include "blocks/logic/BlockCode.h"
#include "blocks/logic/OTwoOperand.h"

enum TMatheFunction : uint8_t { mfAdd = 0, mfSubtract, mfMultiply, mfDivide };

class TOMathe : public TOTwoOperand {
public:
    static constexpr uint8_t FunctionCount = 4;

    TOMathe(int x, int y);

    void Check() override;
    void Layout() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void GenMain() override;
    void CollectRequirements(uint16_t& tempBytes) override;
    void AllocateVars() override;
    void SimStep() override;
    void SimReset() override;
    void ClearValue() override;

    // Width code 0..3 of the result of a function on inputs of width code `width`.
    static int ResultWidth(uint8_t function, int width);
    // The result as the generated code leaves it: inputs cut to their width,
    // the result to the output width; a division by zero gives all ones.
    static uint32_t Compute(uint8_t function, int width, uint32_t a, uint32_t b);

    uint8_t Function = mfAdd;

protected:
    uint8_t& Selector() override { return Function; }
    uint8_t SelectorCount() const override { return FunctionCount; }

private:
    void GenConstantResult(uint32_t a, uint32_t b);

    TSimOperand simA_;
    TSimOperand simB_;
    uint32_t* out_ = nullptr;
};
