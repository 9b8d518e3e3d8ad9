// Multi-byte addition and subtraction, and the calls of the multiply and
// divide routines.

#include "codegen/GEN.h"
#include "model/PicDevice.h"
#include "model/Utils.h"

namespace {

bool ConstantOf(const std::string& operand, uint32_t& value)
{
    int64_t number = 0;
    if (!IsNumber(operand, number))
        return false;
    value = static_cast<uint32_t>(number);
    return true;
}

// W := byte k of the operand.
void LoadByte(const std::string& operand, uint8_t k)
{
    uint32_t value = 0;
    if (ConstantOf(operand, value))
        GenMovlw(value, k);
    else
        GenMovfW(operand, k);
}

// W := byte k of the operand plus 1 when the carry (or, inverted, the borrow)
// is pending; the zero flag tells whether that byte became 0.
void LoadByteWithCarry(const std::string& operand, uint8_t k, bool borrow)
{
    uint32_t value = 0;
    const bool constant = ConstantOf(operand, value);
    LoadByte(operand, k);
    if (borrow)
        GenBtfss("STATUS,CARRY");
    else
        GenBtfsc("STATUS,CARRY");
    if (constant) {
        GenMovlwPlus1(value, k);
        GenAndlw(255, 0);
    } else {
        GenIncf(operand, k, 0);
    }
}

std::string ByteName(const std::string& name, uint8_t k) { return k == 0 ? name : name + "_" + std::to_string(k); }

// Copies bytes into SYS_TMPn.., calls the routine and copies the result back.
void CallLibrary(const std::string& a, const std::string& b, const std::string& result, uint8_t width,
                 const std::string& routine, int resultBytes)
{
    const int bytes = (width & 3) + 1;
    int tmp = 1;
    for (const std::string* operand : {&a, &b})
        for (int k = 0; k < bytes; ++k) {
            LoadByte(*operand, static_cast<uint8_t>(k));
            GenMovwf("SYS_TMP" + std::to_string(tmp++), 0);
        }
    GenEmptyLine();
    GenCall(routine + std::to_string(8 * bytes));
    GenEmptyLine();
    for (int k = 0; k < resultBytes; ++k) {
        GenMovfW("SYS_TMP" + std::to_string(tmp + k), 0);
        GenMovwf(result, static_cast<uint8_t>(k));
    }
    GenEmptyLine();
}

// Byte k of result plus (minus) byte k of the operand and the pending
// carry (borrow), into result; result already holds the other byte.
void CarryByteInto(const std::string& result, const std::string& operand, uint8_t k, bool subtract)
{
    if (Core12Bit || Core14Bit) {
        LoadByteWithCarry(operand, k, subtract);
        GenBankSelect(ByteName(result, k));
        GenBtfss("STATUS,ZERO");
        if (subtract)
            GenSubwf(result, k, 1);
        else
            GenAddwf(result, k, 1);
    } else {
        LoadByte(operand, k);
        if (subtract)
            GenSubwfb(result, k, 1);
        else
            GenAddwfc(result, k, 1);
    }
}

} // namespace

void GenAdd(const std::string& a, const std::string& b, const std::string& result, uint8_t n)
{
    uint32_t value = 0;
    LoadByte(a, 0);
    if (ConstantOf(b, value))
        GenAddlw(value, 0);
    else
        GenAddwf(b, 0, 0);
    GenMovwf(result, 0);
    GenEmptyLine();
    // The addend that is also the result stays where it is: copying the
    // other one over it first would lose its byte (an accumulator).
    const bool keepA = result == a || (result != b && !(Core12Bit || Core14Bit));
    const std::string& kept = keepA ? a : b;
    const std::string& added = keepA ? b : a;
    for (uint8_t i = 1; i <= n; ++i) {
        if (kept != result) {
            LoadByte(kept, i);
            GenMovwf(result, i);
        }
        CarryByteInto(result, added, i, false);
        GenEmptyLine();
    }
    if (n < 3) {
        const auto top = static_cast<uint8_t>(n + 1);
        GenClrf(result, top);
        GenBtfsc("STATUS,CARRY");
        GenIncf(result, top, 1);
        GenEmptyLine();
    }
}

void GenSub(const std::string& a, const std::string& b, const std::string& result, uint8_t n)
{
    uint32_t value = 0;
    LoadByte(b, 0);
    if (ConstantOf(a, value))
        GenSublw(value, 0);
    else
        GenSubwf(a, 0, 0);
    GenMovwf(result, 0);
    GenEmptyLine();
    // result := a - result adds a to the complement of result's byte (the
    // carry is the same "no borrow"), as copying a over it would lose it.
    const bool intoSubtrahend = result == b && a != b;
    for (uint8_t i = 1; i <= n; ++i) {
        if (intoSubtrahend) {
            GenComf(result, i, 1);
            CarryByteInto(result, a, i, false);
            GenEmptyLine();
            continue;
        }
        LoadByte(a, i);
        GenMovwf(result, i);
        CarryByteInto(result, b, i, true);
        GenEmptyLine();
    }
}

void GenMul(const std::string& a, const std::string& b, const std::string& result, uint8_t width)
{
    CallLibrary(a, b, result, width, "SYSMUL", (width & 3) == 0 ? 2 : 4);
}

void GenDiv(const std::string& a, const std::string& b, const std::string& result, uint8_t width)
{
    CallLibrary(a, b, result, width, "SYSDIV", (width & 3) + 1);
}
