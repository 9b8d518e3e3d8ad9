#pragma once
// Shared between the emitter's source files; not for other modules.

#include <cstdint>
#include <functional>
#include <string>

// Writes one instruction line (AsmIndent, text, AsmIndent, comment) and
// advances the program counter by its words. A skip instruction keeps the
// guard of the instruction after it open; any other instruction closes it.
void EmitInstruction(const std::string& text, const std::string& comment, int32_t words, bool skip = false);
// Advances the program counter by n words without touching the skip guard.
void AddWords(int32_t n);

// The register operand text: name, or name + "_" + k.
std::string RegisterText(const std::string& name, uint8_t k);
// Byte k of a literal, in decimal.
std::string LiteralByte(uint32_t value, uint8_t k);

// Code words per ROM page, 0 when the device has none recorded.
int32_t WordsPerPage();
// Whether a 12-bit CALL misses the target: it lies past the first 256 words of its page.
bool BeyondBaselineCallReach(int32_t target);
// The label where code starts on a new page, jumping over the page's tables.
std::string PageStartLabel(uint32_t page);
// The most words a jump to another page takes: its page bits and the GOTO.
int32_t GenPageJumpWords();
// Code in front of the page's start goes on at its label, behind the page's
// tables: jump tells whether code runs on here and so needs the jump there.
void GenJumpOverPageStart(uint32_t page, bool jump);
// The 12-bit core, after a call: the caller's page is selected again only
// where the page bits are read next (a label, a return, a jump of one word),
// and not at all when the next jump or call selects its own page first.
void GenSelectCurrentPageLater();
// Writes the page selection GenSelectCurrentPageLater put off, if any;
// GenForgetPage drops it, as every pass starts.
void GenSettlePage();
// Whether the label was recorded in this build (in this pass or an earlier one).
bool GenLabelRecorded(const std::string& name);

// The skip guard: while the last instruction written is a skip (or a chain of
// them), nothing may be written between it and the instruction it guards.
// Call before the bank selection of a skip instruction.
void NoteSkipStart();
// Called by EmitInstruction with the text offset and counter where the line starts.
void NoteInstructionWritten(bool skip, size_t lineStart, int32_t counterBefore);
bool SkipGuardActive();
void EndSkipGuard();
// Runs write with the text and counter placed before the guarded skip chain
// (before its bank selection), then puts the chain back after what write
// wrote; without an open guard write simply runs.
void WriteBeforeSkips(const std::function<void()>& write);
// Forgets the calls out of reach recorded in this pass.
void ClearCallChecks();
// Reports them (after a pass that settled every label).
void ReportCallChecks();

// Where paths join at a label the tracked bank is the one they all agree on,
// else undetermined. The emitter notes the bank of every jump to a label and
// whether code can run on into the next line.
void NoteJumpTo(const std::string& label);
// A CALL enters the label with a bank the emitter cannot know.
void NoteCallTo(const std::string& label);
// Code cannot run on into the next line (an unskipped GOTO or return);
// every instruction written opens it again.
void NotePathEnd();
// Whether code can run on into the next line.
bool CodeRunsOn();
void NoteInstructionStart();
// Sets the tracked bank at a label from the paths that reach it.
void JoinPathsAt(const std::string& label);
// Forgets the jumps of the last pass's text; ForgetJoins forgets all of the build.
void StartPassJoins();
void ForgetJoins();
