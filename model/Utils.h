#pragma once
// Small helpers shared by all subsystems: starting outside programs, file-name
// helpers, number and binary-string conversions that follow the user's decimal
// separator, field extraction and character codes in user texts.

#include "model/Platform.h"
#include "model/ProcessRunner.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Starts program with exactly these arguments through the current process
// runner; with wait the call blocks until it ends. Result: started.
bool RunProgram(const std::string& program, const std::vector<std::string>& args, bool wait,
    int* exitCode = nullptr);

// The path without the extension of its file name ("/p/a.pic.d/x.pic" gives
// "/p/a.pic.d/x"); a path without extension comes back unchanged.
std::string ExtractFileNameNoExt(const std::string& path);

// Blocks the calling thread for the given time; nothing else runs meanwhile.
void DelayMs(int milliseconds);

// The value of a binary text read from its last character backwards: every
// "1" adds its position's weight, any other character ("0", "%") nothing.
int32_t BinStrToInt(std::string_view text);
// The lowest 8, 16, 24 or 32 bits (size 1..4) as "0"/"1", most significant
// first; "0" for any other size.
std::string IntToBinStr(int64_t value, int size);

// Where a folder chooser starts for path: the path's folder when it exists,
// else the personal folder; with a trailing "/".
std::string FileDialogStartFolder(const std::string& path);

// Character counts (UTF-8 aware): the first count characters; count
// characters from position (1-based); the last count characters.
std::string LeftStr(std::string_view text, int count);
std::string MidStr(std::string_view text, int position, int count);
std::string RightStr(std::string_view text, int count);

// The digit-group character is "," when the decimal separator is ".", else ".".
std::string RemoveThousandsSep(std::string_view text, char decimalSeparator = GetDecimalSeparator());
std::string InsertThousandsSep(std::string_view digits, char decimalSeparator = GetDecimalSeparator());

// Replaces every tab by blanks up to the next multiple of tabWidth.
std::string ExpandTabs(std::string_view text, int tabWidth);

// ASCII letters in upper (lower) case; other bytes unchanged.
std::string UpperCase(std::string text);
std::string LowerCase(std::string text);

// False for an empty text, a text beginning with a letter, and a text with
// no number at its start. Otherwise true, and value holds the number read
// (decimal, or hexadecimal after "$" or "0x") up to the first character that
// does not belong to it: "12X" gives 12.
bool IsNumber(std::string_view text, int64_t& value);
// The whole text (blanks around it allowed) as a 32-bit integer, decimal or
// hexadecimal after "$" or "0x"; def when it is not one.
int StrToIntDef(std::string_view text, int def);
// The value as upper-case hexadecimal digits, at least digits of them.
std::string HexText(unsigned value, int digits);

// Copies a file (into the folder when destination is one), replacing an
// existing file. Result: 0 on success, else the system's error code.
int ShellCopyFile(const std::string& source, const std::string& destination);

// Rounds halves away from zero (2.5 gives 3, -2.5 gives -3); NaN gives 0 and
// values beyond the 64-bit range the nearest limit.
int64_t RoundHalfAway(double value);

// The index-th field (from 0) between separators; last is set when it is the
// final field, and when there are fewer fields (field then empty).
void ExtractField(std::string_view text, char separator, int index, std::string& field, bool& last);

// Turns character codes "#<decimal>#" and "#<decimal>," of LCD and UART texts
// into characters (codes 0..255 as Windows-1252). With literal each code
// stands as one placeholder: "#" for "#...#", the character after the comma
// for "#...,". A "#" without terminator drops the rest of the text.
// length: the number of characters of result.
void ExpandCharCodes(std::string_view text, int& length, bool literal, std::string& result);

// text as integer (minimum when not one), limited to minimum..maximum; a value
// outside shows messageBelow or messageAbove as error with the element name.
int ClampWithMessage(const std::string& elementName, std::string_view text, int minimum,
    int messageAbove, int messageBelow, int maximum);
