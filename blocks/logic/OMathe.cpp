/*
 * The arithmetic block, built on the shared ResultWidth and Compute. Layout and Draw use
 * ResultWidth for pin kinds and the width text, Check uses it for the output operand, and
 * GenConstantResult and SimStep use Compute for the value. GenMain folds two constant inputs into
 * a constant. Otherwise it emits one GenAdd, GenSub, GenMul or GenDiv call. CollectRequirements
 * applies the same both-constant test, so a folded block asks for no library routine. SimReset
 * binds the operands and the output signal, SimStep computes from them, and ClearValue drops the
 * bindings.
 */
#include "blocks/logic/OMathe.h"

#include "codegen/GEN.h"
#include "model/Canvas.h"
#include "model/DFehler.h"
#include "model/DeviceConfig.h"
#include "model/RamAlloc.h"
#include "model/Requirements.h"

#include <algorithm>
#include <string>

namespace {

const char* const functionTexts[TOMathe::FunctionCount] = {"A+B", "A-B", "AxB", "A:B"};

constexpr int DivisionByZeroMessage = 59;

// Library flags and the SYS_TMP bytes of each routine, by input width.
struct TLibraryNeed {
    bool* Flag;
    uint16_t TempBytes;
};
// Indexed by DataWidth 0..3. For example, a 16-bit multiply (width 1) sets NeedMul16 and asks for
// 9 temporary bytes.
const TLibraryNeed mulNeeds[TOMathe::WidthCount] = {{&NeedMul8, 5}, {&NeedMul16, 9}, {&NeedMul24, 13}, {&NeedMul32, 17}};
const TLibraryNeed divNeeds[TOMathe::WidthCount] = {{&NeedDiv8, 4}, {&NeedDiv16, 8}, {&NeedDiv24, 10}, {&NeedDiv32, 13}};

} // namespace

TOMathe::TOMathe(int x, int y) : TOTwoOperand(x, y, pk8, "A + B")
{
    Typ = otMathe;
    Prefix = "AF";
    Name = "AF";
    Layout();
}

int TOMathe::ResultWidth(uint8_t function, int width)
{
    switch (function) {
    // A sum is one width code wider, capped at 3. Width 0 (8 bit) gives 1 (16 bit), and a 32-bit
    // sum stays width 3, so its carry is lost.
    case mfAdd: return std::min(width + 1, 3);
    // An 8-bit product needs 16 bits; any wider product is given the full 32 bits. Subtraction and
    // division keep the input width.
    case mfMultiply: return width == 0 ? 1 : 3;
    default: return width;
    }
}

uint32_t TOMathe::Compute(uint8_t function, int width, uint32_t a, uint32_t b)
{
    a = MaskToWidth(a, width);
    b = MaskToWidth(b, width);
    uint64_t result = 0;
    switch (function) {
    case mfAdd: result = uint64_t{a} + b; break;
    // Computed in 32 bits with wraparound, then cut to the width. For example, at width 0, 3 - 5
    // gives 0xFFFFFFFE and ends as 0xFE.
    case mfSubtract: result = a - b; break;
    case mfMultiply: result = uint64_t{a} * b; break;
    // Division by zero yields all ones before the final cut, so 0xFF at width 0.
    default: result = b == 0 ? 0xFFFFFFFFu : a / b; break;
    }
    return MaskToWidth(static_cast<uint32_t>(result), ResultWidth(function, width));
}

// The output must be a variable: a constant there would be written to.
void TOMathe::Check()
{
    CheckOperand(Name, A->Name, DataWidth, true);
    CheckOperand(Name, B->Name, DataWidth, true);
    CheckOperand(Name, Out->Name, ResultWidth(Function, DataWidth), false);
}

void TOMathe::Layout()
{
    WidenOldTwoInputLayout(*this, *A, *B, *Out);
    Out->Description = functionTexts[Function];
    // Pin kinds are the width code plus one.
    A->Kind = B->Kind = static_cast<uint8_t>(DataWidth + 1);
    Out->Kind = static_cast<uint8_t>(ResultWidth(Function, DataWidth) + 1);
}

void TOMathe::Draw(TCanvas& canvas, int x, int y)
{
    TOTwoOperand::Draw(canvas, x, y);
    const std::string out = WidthText(ResultWidth(Function, DataWidth));
    TextOutPin(canvas, Width - 12 - canvas.TextWidth(out), Height - 5 - canvas.TextHeight(out), out);
}

void TOMathe::CollectRequirements(uint16_t& tempBytes)
{
    // Both inputs constant means GenMain emits only a computed constant, so no library routine or
    // temporary bytes are needed.
    if (ConstantOperand(A->Name) && ConstantOperand(B->Name))
        return;
    const TLibraryNeed* needs = Function == mfMultiply ? mulNeeds : Function == mfDivide ? divNeeds : nullptr;
    if (!needs)
        return;
    *needs[DataWidth].Flag = true;
    // tempBytes is shared across blocks, so it only grows to the largest single need.
    tempBytes = std::max(tempBytes, needs[DataWidth].TempBytes);
}

void TOMathe::AllocateVars() { Out->AllocateVars(); }

void TOMathe::GenMain()
{
    TOBauteil::GenMain();
    const std::optional<uint32_t> a = ConstantOperand(A->Name);
    const std::optional<uint32_t> b = ConstantOperand(B->Name);
    if (a && b) {
        GenConstantResult(*a, *b);
        return;
    }
    // A constant input is passed by its number text rather than through GetOperand.
    const std::string opA = a ? A->Name : A->GetOperand();
    const std::string opB = b ? B->Name : B->GetOperand();
    const std::string result = Out->GetOperand();
    switch (Function) {
    case mfAdd: GenAdd(opA, opB, result, DataWidth); break;
    case mfSubtract: GenSub(opA, opB, result, DataWidth); break;
    case mfMultiply: GenMul(opA, opB, result, DataWidth); break;
    default: GenDiv(opA, opB, result, DataWidth); break;
    }
}

// Computed here; a constant division by zero is hinted at (once per build)
// and gives all ones, as the library routine does at run time.
void TOMathe::GenConstantResult(uint32_t a, uint32_t b)
{
    if (Function == mfDivide && MaskToWidth(b, DataWidth) == 0 && PassCount <= 1)
        ShowError(DivisionByZeroMessage, mkHint, Name);
    const uint32_t value = Compute(Function, DataWidth, a, b);
    const std::string result = Out->GetOperand();
    // One load and store per result byte, codes 0 through ResultWidth inclusive. For example, an
    // 8-bit multiply writes 2 bytes.
    for (int k = 0; k <= ResultWidth(Function, DataWidth); ++k) {
        GenMovlw(value, static_cast<uint8_t>(k));
        GenMovwf(result, static_cast<uint8_t>(k));
    }
    GenEmptyLine();
}

void TOMathe::SimReset()
{
    // Each input is bound separately. A failed bind reports message 18 but does not stop the other
    // binding.
    for (auto [pin, operand] : {std::pair{A, &simA_}, std::pair{B, &simB_}})
        if (!operand->Bind(pin->Name))
            ShowError(18, mkError, Name, "!");
    out_ = FindSignal(Out->Name);
    if (!out_)
        ShowError(17, mkError, Name, Out->Description);
}

void TOMathe::SimStep()
{
    // If any link is missing, the step does nothing and the output keeps its previous value.
    if (!simA_.Bound() || !simB_.Bound() || !out_)
        return;
    *out_ = Compute(Function, DataWidth, simA_.Value(), simB_.Value());
    DrawInfoLabel(X + Width, Y + 35, *out_);
}

// The signal list may be rebuilt before the next run.
void TOMathe::ClearValue()
{
    TOBauteil::ClearValue();
    simA_.Release();
    simB_.Release();
    out_ = nullptr;
}
