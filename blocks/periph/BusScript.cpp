/*
 * Splits a bus script into tokens on demand. Each Next call skips separators and comments from the
 * current position and returns one token, leaving a number's value for Value. ScriptUses runs a
 * fresh tokenizer over a script and stops at the first token equal to the word.
 */
#include "blocks/periph/BusScript.h"

#include <cctype>

namespace {

char UpperOf(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Only upper case hex letters are tested, because Peek has already raised the case.
bool IsNumberDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F'); }

} // namespace

char TScriptTokens::Peek() const { return at_ < text_.size() ? UpperOf(text_[at_]) : '\0'; }

std::string TScriptTokens::Next()
{
    for (;;) {
        if (at_ >= text_.size())
            return "END";
        const char c = Peek();
        if (c == ' ' || c == ',') {
            ++at_;
        } else if (c == ';') {
            // The comment ends at the comma, which the outer loop then skips. Without a comma it
            // runs to the end, and Next returns END.
            while (at_ < text_.size() && text_[at_] != ',')
                ++at_;
        } else {
            break;
        }
    }
    const char c = Peek();
    if (IsLetter(c)) {
        std::string word;
        for (char d = Peek(); IsLetter(d) || IsDigit(d); d = Peek()) {
            word += d;
            ++at_;
        }
        return word;
    }
    // "$1F" gives 31. A decimal number also reads A..F, so "1A" gives 1*10+10 = 20. value_ is
    // unsigned 32-bit, so a longer number keeps only its low 32 bits.
    if (c == '$' || IsDigit(c)) {
        const uint32_t base = c == '$' ? 16 : 10;
        if (c == '$')
            ++at_;
        value_ = 0;
        for (char d = Peek(); IsNumberDigit(d); d = Peek()) {
            value_ = value_ * base + static_cast<uint32_t>(IsDigit(d) ? d - '0' : d - 'A' + 10);
            ++at_;
        }
        return "CONST";
    }
    // Any other character is consumed, so repeated calls always advance toward END.
    ++at_;
    if (c == '(' || c == ')')
        return std::string(1, c);
    return "";
}

bool ScriptUses(std::string_view script, std::string_view word)
{
    TScriptTokens tokens(script);
    // Tokens come out upper case, so only an upper case word can match.
    for (std::string token = tokens.Next(); token != "END"; token = tokens.Next())
        if (token == word)
            return true;
    return false;
}
