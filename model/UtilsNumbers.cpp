/*
 * Parses and formats integers the way the user types and sees them. ScanInteger is the shared
 * reader: IsNumber accepts any leading digits, while StrToIntDef demands the whole trimmed text
 * and the int range. Binary strings, hexadecimal text, thousands separators and rounding of
 * doubles to int64 complete the set. The group separator is whichever of '.' and ',' is not the
 * decimal separator.
 */
#include "model/Utils.h"

#include <cstdio>

#include <cmath>
#include <limits>

namespace {

struct TIntScan {
    int64_t Value = 0;
    size_t Stop = 0; // index of the first character not taken
    // False when no digit was taken; Value is then 0.
    bool AnyDigit = false;
};

int DigitValue(char c, int base)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // Letters are digits only in base 16; in base 10 an 'a' ends the number.
    if (base == 16 && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads an integer from the start of text the way the user types one:
// blanks, a sign, "$" or "0x" for hexadecimal, then digits. Reading stops at
// the first character that does not belong, or that would overflow.
TIntScan ScanInteger(std::string_view text)
{
    TIntScan scan;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    // '$' or '0x' switches to hexadecimal only when a hex digit follows, so "0x" alone reads as 0
    // and stops at 'x'.
    if (i + 1 < text.size() && text[i] == '$' && DigitValue(text[i + 1], 16) >= 0) {
        base = 16;
        i += 1;
    } else if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')
        && DigitValue(text[i + 2], 16) >= 0) {
        base = 16;
        i += 2;
    }
    // The negative limit is one larger, so 2^63 is allowed and becomes INT64_MIN through the
    // unsigned negation below.
    const uint64_t limit = negative ? uint64_t{1} << 63 : std::numeric_limits<int64_t>::max();
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        // magnitude*base+digit stays within limit exactly when magnitude <= (limit-digit)/base, so
        // the digit that would overflow is left unread.
        if (digit < 0 || magnitude > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base))
            break;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        scan.AnyDigit = true;
    }
    // Stop includes any blanks and sign taken even when no digit followed.
    scan.Stop = i;
    scan.Value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return scan;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string_view TrimBlanks(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

char GroupSeparator(char decimalSeparator) { return decimalSeparator == '.' ? ',' : '.'; }

} // namespace

bool IsNumber(std::string_view text, int64_t& value)
{
    value = 0;
    // Only a leading letter is refused outright; trailing text is allowed, so "12abc" gives 12 and
    // true.
    if (text.empty() || IsAsciiLetter(text.front()))
        return false;
    const TIntScan scan = ScanInteger(text);
    value = scan.Value;
    return scan.AnyDigit;
}

int StrToIntDef(std::string_view text, int def)
{
    const std::string_view trimmed = TrimBlanks(text);
    const TIntScan scan = ScanInteger(trimmed);
    // Tabs are trimmed here too, though ScanInteger skips only spaces; " 0x1F " gives 31, while
    // "12abc" or 3000000000 gives def.
    if (!scan.AnyDigit || scan.Stop != trimmed.size() || scan.Value < std::numeric_limits<int>::min()
        || scan.Value > std::numeric_limits<int>::max())
        return def;
    return static_cast<int>(scan.Value);
}

int32_t BinStrToInt(std::string_view text)
{
    uint32_t value = 0;
    uint32_t weight = 1; // becomes 0 past the 32nd position: higher bits fall off
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        // Any character other than '1' counts as 0: "1x1" gives 5.
        if (*it == '1')
            value += weight;
        weight <<= 1;
    }
    return static_cast<int32_t>(value);
}

std::string IntToBinStr(int64_t value, int size)
{
    // size is in bytes: 2 gives sixteen digits, and -1 then gives sixteen ones.
    if (size < 1 || size > 4)
        return "0";
    const auto bits = static_cast<uint64_t>(value);
    std::string text;
    for (int bit = size * 8 - 1; bit >= 0; --bit)
        text += ((bits >> bit) & 1) ? '1' : '0';
    return text;
}

std::string RemoveThousandsSep(std::string_view text, char decimalSeparator)
{
    const char group = GroupSeparator(decimalSeparator);
    std::string result;
    for (char c : text)
        if (c != group)
            result += c;
    return result;
}

std::string InsertThousandsSep(std::string_view digits, char decimalSeparator)
{
    const char group = GroupSeparator(decimalSeparator);
    std::string result;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        result += digits.front();
        digits.remove_prefix(1);
    }
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes where the digits still to come are a multiple of three: "1234567" with
        // decimal '.' gives "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result += group;
        result += digits[i];
    }
    return result;
}

int64_t RoundHalfAway(double value)
{
    constexpr double twoPow63 = 9223372036854775808.0;
    if (std::isnan(value))
        return 0;
    // Out-of-range values saturate and NaN gives 0; llround takes halves away from zero, 2.5 to 3
    // and -2.5 to -3.
    if (value >= twoPow63)
        return std::numeric_limits<int64_t>::max();
    if (value <= -twoPow63)
        return std::numeric_limits<int64_t>::min();
    return std::llround(value);
}

std::string HexText(unsigned value, int digits)
{
    char text[16];
    // digits is a minimum width padded with zeros: 10 with 2 digits gives "0A".
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}
