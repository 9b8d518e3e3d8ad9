/*
 * Text helpers over UTF-8 where positions and counts are characters, not bytes: continuation bytes
 * are skipped when counting, so the left, middle and right cuts never split a character. Tab
 * expansion counts columns the same way. ExpandCharCodes turns "#nn#" and "#nn," codes into
 * characters through CodeChar and reports the result's length in characters. ExtractField splits
 * on a single separator byte.
 */
#include "model/Utils.h"

#include "model/Cp1252.h"

#include <algorithm>
#include <cctype>

namespace {

// Continuation bytes have the top bits 10; every other byte starts a character.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t CharCount(std::string_view text)
{
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuationByte(c); }));
}

// Byte offset of the character with index n (from 0); the text's size when
// it has fewer characters.
size_t ByteOffsetOfChar(std::string_view text, size_t n)
{
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsContinuationByte(text[i]))
            continue;
        if (count == n)
            return i;
        ++count;
    }
    return text.size();
}

// Negative counts and positions act as 0.
size_t NonNegative(int count) { return count > 0 ? static_cast<size_t>(count) : 0; }

// The code of "#66#" or "#66,": decimal digits for 0..255; -1 otherwise.
int CharCode(std::string_view digits)
{
    // At most three digits, so "065" gives 65 while "0065" is refused.
    if (digits.empty() || digits.size() > 3)
        return -1;
    int code = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        code = code * 10 + (c - '0');
    }
    return code <= 255 ? code : -1;
}

// The code goes to Cp1252ToUtf8 as a single byte.
std::string CodeChar(int code) { return Cp1252ToUtf8(std::string(1, static_cast<char>(code))); }

} // namespace

std::string LeftStr(std::string_view text, int count)
{
    return std::string(text.substr(0, ByteOffsetOfChar(text, NonNegative(count))));
}

std::string MidStr(std::string_view text, int position, int count)
{
    // position counts from 1; 0 or less starts at the first character, so MidStr("añob", 2, 2)
    // gives "ño".
    const size_t first = NonNegative(position - 1);
    const size_t start = ByteOffsetOfChar(text, first);
    const size_t end = ByteOffsetOfChar(text, first + NonNegative(count));
    return std::string(text.substr(start, end - start));
}

std::string RightStr(std::string_view text, int count)
{
    const size_t total = CharCount(text);
    const size_t wanted = std::min(total, NonNegative(count));
    // A count beyond the text's length gives the whole text.
    return std::string(text.substr(ByteOffsetOfChar(text, total - wanted)));
}

std::string UpperCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string ExpandTabs(std::string_view text, int tabWidth)
{
    // Widths of 0 or less act as 1.
    const size_t width = std::max<size_t>(1, NonNegative(tabWidth));
    std::string result;
    size_t column = 0;
    for (char c : text) {
        if (c == '\t') {
            // A tab moves to the next multiple of width: at column 5 with width 4 it adds 3
            // blanks.
            const size_t blanks = width - column % width;
            result.append(blanks, ' ');
            column += blanks;
            continue;
        }
        result += c;
        if (c == '\n')
            column = 0;
        else if (!IsContinuationByte(c))
            ++column;
    }
    return result;
}

void ExtractField(std::string_view text, char separator, int index, std::string& field, bool& last)
{
    // Fields count from 0; a negative index, or one past the last field, gives "" with last true.
    field.clear();
    last = true;
    if (index < 0)
        return;
    size_t start = 0;
    for (int n = 0;; ++n) {
        const size_t end = text.find(separator, start);
        if (n == index) {
            // With no separator after it the field runs to the end and is the last: "a,b" at index
            // 1 gives "b".
            field = std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
            last = end == std::string_view::npos;
            return;
        }
        if (end == std::string_view::npos)
            return;
        start = end + 1;
    }
}

void ExpandCharCodes(std::string_view text, int& length, bool literal, std::string& result)
{
    result.clear();
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '#') {
            result += text[i++];
            continue;
        }
        const size_t end = text.find_first_of("#,", i + 1);
        if (end == std::string_view::npos)
            break;
        const int code = CharCode(text.substr(i + 1, end - i - 1));
        i = end + 1;
        // "#65#" gives CodeChar(65), but in literal mode, or with a bad code, only "#"; "#65,"
        // gives the code's character or "?" when not literal.
        if (text[end] == '#') {
            result += literal || code < 0 ? std::string("#") : CodeChar(code);
        } else if (!literal) {
            result += code < 0 ? std::string("?") : CodeChar(code);
        } else if (i < text.size()) {
            // The character after the comma stands for the code, whole even when multi-byte.
            const size_t next = ByteOffsetOfChar(text.substr(i), 1);
            result += text.substr(i, next);
            i += next;
        }
    }
    // length counts the characters of the result, not its bytes.
    length = static_cast<int>(CharCount(result));
}
