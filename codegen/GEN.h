#pragma once
// The instruction emitter: the one writer of the generated assembler source.

#include <cstdint>
#include <string>

void GenEmptyLine();
// "; " + text; an empty text writes the separator line.
void GenComment(const std::string& text);
void GenLabel(const std::string& name);
void GenGoto(const std::string& label);
// Starts code on ROM page n when the text has not reached it yet.
void GenPageStart(uint32_t page);
