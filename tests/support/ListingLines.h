#pragma once
// The code lines of a gpasm listing: address, opcode words and source text.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct TAssembly;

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

// A PIC18 listing searched by its source text, with its symbols.
class TListingIndex {
public:
    explicit TListingIndex(const TAssembly& assembly);

    uint32_t Symbol(const std::string& name) const;
    // The first line from `from` on with this mnemonic whose operand text is
    // `operands` or starts with it and a comma ("MOVWF", "X" finds "X,A").
    std::optional<uint32_t> Find(const std::string& mnemonic, const std::string& operands, uint32_t from = 0) const;
    // The address after the line at address.
    uint32_t After(uint32_t address) const;
    // The address after the first CALL or RCALL of label from `from` on.
    std::optional<uint32_t> AfterCall(const std::string& label, uint32_t from) const;

private:
    const TAssembly& assembly_;
    std::map<uint32_t, TListingLine> lines_;
};
