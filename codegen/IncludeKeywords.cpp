/*
 * Holds the include translator's keyword table and the lookups on it. FindIncKeyword scans the
 * table in order and falls back to a plain identifier entry. Three predicates sort file-register
 * mnemonics by whether they skip, take no destination operand or take a bit number. The Words
 * column is what a line of that mnemonic adds to the program counter; zero marks directives,
 * operators and words whose handler counts the words itself.
 */
#include "codegen/IncludeKeywords.h"

#include <algorithm>
#include <array>

namespace {

// The array's size comes from IncKeywordCount, so adding or removing an entry means changing that
// constant too. More initializers than the count do not compile, and fewer leave default entries
// (empty word, identifier class) at the end. Lookups stop at the first match, so an earlier
// duplicate hides a later one.
constexpr std::array<TIncKeyword, IncKeywordCount> Keywords = {{
    {"ERRORLEVEL", icLiteral, 0},
    {"ADDLW", icLiteral, 1}, {"ANDLW", icLiteral, 1}, {"IORLW", icLiteral, 1}, {"MOVLW", icLiteral, 1},
    {"RETLW", icLiteral, 1}, {"SUBLW", icLiteral, 1}, {"XORLW", icLiteral, 1},
    // Counted by their handler: page selection is written with them.
    {"CALL", icJump, 0}, {"GOTO", icJump, 0},
    {"NOP", icPlain, 1}, {"CLRW", icPlain, 1}, {"CLRWDT", icPlain, 1}, {"OPTION", icPlain, 1},
    {"RETFIE", icPlain, 1}, {"RETURN", icPlain, 1}, {"SLEEP", icPlain, 1},
    {"TRIS", icLiteral, 1},
    {"ADDWF", icFile, 1}, {"ANDWF", icFile, 1}, {"CLRF", icFile, 1}, {"COMF", icFile, 1}, {"DECF", icFile, 1},
    {"DECFSZ", icFile, 1}, {"INCF", icFile, 1}, {"INCFSZ", icFile, 1}, {"IORWF", icFile, 1}, {"MOVF", icFile, 1},
    {"MOVFW", icFile, 1}, {"MOVWF", icFile, 1}, {"RLF", icFile, 1}, {"RRF", icFile, 1}, {"SUBWF", icFile, 1},
    {"SWAPF", icFile, 1}, {"XORWF", icFile, 1}, {"BCF", icFile, 1}, {"BSF", icFile, 1}, {"BTFSC", icFile, 1},
    {"BTFSS", icFile, 1},
    {"DT", icDt, 0}, {"DA", icDa, 0}, {"DE", icDe, 0}, {"DATA", icData, 0}, {"BANKSEL", icBanksel, 0},
    {"BANKISEL", icJump, 1}, {"HIGH", icHigh, 0}, {"LOW", icLow, 0}, {"PAGESEL", icPagesel, 0},
    {"DEFINE", icDefine, 0},
    {"F", icF, 0}, {"W", icW, 0}, {"END", icEnd, 0}, {"EQU", icEqu, 0},
    // Enhanced 14-bit core.
    {"ASRF", icFile, 1}, {"LSRF", icFile, 1}, {"LSLF", icFile, 1}, {"BRA", icJump, 1}, {"BRW", icPlain, 1},
    {"CALLW", icPlain, 1}, {"ADDFSR", icLiteral, 1}, {"MOVWI", icLiteral, 1}, {"MOVIW", icLiteral, 1},
    {"MOVLP", icLiteral, 1}, {"MOVLB", icLiteral, 1},
    // PIC18.
    {"ADDWFC", icFile, 1}, {"CPFSEQ", icFile, 1}, {"CPFSGT", icFile, 1}, {"CPFSLT", icFile, 1},
    {"DCFSNZ", icFile, 1}, {"INFSNZ", icFile, 1}, {"MOVFF", icMovff, 2}, {"MULWF", icFile, 1},
    {"RLCF", icFile, 1}, {"RLNCF", icFile, 1}, {"RRCF", icFile, 1}, {"RRNCF", icFile, 1}, {"SETF", icFile, 1},
    {"SUBFWB", icFile, 1}, {"SUBWFB", icFile, 1}, {"TSTFSZ", icFile, 1}, {"BTG", icFile, 1}, {"NEGF", icFile, 1},
    {"BC", icJump, 1}, {"BN", icJump, 1}, {"BNC", icJump, 1}, {"BNN", icJump, 1}, {"BNOV", icJump, 1},
    {"BNZ", icJump, 1}, {"BOV", icJump, 1}, {"BZ", icJump, 1},
    {"DAW", icPlain, 1}, {"POP", icPlain, 1}, {"PUSH", icPlain, 1}, {"RCALL", icJump, 1}, {"RESET", icPlain, 1},
    {"LFSR", icLiteral, 2}, {"MULLW", icLiteral, 1}, {"TBLRD", icPlain, 1}, {"TBLWT", icPlain, 1},
}};

// string_view compares contents exactly, so case matters. Every word listed here is upper case,
// and the scanner upper-cases the words it reads.
bool OneOf(std::string_view word, std::initializer_list<std::string_view> words)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

} // namespace

// A linear search, where the word must already be upper case. On a miss the result is the caller's
// own word with icIdent and zero words. That Word views the caller's string, so it is valid only
// as long as that string lives.
TIncKeyword FindIncKeyword(std::string_view word)
{
    for (const TIncKeyword& keyword : Keywords)
        if (keyword.Word == word)
            return keyword;
    return {word, icIdent, 0};
}

// The translator opens the skip guard for these before their bank selection. For example, "DECFSZ
// COUNT,F" counts as a skip, while "DECF COUNT,F" does not.
bool IsIncSkip(std::string_view mnemonic)
{
    return OneOf(mnemonic,
        {"DECFSZ", "INCFSZ", "BTFSC", "BTFSS", "CPFSEQ", "CPFSGT", "CPFSLT", "TSTFSZ", "DCFSNZ", "INFSNZ"});
}

// These write "REG" with no ",F" or ",W". SuffixFits therefore expects no comma in their operands
// before it appends the access suffix.
bool HasNoDestination(std::string_view mnemonic)
{
    return OneOf(mnemonic,
        {"CLRF", "MOVWF", "SETF", "NEGF", "MULWF", "CPFSEQ", "CPFSGT", "CPFSLT", "TSTFSZ"});
}

// Here the operand after the comma is a bit number, not a destination.
bool IsBitInstruction(std::string_view mnemonic)
{
    return OneOf(mnemonic, {"BCF", "BSF", "BTFSC", "BTFSS", "BTG"});
}
