/*
 * Converts between Windows-1252 bytes and UTF-8 text. Bytes 0x80..0x9F go through a 32-entry
 * table, which the reverse mapping searches linearly; other bytes map directly. NextCodePoint is a
 * lenient decoder that yields U+FFFD for each bad sequence. The byte conversion, the
 * unmappable-character search, counting, truncation and UTF-16 output all step through text with
 * it. IsValidUtf8 has its own stricter check.
 */
#include "model/Cp1252.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

namespace {

// Code points of the bytes 0x80..0x9F; the undefined ones keep their own value.
constexpr std::array<char32_t, 32> highControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Every other byte equals its code point.
char32_t ByteToCodePoint(uint8_t b)
{
    if (b >= 0x80 && b <= 0x9F)
        return highControls[b - 0x80];
    return b;
}

// Returns -1 when no byte holds cp. A value in 0x80..0x9F counts only if the table lists it, as it
// does for the undefined bytes' own values.
int CodePointToByte(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (size_t i = 0; i < highControls.size(); ++i)
        if (highControls[i] == cp)
            return static_cast<int>(0x80 + i);
    return -1;
}

// Uses 1 to 4 bytes by range; e.g. U+00E9 gives 0xC3 (0xC0|3) and 0xA9 (0x80|0x29).
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one character at pos and advances pos; a malformed sequence yields
// U+FFFD for its first byte, so any byte string can be walked.
char32_t NextCodePoint(std::string_view text, size_t& pos)
{
    const auto lead = static_cast<uint8_t>(text[pos]);
    size_t length = 1;
    char32_t cp = lead;
    if (lead >= 0xF0 && lead < 0xF8) {
        length = 4;
        cp = lead & 0x07;
    } else if (lead >= 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0x80) {
        // A stray continuation byte counts as one bad character.
        ++pos;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the text consumes only its lead byte.
    if (pos + length > text.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[pos + i]);
        // Only the lead byte is consumed, so the byte that broke the sequence is decoded next as a
        // character of its own.
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    pos += length;
    return cp;
}

} // namespace

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string text;
    Cp1252ToUtf8(bytes, text);
    return text;
}

void Cp1252ToUtf8(std::string_view bytes, std::string& text)
{
    if (IsAscii(bytes)) {
        text.assign(bytes);
        return;
    }
    text.clear();
    // Non-ASCII bytes become 2 or 3 UTF-8 bytes, so this reservation is only a lower bound.
    text.reserve(bytes.size());
    for (char c : bytes)
        AppendUtf8(text, ByteToCodePoint(static_cast<uint8_t>(c)));
}

std::string Utf8ToCp1252(std::string_view text)
{
    // A whole source goes through here: most of it is ASCII, taken as it is.
    if (IsAscii(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        // Characters with no byte and U+FFFD from malformed input both become '?'.
        const int b = CodePointToByte(NextCodePoint(text, pos));
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::string FirstCharOutsideCp1252(std::string_view text)
{
    if (IsAscii(text))
        return {};
    for (size_t pos = 0; pos < text.size();) {
        const size_t start = pos;
        const char32_t cp = NextCodePoint(text, pos);
        if (CodePointToByte(cp) >= 0)
            continue;
        char number[16];
        // %04X pads to four hex digits and widens beyond that, e.g. 0x1F600 prints as U+1F600.
        std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(cp));
        // A malformed byte shows as the replacement character: raw, it would
        // break the message's own text.
        const std::string shown = cp == 0xFFFD ? std::string("\xEF\xBF\xBD") : std::string(text.substr(start, pos - start));
        return "\"" + shown + "\" (" + number + ")";
    }
    return {};
}

size_t Utf8Length(std::string_view text)
{
    size_t count = 0;
    // The decoder always advances by at least one byte, so each malformed byte counts as one
    // character.
    for (size_t pos = 0; pos < text.size(); ++count)
        NextCodePoint(text, pos);
    return count;
}

std::string Utf8Left(std::string_view text, size_t n)
{
    // No more bytes than characters wanted: nothing to cut, and renaming asks this often.
    if (text.size() <= n)
        return std::string(text);
    size_t pos = 0;
    // Stops after n characters, so the cut falls between sequences: "é" (2 bytes) with n = 1 keeps
    // both bytes.
    for (size_t count = 0; count < n && pos < text.size(); ++count)
        NextCodePoint(text, pos);
    return std::string(text.substr(0, pos));
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    for (size_t pos = 0; pos < text.size();) {
        const char32_t cp = NextCodePoint(text, pos);
        // Only a four-byte lead decodes this high, and such a value has no UTF-16 form.
        if (cp > 0x10FFFF) {
            out += u'\uFFFD';
        } else if (cp < 0x10000) {
            out += static_cast<char16_t>(cp);
        } else {
            // Above U+FFFF a surrogate pair is used: U+1F600 minus 0x10000 is 0xF600, giving
            // 0xD800+0x3D = 0xD83D, then 0xDC00+0x200 = 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    return out;
}

// Stricter than NextCodePoint on lead bytes: it rejects 0xC0, 0xC1 and 0xF5..0xFF instead of
// decoding them. Beyond that it checks only that the full count of continuation bytes is present
// and has the 10xxxxxx form.
bool IsValidUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 1;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        else if (lead >= 0x80)
            return false;
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}
