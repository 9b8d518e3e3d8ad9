#pragma once
// The code lines of a gpasm listing: address, opcode words and source text.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TListingLine {
    std::vector<uint16_t> Words;
    std::string Mnemonic; // upper case
    std::string Operand;  // the operand's first word, e.g. "X_END" or "LOW"
    std::string Operands; // the whole operand text, e.g. "LOW LCD_T1" or "V8,A"
};

// "0803   2923           00412         GOTO X_END  ; comment" -> at 0x803:
// {0x2923}, "GOTO", "X_END", "X_END". Addresses as the listing counts them
// (bytes on PIC18).
std::map<uint32_t, TListingLine> ReadListingLines(const std::string& listing);
