/*
 * Compares two unsigned operands of DataWidth + 1 bytes and drives a bit output, both in generated
 * PIC code and in the simulation. GenMain folds two constants into a single set or clear.
 * Otherwise GenCompare subtracts byte by byte from the top and leaves CARRY and ZERO for
 * GenRelationTest, which branches to the block's TRUE or FALSE label. Relation indexes both the
 * relation texts and the test comments, so it must stay below RelationCount. SimReset binds the
 * simulated operands that SimStep reads and ClearValue releases.
 */
#include "blocks/logic/OVergl.h"

#include "codegen/GEN.h"
#include "model/DFehler.h"
#include "model/DeviceConfig.h"
#include "model/PicDevice.h"

#include <algorithm>
#include <string>

namespace {

// Indexed by TCompareRelation, so the order must match the enum: Layout shows
// relationTexts[Relation] as the output's description.
const char* const relationTexts[TOVergl::RelationCount] = {"A>B", "A>=B", "A=B", "A<=B", "A<B", "A<>B"};

} // namespace

TOVergl::TOVergl(int x, int y) : TOTwoOperand(x, y, pkBit, relationTexts[crGreater])
{
    Typ = otVergl;
    Prefix = "IF";
    Name = "IF";
    Layout();
}

// Any value other than the five named relations, crNotEqual included, falls through to the
// not-equal test.
bool TOVergl::Holds(uint8_t relation, uint32_t a, uint32_t b)
{
    switch (relation) {
    case crGreater: return a > b;
    case crGreaterEqual: return a >= b;
    case crEqual: return a == b;
    case crLessEqual: return a <= b;
    case crLess: return a < b;
    default: return a != b;
    }
}

void TOVergl::Check()
{
    CheckOperand(Name, A->Name, DataWidth, true);
    CheckOperand(Name, B->Name, DataWidth, true);
    // The output must be connected, since its bit is the block's only result.
    if (Out->Name == ".")
        ShowError(17, mkError, Name, Out->Description);
}

void TOVergl::Layout()
{
    WidenOldTwoInputLayout(*this, *A, *B, *Out);
    Out->Description = relationTexts[Relation];
    A->Kind = B->Kind = static_cast<uint8_t>(DataWidth + 1);
}

void TOVergl::AllocateVars() { Out->AllocateVars(); }

void TOVergl::GenMain()
{
    TOBauteil::GenMain();
    const std::optional<uint32_t> a = ConstantOperand(A->Name);
    const std::optional<uint32_t> b = ConstantOperand(B->Name);
    // With both operands constant the result is known while building. For example, A=5 and B=3
    // with A>B emit a single BSF and no compare.
    if (a && b) {
        if (Holds(Relation, *a, *b))
            GenBsf(Out->GetOperand(), Out->Inverted);
        else
            GenBcf(Out->GetOperand(), Out->Inverted);
        GenEmptyLine();
        return;
    }
    GenCompare();
    GenRelationTest();
    GenOwnLabel("TRUE");
    GenForgetBank();
    GenBsf(Out->GetOperand(), Out->Inverted);
    GenGoto(Name + "_EXIT");
    GenOwnLabel("FALSE");
    GenForgetBank();
    GenBcf(Out->GetOperand(), Out->Inverted);
    GenOwnLabel("EXIT");
}

// A_k - B_k from the top byte down; the first unequal byte decides, and
// afterwards carry means A >= B and zero means A = B.
void TOVergl::GenCompare()
{
    // A constant keeps its literal name so ConstantOperand recognises it again inside the loop;
    // other operands use their resolved operand text.
    const std::string a = ConstantOperand(A->Name) ? A->Name : A->GetOperand();
    const std::string b = ConstantOperand(B->Name) ? B->Name : B->GetOperand();
    // k runs from DataWidth down to 0. A 16-bit compare (DataWidth 1) tests byte 1 first and only
    // reaches byte 0 when byte 1 was equal, that is, when ZERO is set.
    for (int k = DataWidth; k >= 0; --k) {
        const auto byte = static_cast<uint8_t>(k);
        // W gets B's byte and is then subtracted from A's byte, giving A_k - B_k: SUBLW for a
        // constant A, SUBWF otherwise.
        GenLoadOperandByte(b, byte);
        if (const std::optional<uint32_t> constant = ConstantOperand(a))
            GenSublw(*constant, byte);
        else
            GenSubwf(a, byte, 0);
        // The lowest byte needs no early exit, because its flags fall straight through to CHECK.
        if (k > 0) {
            GenEmptyLine();
            GenBtfss("STATUS,ZERO");
            GenGoto(Name + "_CHECK");
        }
    }
    GenOwnLabel("CHECK");
    // Jumps from several bytes meet at CHECK, so the bank tracked along one path no longer holds
    // here.
    GenForgetBank();
}

void TOVergl::GenRelationTest()
{
    static const char* const comments[RelationCount] = {"check greater",       "check greater or equal",
                                                        "check equal",         "check less or equal",
                                                        "check less",          "check not equal"};
    GenComment(comments[Relation]);
    const std::string isFalse = Name + "_FALSE";
    switch (Relation) {
    case crGreater:
        // Greater needs CARRY set (A >= B) and ZERO clear. For example, A=B leaves ZERO set and
        // goes to FALSE.
        GenBtfss("STATUS,CARRY");
        GenGoto(isFalse);
        GenBtfsc("STATUS,ZERO");
        GenGoto(isFalse);
        break;
    case crGreaterEqual:
        GenBtfss("STATUS,CARRY");
        GenGoto(isFalse);
        break;
    case crEqual:
        GenBtfss("STATUS,ZERO");
        GenGoto(isFalse);
        break;
    case crLessEqual:
        // Less or equal: no carry means A < B and goes straight to TRUE. With carry set, only
        // equality stays true.
        GenBtfss("STATUS,CARRY");
        GenGoto(Name + "_TRUE");
        GenBtfss("STATUS,ZERO");
        GenGoto(isFalse);
        break;
    case crLess:
        // Less is the absence of carry, that is, a borrow from the subtraction.
        GenBtfsc("STATUS,CARRY");
        GenGoto(isFalse);
        break;
    default:
        // Not equal is false exactly when ZERO is set.
        GenBtfsc("STATUS,ZERO");
        GenGoto(isFalse);
        break;
    }
}

void TOVergl::SimReset()
{
    // Each input is bound by its net name. A pin that cannot be bound reports an error and stays
    // unbound, which makes SimStep return early.
    for (auto [pin, operand] : {std::pair{A, &simA_}, std::pair{B, &simB_}})
        if (!operand->Bind(pin->Name))
            ShowError(18, mkError, Name, "!");
    Out->SetValue(0);
}

// Unsigned, as the generated code compares.
void TOVergl::SimStep()
{
    if (!simA_.Bound() || !simB_.Bound())
        return;
    // Values are cut to the block's width before comparing, matching the bytes the generated code
    // compares.
    const uint32_t a = MaskToWidth(simA_.Value(), DataWidth);
    const uint32_t b = MaskToWidth(simB_.Value(), DataWidth);
    Out->SetValue(Holds(Relation, a, b) ? 1 : 0);
}

void TOVergl::ClearValue()
{
    TOBauteil::ClearValue();
    // Releases the bindings SimReset made. SimStep then returns early until SimReset binds them
    // again.
    simA_.Release();
    simB_.Release();
}
