#pragma once
// The include-file translator: copies a user's assembler source into the
// generated text while a code phase is written. It is a one-pass line
// rebuilder, not an assembler: it keeps each line's text but counts the words
// of every instruction and data directive so that ProgramCounter stays right,
// records the file's labels, sends CALL and GOTO through the page-selecting
// emitters, selects the bank before file-register instructions and renames
// the symbols of "#DEFINE" lines and of IncRenameList.

#include <cstddef>
#include <string>
#include <string_view>

// Put in front of every label the file defines and of every jump target
// label; empty for the include block.
extern std::string IncLabelPrefix;

// Input lines are cut to this many bytes, output lines to one less.
constexpr size_t IncludeLineLimit = 255;
constexpr size_t IncludeOutputLimit = 254;
// A larger file is refused: no PIC program has that much source.
constexpr size_t IncludeFileLimit = 4u << 20;

// Messages of the translator.
constexpr int BankselParameterMessage = 77;
constexpr int IncludeSyntaxMessage = 97;

// Adds the rename old -> new (both cut to 64 characters) unless old is there.
void IncAddSymbol(const std::string& oldName, const std::string& newName);

// Translates the file into AsmFile and advances ProgramCounter by its words.
// False when the file cannot be read (nothing written; the caller reports
// it). A file that is too large or holds binary bytes is reported here
// (message 97) and translates to nothing or up to the bad line.
bool TranslateIncludeFile(const std::string& fileName);

// The translation of a text already read (Windows-1252 bytes); fileName only
// names it in messages.
void TranslateIncludeText(std::string_view text, const std::string& fileName);
