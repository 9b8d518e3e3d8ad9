#pragma once
// The tokenizer of the device functions' bus scripts. Letters are read upper
// case, blanks and commas are skipped, ";" starts a comment that runs to the
// next comma, a letter starts an identifier of letters and digits, "$" or a
// digit starts a number (hexadecimal after "$", else decimal, read over the
// digits 0..9 and A..F), and "(" and ")" stand alone.

#include <cstdint>
#include <string>
#include <string_view>

class TScriptTokens {
public:
    explicit TScriptTokens(std::string_view script) : text_(script) {}

    // An identifier, "CONST" for a number (its value in Value()), "(", ")",
    // an empty token for any other character, and "END" at the end.
    std::string Next();
    uint32_t Value() const { return value_; }

private:
    char Peek() const;

    std::string_view text_;
    size_t at_ = 0;
    uint32_t value_ = 0;
};

// The script holds the word as a token of its own.
bool ScriptUses(std::string_view script, std::string_view word);
