#pragma once
// Shared between the source writer's files; not for other modules.

#include <string>

// A directive line: AsmIndent + text; it counts no code words.
void WriteDirective(const std::string& text);
// A separator, a comment and another separator.
void WriteSectionTitle(const std::string& title);
// "MOVLW B'<bits>'" and "MOVWF <reg>".
void WriteBitsTo(const std::string& bits, const std::string& reg);

// The prologue's steps, in the order of the generated file.
void WriteProcessorLines();
void WriteIdLocations();
void WriteConfiguration();
void WriteConstants();
void WriteVariables();
void WritePortTablesAndDefinitions();
void WriteProgramStart();
void WriteInterruptRoutine();
void WriteLibraries();
void WriteInitialisation();
void WriteMainStart();
