#pragma once
// Files hold Windows-1252 bytes; the core holds UTF-8. These are the only
// conversions between the two.

#include <cstddef>
#include <string>
#include <string_view>

// Every byte maps to one code point; the five bytes Windows-1252 leaves
// undefined map to the C1 controls of the same value, so any byte string
// survives a round trip.
// Plain ASCII, as nearly every name in a plan: the same bytes in both encodings.
bool IsAscii(std::string_view text);
std::string Cp1252ToUtf8(std::string_view bytes);
// The same into a string of the caller's, whose buffer it reuses.
void Cp1252ToUtf8(std::string_view bytes, std::string& text);
// Characters that Windows-1252 cannot hold become '?': for generated text
// (sources, tables) whose user texts were checked where they were typed.
std::string Utf8ToCp1252(std::string_view text);
// For a message: the first character Windows-1252 cannot hold, quoted, with
// its code point ("≤" (U+2264)); empty when the text fits.
std::string FirstCharOutsideCp1252(std::string_view text);

// Number of characters (code points) in a UTF-8 text.
size_t Utf8Length(std::string_view text);
// The first n characters of a UTF-8 text.
std::string Utf8Left(std::string_view text, size_t n);
// UTF-16 code units, for the files of outside programs that hold wide text.
std::u16string Utf8ToUtf16(std::string_view text);

// The bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view text);
