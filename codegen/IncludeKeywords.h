#pragma once
// The words the include-file translator knows: mnemonics and directives with
// their token class and the program words one instruction takes.

#include <cstdint>
#include <string_view>

// Token classes of the translator's scanner and keyword table.
enum TIncClass : uint8_t {
    icOther = 0, // any other character, or a quoted string
    icPlus = 1,
    icMinus = 2,
    icTimes = 3,
    icSlash = 4,
    icComma = 7,
    icOpen = 17,
    icClose = 18,
    icHash = 19,
    icNumber = 20,
    icIdent = 21,
    icEnd = 22,
    icW = 23,
    icF = 24,
    icLiteral = 25, // operand copied as it stands
    icFile = 26,    // file register: bank selection for it
    icMovff = 27,
    icJump = 28,
    icPlain = 29, // no operand
    icDt = 59,
    icDa = 60,
    icDe = 61,
    icData = 62,
    icEqu = 63,
    icBanksel = 64,
    icHigh = 66,
    icLow = 67,
    icPagesel = 69,
    icDefine = 70,
};

struct TIncKeyword {
    std::string_view Word;
    TIncClass Class = icIdent;
    uint32_t Words = 0;
};

constexpr size_t IncKeywordCount = 99;

// The entry of an upper-case word; an identifier (class 21, no words) when
// the table does not hold it.
TIncKeyword FindIncKeyword(std::string_view word);

// File-register instructions that skip the next instruction.
bool IsIncSkip(std::string_view mnemonic);
// File-register instructions without a destination operand.
bool HasNoDestination(std::string_view mnemonic);
// Bit instructions: register, bit.
bool IsBitInstruction(std::string_view mnemonic);
