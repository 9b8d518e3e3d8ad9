#pragma once
// The instruction emitter: the one writer of the generated assembler source.
//
// It keeps the text of the current pass in memory (AsmFile, lines ending in
// CR LF), follows the program counter through every instruction, records
// labels across passes and tracks the RAM bank and ROM page the generated
// program has selected, writing selection instructions only where they change
// something. Operands: a register is a name and a byte index k (k > 0 writes
// name + "_" + k); a literal is a 32-bit value and a byte index 0..3 (that
// byte, in decimal); a bit operand is one text "register,bit"; a destination
// is 1 for ",F" and 0 for ",W".

#include <cstdint>
#include <string>
#include <vector>

// ---- Text, program counter and labels ----

struct TLabelRec {
    std::string Name; // at most 64 characters
    uint32_t Address = 0;
    int32_t Pass = 0; // the pass that recorded it last
};

// One rename of the include translator: a symbol and what it becomes.
struct TIncRename {
    std::string OldName;
    std::string NewName;
};

extern std::string AsmFile;     // text of the current pass
extern std::string AsmFileName; // where the finished text is to be stored
extern std::string AsmIndent;   // written before every mnemonic and trailing comment
// Code address reached: words on the 12- and 14-bit cores, bytes on PIC18.
extern int32_t ProgramCounter;
extern std::vector<TLabelRec> LabelList; // in order of first recording
// A label moved, a label was not found, or a code part changed its ROM page.
extern uint8_t LabelsMoved;
// In this pass a code part changed its ROM page, or a table or a call vector
// took a new place: what moves when the placement does not settle.
extern bool PlacementMoved;
extern int32_t PassCount; // 1 for the first pass
// Passes run without complaint; the pass after them is the last.
constexpr int32_t QuietPasses = 10;
extern std::vector<TIncRename> IncRenameList;

// Starts the text of a pass (the previous pass's text is dropped).
bool GenOpenAsmFile();
// Ends the text of a pass; a pass that settled every label reports the CALLs
// a baseline core cannot reach.
void GenCloseAsmFile();

void GenEmptyLine();
// Writes the text as one line, unchanged.
void GenLine(const std::string& text);
// "; " + text; an empty text writes the separator line.
void GenComment(const std::string& text);
void GenLabel(const std::string& name);
// GenLabel of prefix + "_" + n + suffix.
void GenLabelIndexed(const std::string& prefix, int32_t n, const std::string& suffix);
void GenRecordLabel(const std::string& name);
// The label's address; unknown labels mark another pass and give ProgramCounter.
int32_t GenFindLabel(const std::string& name);
// Advances ProgramCounter by n instruction words written outside the emitter.
void GenAddPC(int32_t n);
void GenErrorlevel(int32_t n);
void GenClearLabels();
void GenClearRenames();

// ---- Bank and page selection ----

// Tracked RAM bank: a bank bit (1, 2, 4, 8) on the 12- and 14-bit cores, the
// MOVLB number on the enhanced core and PIC18; -1 undetermined.
extern int32_t CurBank;
extern int32_t CurRP0; // tracked bank bits: 0, 1 or -1
extern int32_t CurRP1;
// The register of the last bank selection lies in the PIC18 access bank;
// AccessSuffixText is then ",A", otherwise empty.
extern uint8_t AccessSuffix;
extern std::string AccessSuffixText;
extern int32_t CurPage; // tracked ROM page, -1 undetermined
extern int32_t CurPA0;  // tracked page bits: 0, 1 or -1
extern int32_t CurPA1;

// The whole tracked bank state: the bank and, on the 12- and 14-bit cores,
// the select bits the next selection compares with.
struct TBankState {
    int32_t Bank = -1;
    int32_t RP0 = -1;
    int32_t RP1 = -1;
    bool operator==(const TBankState&) const = default;
};

// Selects the bank of the register named by the operand (up to its first ",").
void GenBankSelect(const std::string& operand);
// Sets the tracked bank without writing code.
void GenSetBank(int32_t bank);
// Forgets the tracked bank: code arrives from elsewhere.
void GenForgetBank();
// The tracked state, to put back where a second path starts that begins
// with the bank the first path found.
TBankState GenSaveBank();
void GenRestoreBank(const TBankState& state);
// Bank value of the RAM-map entry whose whole name text equals name; -1 none.
int32_t GenBankOfVariable(const std::string& name);
// Program words (bytes on PIC18) the code may fill.
int64_t CodeWordLimit();
// The ROM page a code address lies on.
int32_t GenPageOf(int32_t address);
// Selects the ROM page of a code address.
void GenPageSelect(int32_t target);
// Sets CurPage (and the page bits) from a code address; writes nothing.
void GenUpdatePage(int32_t address);
// Forgets the tracked ROM page: a called routine left its own page selected.
void GenForgetPage();
// Starts code on ROM page n when the text has not reached it yet.
void GenPageStart(uint32_t page);

// ---- Single instructions ----

// File-register instructions; the table in GENInstr.cpp gives their text.
enum class TFileOp {
    Clrf, Incf, Decf, Comf, Incfsz, Decfsz, Swapf, Rlf, Rrf, Rlcf, Rrcf, Movf, Movwf,
    Subwf, Subwfb, Addwf, Addwfc, Iorwf, Xorwf, Mulwf,
    Cpfseq, Cpfsgt, Cpfslt, Tstfsz, Dcfsnz, Infsnz,
};
void GenFileInstr(TFileOp op, const std::string& name, uint8_t k, uint8_t dest);

void GenBtfss(const std::string& bitop, uint8_t swap = 0);
void GenBtfsc(const std::string& bitop, uint8_t swap = 0);
void GenBsf(const std::string& bitop, uint8_t swap = 0);
void GenBcf(const std::string& bitop, uint8_t swap = 0);
void GenClrf(const std::string& name, uint8_t k);
void GenIncf(const std::string& name, uint8_t k, uint8_t dest);
void GenDecf(const std::string& name, uint8_t k, uint8_t dest);
void GenComf(const std::string& name, uint8_t k, uint8_t dest);
void GenIncfsz(const std::string& name, uint8_t k, uint8_t dest);
void GenDecfsz(const std::string& name, uint8_t k, uint8_t dest);
void GenSwapf(const std::string& name, uint8_t dest);
void GenRlf(const std::string& name, uint8_t k, uint8_t dest); // RLCF on PIC18
void GenRrf(const std::string& name, uint8_t k, uint8_t dest); // RRCF on PIC18
void GenRlcf(const std::string& name, uint8_t k, uint8_t dest);
void GenRrcf(const std::string& name, uint8_t k, uint8_t dest);
void GenMovf(const std::string& name, uint8_t k, uint8_t dest);
void GenMovfW(const std::string& name, uint8_t k);
void GenMovwf(const std::string& name, uint8_t k);
void GenSubwf(const std::string& name, uint8_t k, uint8_t dest);
void GenSubwfb(const std::string& name, uint8_t k, uint8_t dest);
void GenAddwf(const std::string& name, uint8_t k, uint8_t dest);
void GenAddwfc(const std::string& name, uint8_t k, uint8_t dest);
void GenIorwf(const std::string& name, uint8_t dest);
void GenXorwf(const std::string& name, uint8_t dest);
void GenMulwf(const std::string& name, uint8_t k);
// PIC18 compare-and-skip and test-and-skip instructions.
void GenCpfseq(const std::string& name, uint8_t k);
void GenCpfsgt(const std::string& name, uint8_t k);
void GenCpfslt(const std::string& name, uint8_t k);
void GenTstfsz(const std::string& name, uint8_t k);
void GenDcfsnz(const std::string& name, uint8_t k, uint8_t dest);
void GenInfsnz(const std::string& name, uint8_t k, uint8_t dest);

void GenMovlw(uint32_t value, uint8_t k);
// MOVLW of (byte k + 1) and 255.
void GenMovlwPlus1(uint32_t value, uint8_t k);
void GenMovlwText(const std::string& text);
void GenIorlw(uint32_t value, uint8_t k);
void GenAndlw(uint32_t value, uint8_t k);
void GenAddlw(uint32_t value, uint8_t k); // a three-line sequence on the baseline core
void GenSublw(uint32_t value, uint8_t k); // a five-line sequence on the baseline core
void GenRetlw(uint32_t value, uint8_t k, uint16_t index);
void GenReturn();
// Returns with a byte in W. The baseline RETURN is RETLW 0, so there the
// byte is kept in resultCopy first, for the caller's GenCallForW.
void GenReturnW(const std::string& resultCopy);
void GenRetfie();
void GenSleep();
void GenOption();
void GenClrwdt();
void GenNop();
void GenTris(const std::string& port);
void GenMovff(const std::string& sourceAndDestination);
void GenLfsr(int32_t n, int32_t address);
void GenMovwi(const std::string& text);
void GenMoviw(const std::string& text);
void GenMovlp(int32_t n);
void GenMovlb(int32_t n);
// Only on devices with more than two RAM banks.
void GenBankisel(const std::string& text);
// Jumps to a label, or to a "$"-relative target such as "$+1".
void GenGoto(const std::string& label);
void GenGotoIndexed(const std::string& label, int32_t n);
// Calls a label; the called code may leave any bank selected.
void GenCall(const std::string& label);
// Calls a routine that hands a byte back in W and leaves it in resultCopy
// too: on the baseline W is reloaded from the copy after the call.
// bankOnReturn is the bank the routine returns with (-1 when unknown).
void GenCallForW(const std::string& label, const std::string& resultCopy, int32_t bankOnReturn = -1);
// A computed jump into words first..last (a table): on the baseline core
// writing PCL clears address bit 8, so all must lie in the first half of a
// page; reported (message 655) once the labels have settled.
void CheckBaselineJumpReach(const std::string& what, int32_t first, int32_t last);

// ---- Compound sequences ----

// Edge detection: GenEdgeCheck, the element's action, GenEdgeExit.
void GenEdgeCheck(const std::string& name, const std::string& input, const std::string& flag, uint8_t inverted,
                  const std::string& jumpSuffix);
void GenEdgeExit(const std::string& name, const std::string& input, const std::string& flag, uint8_t inverted);
// Copies bit 0..15 of a variable to a bit output.
void GenCopyBit(const std::string& name, uint8_t bit, const std::string& destination, uint8_t inverted);
// Points the indirect register at an address expression.
void GenSetupIndirect(const std::string& address);
// Stores W through the pointer and advances it.
void GenIndirectAccess();
// The program address of a label into SYS_TMP<first> (low byte), the next
// byte (high) and on PIC18 the one after (upper, so a table above 64 KB is
// reached).
void GenLoadRomAddress(const std::string& label, int first);
// Jumps to the program address in the registers low, high and on PIC18
// upper, a table's RETLW: on the 12-bit core address bits 9 and 10 land in
// the page bits and the jump clears bit 8, so the tables lie in first halves
// of pages. The routine returns from the table, with the table's page.
void GenJumpIntoTable(const std::string& low, const std::string& high, const std::string& upper);
// W := the byte at the pointer; the pointer advances.
void GenIndirectRead();
// result := a + b over n + 1 bytes (n 0..3); for n < 3 the carry goes to byte n + 1.
// Operands are numbers (constants) or variable names.
void GenAdd(const std::string& a, const std::string& b, const std::string& result, uint8_t n);
// result := a - b over n + 1 bytes.
void GenSub(const std::string& a, const std::string& b, const std::string& result, uint8_t n);
// Calls of the library routines SYSMULn / SYSDIVn; width code 0..3 = 8..32 bits.
void GenMul(const std::string& a, const std::string& b, const std::string& result, uint8_t width);
void GenDiv(const std::string& a, const std::string& b, const std::string& result, uint8_t width);
// A busy wait from the project's oscillator frequency.
void GenDelay(uint8_t microseconds);
// Instruction cycles GenDelay waits for the microseconds at the project's
// clock: up to 2 it writes no call.
int64_t DelayCycles(uint8_t microseconds);
// A busy wait of at least the given instruction cycles (up to 770), with as
// few words as the delay routines allow; nothing for 0 or less.
void GenDelayAtLeast(int64_t cycles);

// Messages of the emitter beyond the shared ones.
constexpr int CallOutOfReachMessage = 103;
// A table with no room in the first 256 words of any page.
constexpr int TableOutOfReachMessage = 655;
constexpr int SkipBankConflictMessage = 104;
