// Shift-and-add multiplication and restoring division over 1 to 4 bytes.

#include "codegen/MathLib.h"

#include "codegen/GEN.h"
#include "model/PicDevice.h"
#include "model/Requirements.h"

#include <string>
#include <vector>

namespace {

// Destination arguments of the file-register emitters: ToW leaves the result in W, ToF writes it
// back to the register.
constexpr uint8_t ToW = 0;
constexpr uint8_t ToF = 1;
constexpr const char* Carry = "STATUS,CARRY";
constexpr const char* Zero = "STATUS,ZERO";

// Names the n-th scratch byte, e.g. Tmp(5) gives "SYS_TMP5"; the routines place operands, results
// and counters by these indices.
std::string Tmp(int n) { return "SYS_TMP" + std::to_string(n); }

// The enhanced mid-range core and PIC18 have add and subtract with carry.
bool HasCarryArithmetic() { return Core14BitEnh || Core16Bit; }

// Frames the routine's description with empty comment lines and ends with a blank line before the
// code.
void WriteHeader(const std::vector<std::string>& comments)
{
    GenComment("");
    for (const std::string& line : comments)
        GenComment(line);
    GenComment("");
    GenEmptyLine();
}

// W := byte of `source`; `target` := target + W + carry of the byte below.
void AddWithCarry(const std::string& source, const std::string& target)
{
    GenMovfW(source, 0);
    if (HasCarryArithmetic()) {
        GenAddwfc(target, 0, ToF);
        return;
    }
    // Carry clear skips the increment, so W stays the source byte; carry set makes W the byte plus
    // one.
    GenBtfsc(Carry);
    GenIncfsz(source, 0, ToW); // 255 + carry: the byte stays and the carry goes on
    GenAddwf(target, 0, ToF);
}

// `target` := target - byte of `source` - borrow of the byte below.
void SubtractWithBorrow(const std::string& source, const std::string& target)
{
    GenMovfW(source, 0);
    if (HasCarryArithmetic()) {
        GenSubwfb(target, 0, ToF);
        return;
    }
    // Carry set means no borrow, so only a borrow from the byte below adds one to the subtrahend;
    // a source of 255 then skips the subtraction, leaving target unchanged and carry still clear
    // for the next byte.
    GenBtfss(Carry);
    GenIncfsz(source, 0, ToW);
    GenSubwf(target, 0, ToF);
}

// The header comment lines of SYSMULn (n = bytes), spacing as the listings show.
std::vector<std::string> MulComments(int bytes)
{
    switch (bytes) {
    case 1:
        return {"Multiplication 8-Bit", "SYS_TMP1   = OP1 - Multiplicant", "SYS_TMP2   = OP2 - Multiplier",
                "SYS_TMP3,4 = Result 16-Bit, lower byte first", "SYS_TMP5   = counter"};
    case 2:
        return {"Multiplication 16-Bit", "SYS_TMP1,2     = OP1, lower byte first - Multiplicant",
                "SYS_TMP3,4     = OP2, lower byte first - Multiplier",
                "SYS_TMP5,6,7,8 = Result 32-Bit, lower byte first", "SYS_TMP9       = counter"};
    case 3:
        return {"Multiplication 24-Bit", "SYS_TMP1,2,3          = OP1, lower byte first - Multiplicant",
                "SYS_TMP4,5,6          = OP2, lower byte first - Multiplier",
                "SYS_TMP7,8,9,10,11,12 = Result 48-Bit, lower byte first", "SYS_TMP13 = counter"};
    default:
        return {"Multiplication 32-Bit", "SYS_TMP1,2,3,4                = OP1, lower byte first - Multiplicant",
                "SYS_TMP5,6,7,8                = OP2, lower byte first - Multiplier",
                "SYS_TMP9,10,11,12,13,14,15,16 = Result 64-Bit, lower byte first", "SYS_TMP17 = counter"};
    }
}

std::vector<std::string> DivComments(int bytes)
{
    switch (bytes) {
    case 1:
        return {"Division 8-Bit", "SYS_TMP1 = OP1 - Divident", "SYS_TMP2 = OP2 - Divisor",
                "SYS_TMP3 = Result 8-Bit", "SYS_TMP4 = counter"};
    case 2:
        return {"Division 16-Bit", "SYS_TMP1,2 = OP1, lower byte first", "SYS_TMP3,4 = OP2, lower byte first",
                "SYS_TMP5,6 = Result 16-Bit", "SYS_TMP7   = counter"};
    case 3:
        return {"Division 24-Bit", "SYS_TMP1,2,3 = OP1, lower byte first", "SYS_TMP4,5,6 = OP2, lower byte first",
                "SYS_TMP7,8,9 = Result 24-Bit", "SYS_TMP10    = counter"};
    default:
        return {"Division 32-Bit", "SYS_TMP1,2,3,4    = OP1, lower byte first",
                "SYS_TMP5,6,7,8    = OP2, lower byte first", "SYS_TMP9,10,11,12 = Result 32-Bit",
                "SYS_TMP13         = counter"};
    }
}

// PIC18: the hardware multiplier.
void WriteMul8Hardware()
{
    // MULWF leaves the 16-bit product of W and SYS_TMP2 in PRODH:PRODL, which are copied to
    // SYS_TMP4:SYS_TMP3.
    GenMovfW(Tmp(1), 0);
    GenMulwf(Tmp(2), 0);
    GenEmptyLine();
    GenMovfW("PRODL", 0);
    GenMovwf(Tmp(3), 0);
    GenEmptyLine();
    GenMovfW("PRODH", 0);
    GenMovwf(Tmp(4), 0);
    GenEmptyLine();
}

// W holds operand 1 for the whole loop.
void WriteMul8Loop()
{
    GenComment("clear result");
    GenClrf(Tmp(3), 0);
    GenClrf(Tmp(4), 0);
    GenComment("set loopcounter");
    GenMovlw(8, 0);
    GenMovwf(Tmp(5), 0);
    GenEmptyLine();
    GenMovfW(Tmp(1), 0);
    GenLabel("SYSMUL8_1");
    GenComment("shift right OP2");
    // Bit 0 of the multiplier drops into carry; eight rounds take every bit, lowest first.
    GenRrf(Tmp(2), 0, ToF);
    GenEmptyLine();
    GenComment("if carry then add OP1 to result");
    // With carry clear no add happens and the rotate below shifts a 0 into the high byte; after an
    // add the carry is its overflow, which becomes the high byte's new bit 7.
    GenBtfsc(Carry);
    GenAddwf(Tmp(4), 0, ToF);
    GenEmptyLine();
    GenComment("shift right result");
    GenRrf(Tmp(4), 0, ToF);
    GenRrf(Tmp(3), 0, ToF);
    GenDecfsz(Tmp(5), 0, ToF);
    GenGoto("SYSMUL8_1");
}

// Operand 1 in SYS_TMP1.., operand 2 after it, the result of twice the
// width after that, then the counter.
void WriteMulLoop(int bytes)
{
    // For bytes = 2: operand 2 is SYS_TMP3..4, the result SYS_TMP5..8 and the counter SYS_TMP9,
    // with 16 rounds, as the header lists.
    const std::string name = "SYSMUL" + std::to_string(8 * bytes);
    const int op2 = bytes + 1;
    const int result = 2 * bytes + 1;
    const int counter = 4 * bytes + 1;
    GenComment("clear result");
    for (int i = 0; i < 2 * bytes; ++i)
        GenClrf(Tmp(result + i), 0);
    GenEmptyLine();
    GenComment("set loopcounter");
    GenMovlw(8 * bytes, 0);
    GenMovwf(Tmp(counter), 0);
    GenEmptyLine();
    GenLabel(name + "_1");
    GenComment("shift right OP2");
    // Rotated top byte first so each byte's low bit carries into the byte below; the multiplier's
    // lowest bit ends in carry.
    for (int i = bytes - 1; i >= 0; --i)
        GenRrf(Tmp(op2 + i), 0, ToF);
    GenEmptyLine();
    GenComment("if carry then add OP1 to result");
    GenBtfss(Carry);
    // Taken with carry clear, so the result rotates a 0 in at its top; otherwise operand 1 is
    // added to the result's upper half and the final carry of that sum becomes the new top bit.
    GenGoto(name + "_2");
    GenEmptyLine();
    GenMovfW(Tmp(1), 0);
    GenAddwf(Tmp(result + bytes), 0, ToF);
    GenEmptyLine();
    for (int i = 1; i < bytes; ++i)
        AddWithCarry(Tmp(1 + i), Tmp(result + bytes + i));
    GenEmptyLine();
    // Both branches write the same code; only the comment's place beside the label differs.
    if (bytes == 2) {
        GenComment("shift right result");
        GenLabel(name + "_2");
    } else {
        GenLabel(name + "_2");
        GenComment("shift right result");
    }
    for (int i = 2 * bytes - 1; i >= 0; --i)
        GenRrf(Tmp(result + i), 0, ToF);
    GenDecfsz(Tmp(counter), 0, ToF);
    GenGoto(name + "_1");
    GenEmptyLine();
}

void WriteMul(int bytes)
{
    WriteHeader(MulComments(bytes));
    GenForgetBank();
    GenLabel("SYSMUL" + std::to_string(8 * bytes));
    GenUpdatePage(ProgramCounter); // the caller selected this page
    // Only the PIC18 8-bit case uses the hardware multiplier; wider products use the loop on every
    // core.
    if (bytes == 1 && Core16Bit)
        WriteMul8Hardware();
    else if (bytes == 1)
        WriteMul8Loop();
    else
        WriteMulLoop(bytes);
    GenReturn();
    GenEmptyLine();
    GenComment("");
    GenEmptyLine();
}

// Dividend (remainder at the end) in SYS_TMP1.., divisor after it, then the
// quotient and the counter.
struct TDivLayout {
    // Layout example for Bytes = 3: divisor SYS_TMP4..6, quotient SYS_TMP7..9, counter SYS_TMP10;
    // DivisorTop is SYS_TMP6.
    int Bytes;
    std::string Name;
    int Divisor() const { return Bytes + 1; }
    int Quotient() const { return 2 * Bytes + 1; }
    int Counter() const { return 3 * Bytes + 1; }
    std::string DivisorTop() const { return Tmp(Divisor() + Bytes - 1); }
};

void WriteZeroTest(const TDivLayout& d)
{
    // For one byte the divisor is SYS_TMP2 and MOVF to itself only sets Z; wider divisors OR all
    // their bytes into W, so Z is set only when every byte is zero.
    if (d.Bytes == 1) {
        GenComment("check division by zero");
        GenMovf(Tmp(2), 0, ToF);
    } else {
        GenComment("check division by zero ");
        GenMovfW(Tmp(d.Divisor()), 0);
        for (int i = 1; i < d.Bytes; ++i)
            GenIorwf(Tmp(d.Divisor() + i), ToW);
    }
    // Must come before the alignment, whose loop would never find a set top bit in a zero divisor.
    GenBtfsc(Zero);
    GenGoto(d.Name + "_ERROR");
    GenEmptyLine();
}

// Shifts the divisor left until its top bit is 1, counting the shifts.
void WriteAlign(const TDivLayout& d)
{
    GenComment("set counter");
    // The counter is one more than the shifts, the number of trial subtractions: for the 8-bit
    // divisor 3 (00000011) six shifts give 11000000 and seven steps.
    GenMovlw(1, 0);
    GenMovwf(Tmp(d.Counter()), 0);
    GenEmptyLine();
    GenComment("align left OP2");
    // Carry stays clear through the loop: a rotate runs only while the top bit is 0, so the bit
    // shifted out is 0 and zeros shift in at the bottom.
    GenBcf(Carry);
    GenLabel(d.Name + "_1");
    GenBtfsc(d.DivisorTop() + ",7");
    GenGoto(d.Name + "_2");
    GenIncf(Tmp(d.Counter()), 0, ToF);
    for (int i = 0; i < d.Bytes; ++i)
        GenRlf(Tmp(d.Divisor() + i), 0, ToF);
    GenGoto(d.Name + "_1");
    GenEmptyLine();
}

// OP1 - OP2, undone when it borrowed; the carry is the next quotient bit.
void WriteTrialSubtraction(const TDivLayout& d)
{
    // Loop start: the carry after the subtraction chain is the quotient bit, set when the dividend
    // was at least the shifted divisor.
    GenLabel(d.Name + "_2");
    GenComment("OP1-OP2");
    GenMovfW(Tmp(d.Divisor()), 0);
    GenSubwf(Tmp(1), 0, ToF);
    GenEmptyLine();
    for (int i = 1; i < d.Bytes; ++i)
        SubtractWithBorrow(Tmp(d.Divisor() + i), Tmp(1 + i));
    if (d.Bytes > 1)
        GenEmptyLine();
    GenComment("negative ? then rollback");
    GenBtfsc(Carry);
    GenGoto(d.Name + "_3");
    GenComment("OP1+OP2");
    if (d.Bytes > 1)
        GenMovfW(Tmp(d.Divisor()), 0); // the 8-bit routine still has the divisor in W
    GenAddwf(Tmp(1), 0, ToF);
    GenEmptyLine();
    for (int i = 1; i < d.Bytes; ++i)
        AddWithCarry(Tmp(d.Divisor() + i), Tmp(1 + i));
    if (d.Bytes > 1)
        GenEmptyLine();
    // The add-back overflows and sets carry, so it is cleared to make the quotient bit 0.
    GenBcf(Carry);
    GenEmptyLine();
}

void WriteShiftStep(const TDivLayout& d)
{
    GenLabel(d.Name + "_3");
    GenComment("result left");
    // Rotated lowest byte first, taking the quotient bit in at bit 0; the carry then left is the
    // quotient's old top bit, 0 because at most 8 times Bytes bits are made, so the divisor shifts
    // right with a 0 at its top.
    for (int i = 0; i < d.Bytes; ++i)
        GenRlf(Tmp(d.Quotient() + i), 0, ToF);
    GenComment("OP2 right");
    for (int i = d.Bytes - 1; i >= 0; --i)
        GenRrf(Tmp(d.Divisor() + i), 0, ToF);
    if (d.Bytes > 1)
        GenComment("dec counter");
    GenDecfsz(Tmp(d.Counter()), 0, ToF);
    GenGoto(d.Name + "_2");
    GenEmptyLine();
}

void WriteDiv(int bytes)
{
    const TDivLayout d{bytes, "SYSDIV" + std::to_string(8 * bytes)};
    WriteHeader(DivComments(bytes));
    GenLabel(d.Name);
    GenForgetBank();
    GenUpdatePage(ProgramCounter); // the caller selected this page
    GenComment("clear result");
    // The cleared quotient is needed both by the shifts, which fill it from bit 0, and by the
    // division-by-zero exit.
    for (int i = 0; i < bytes; ++i)
        GenClrf(Tmp(d.Quotient() + i), 0);
    GenEmptyLine();
    WriteZeroTest(d);
    WriteAlign(d);
    WriteTrialSubtraction(d);
    WriteShiftStep(d);
    GenReturn();
    GenEmptyLine();
    // Division by zero: the cleared quotient becomes all ones.
    GenLabel(d.Name + "_ERROR");
    for (int i = 0; i < bytes; ++i)
        GenDecf(Tmp(d.Quotient() + i), 0, ToF);
    GenReturn();
    GenEmptyLine();
}

} // namespace

void WriteMathLibrary()
{
    // Indexed by bytes - 1, so NeedMul24 selects WriteMul(3), the routine SYSMUL24.
    const bool mul[] = {NeedMul8, NeedMul16, NeedMul24, NeedMul32};
    const bool div[] = {NeedDiv8, NeedDiv16, NeedDiv24, NeedDiv32};
    for (int bytes = 1; bytes <= 4; ++bytes)
        if (mul[bytes - 1])
            WriteMul(bytes);
    for (int bytes = 1; bytes <= 4; ++bytes)
        if (div[bytes - 1])
            WriteDiv(bytes);
}
