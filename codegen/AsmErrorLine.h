#pragma once
// One line of the assembler's error file, decoded to the place it points at.
// The assembler writes "Error[113]   <path> <line> : <text>": the message
// kind and number, blanks, the source path (which may hold blanks), the
// line number and the text after a colon.

#include <string>
#include <string_view>

struct TAsmErrorPlace {
    std::string FileName;
    int LineNumber = 1;
};

// The file and line of an error line. The path starts after the bracketed
// number and its blanks (column 14 when there is no bracket); the line
// number is the text between the last two blanks before the first colon
// that follows the path's third character, so a drive colon and blanks in
// the path do no harm. A line without that number gives line 1.
TAsmErrorPlace ParseAsmErrorLine(std::string_view line);
