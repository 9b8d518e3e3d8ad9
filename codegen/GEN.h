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

// Code address reached in this pass, the tracked ROM page (-1 undetermined),
// and the mark that another pass is needed.
extern int32_t ProgramCounter;
extern int32_t CurPage;
extern uint8_t LabelsMoved;
// Sets CurPage (and the page bits) from a code address; writes nothing.
void GenUpdatePage(int32_t address);
