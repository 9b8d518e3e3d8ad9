// The single-instruction writers.

#include "codegen/CallVectors.h"
#include "codegen/GEN.h"
#include "codegen/GENInternal.h"
#include "codegen/RoutineExits.h"
#include "model/DFehler.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/Requirements.h"
#include "model/Settings.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

constexpr const char* SublwScratch = "SYS_TMP1";
constexpr int32_t SublwSubstituteWords = 5;

struct TFileOpRow {
    const char* Mnemonic;
    bool HasDest;     // ",F" / ",W" follows the register
    bool HasIndex;    // the register takes a byte index
    bool Skip;        // skips the next instruction
    bool WritesFile;  // without a destination: the register is written
    const char* CommentF; // comment for ",F" (or the only one)
    const char* CommentW;
};

// Indexed by TFileOp.
constexpr std::array<TFileOpRow, 26> FileOps = {{
    {"CLRF", false, true, false, true, "; 0 -> f", ""},
    {"INCF", true, true, false, false, "; f + 1 -> f", "; f + 1 -> w"},
    {"DECF", true, true, false, false, "; f - 1 -> f", "; f - 1 -> w"},
    {"COMF", true, true, false, false, "; .NOT. f -> f", "; .NOT. f -> w"},
    {"INCFSZ", true, true, true, false, "; f + 1 -> f", "; f + 1 -> w"},
    {"DECFSZ", true, true, true, false, "; f - 1 -> f", "; f - 1 -> w"},
    {"SWAPF", true, false, false, false, "", ""},
    {"RLF", true, true, false, false, "", ""},
    {"RRF", true, true, false, false, "", ""},
    {"RLCF", true, true, false, false, "", ""},
    {"RRCF", true, true, false, false, "", ""},
    {"MOVF", true, true, false, false, "", ""},
    {"MOVWF", false, true, false, true, "", ""},
    {"SUBWF", true, true, false, false, "; f - W -> f", "; f - W -> W"},
    {"SUBWFB", true, true, false, false, "; f - W - /C -> f", "; f - W - /C -> W"},
    {"ADDWF", true, true, false, false, "; W + f -> f", "; W + f -> W"},
    {"ADDWFC", true, true, false, false, "; W + f + c -> f", "; W + f + c -> W"},
    {"IORWF", true, false, false, false, "", ""},
    {"XORWF", true, false, false, false, "", ""},
    {"MULWF", false, true, false, false, "; W * f -> PRODH:PRODL", ""},
    {"CPFSEQ", false, true, true, false, "", ""},
    {"CPFSGT", false, true, true, false, "", ""},
    {"CPFSLT", false, true, true, false, "", ""},
    {"TSTFSZ", false, true, true, false, "", ""},
    {"DCFSNZ", true, true, true, false, "", ""},
    {"INFSNZ", true, true, true, false, "", ""},
}};

enum class TBitOp { Btfss, Btfsc, Bsf, Bcf };

struct TBitOpRow {
    const char* Mnemonic;
    TBitOp Opposite;
    bool Skip;
};

// Indexed by TBitOp.
constexpr std::array<TBitOpRow, 4> BitOps = {{
    {"BTFSS", TBitOp::Btfsc, true},
    {"BTFSC", TBitOp::Btfss, true},
    {"BSF", TBitOp::Bcf, false},
    {"BCF", TBitOp::Bsf, false},
}};

void WriteBitOp(TBitOp op, const std::string& bitop, uint8_t swap)
{
    const TBitOpRow& row = BitOps[static_cast<size_t>(swap ? BitOps[static_cast<size_t>(op)].Opposite : op)];
    if (row.Skip)
        NoteSkipStart();
    GenBankSelect(bitop);
    EmitInstruction(std::string(row.Mnemonic) + " " + bitop + AccessSuffixText, "", 1, row.Skip);
}

void WritePlain(const char* mnemonic, const std::string& comment = "", int32_t words = 1)
{
    EmitInstruction(mnemonic, comment, words);
}

void WriteWithOperand(const char* mnemonic, const std::string& operand, const std::string& comment = "",
                      int32_t words = 1)
{
    EmitInstruction(std::string(mnemonic) + " " + operand, comment, words);
}

// Writes a jump or return; unless a skip guards it, code cannot run on past it.
void WriteLeaving(const std::function<void()>& write)
{
    const bool guarded = SkipGuardActive();
    write();
    if (!guarded)
        NotePathEnd();
}

// PIC18 branch distance in words, from the instruction after this one.
int32_t BranchDistance(int32_t target) { return (target - (ProgramCounter + 2)) / 2; }

bool InBranchReach(int32_t distance) { return distance >= -1024 && distance <= 1023; }

// A baseline CALL holds 8 address bits: it reaches only the first half of a page.
constexpr int32_t BaselineCallReach = 256;

int32_t BaselinePageWords() { return WordsPerPage() > 0 ? WordsPerPage() : 2 * BaselineCallReach; }

struct TCallCheck {
    std::string ObjName;
    std::string What; // "CALL <label>" or "TABLE <label>"
    int Message = CallOutOfReachMessage;
};
std::vector<TCallCheck> CallsOutOfReach;

void CheckBaselineCallReach(const std::string& label, int32_t target)
{
    if (Core12Bit && BeyondBaselineCallReach(target))
        CallsOutOfReach.push_back({CurrentObjName, "CALL " + label});
}

} // namespace

bool BeyondBaselineCallReach(int32_t target) { return target % BaselinePageWords() >= BaselineCallReach; }

void CheckBaselineJumpReach(const std::string& what, int32_t first, int32_t last)
{
    if (Core12Bit && first % BaselinePageWords() + (last - first) >= BaselineCallReach)
        CallsOutOfReach.push_back({CurrentObjName, what, TableOutOfReachMessage});
}

void ClearCallChecks() { CallsOutOfReach.clear(); }

void ReportCallChecks()
{
    for (const TCallCheck& call : CallsOutOfReach)
        ShowError(call.Message, mkError, call.ObjName, call.What);
    CallsOutOfReach.clear();
}

void GenFileInstr(TFileOp op, const std::string& name, uint8_t k, uint8_t dest)
{
    const TFileOpRow& row = FileOps[static_cast<size_t>(op)];
    const std::string reg = row.HasIndex ? RegisterText(name, k) : name;
    if (row.Skip)
        NoteSkipStart();
    GenBankSelect(reg);
    std::string text = std::string(row.Mnemonic) + " " + reg;
    if (row.HasDest)
        text += dest ? ",F" : ",W";
    EmitInstruction(text + AccessSuffixText, row.HasDest && !dest ? row.CommentW : row.CommentF, 1, row.Skip);
    // On the baseline core FSR holds the bank bits: writing it changes the bank.
    if (Core12Bit && name == "FSR" && (row.HasDest ? dest != 0 : row.WritesFile))
        GenForgetBank();
}

void GenBtfss(const std::string& bitop, uint8_t swap) { WriteBitOp(TBitOp::Btfss, bitop, swap); }
void GenBtfsc(const std::string& bitop, uint8_t swap) { WriteBitOp(TBitOp::Btfsc, bitop, swap); }
void GenBsf(const std::string& bitop, uint8_t swap) { WriteBitOp(TBitOp::Bsf, bitop, swap); }
void GenBcf(const std::string& bitop, uint8_t swap) { WriteBitOp(TBitOp::Bcf, bitop, swap); }

void GenClrf(const std::string& name, uint8_t k) { GenFileInstr(TFileOp::Clrf, name, k, 1); }
void GenIncf(const std::string& name, uint8_t k, uint8_t dest) { GenFileInstr(TFileOp::Incf, name, k, dest); }
void GenDecf(const std::string& name, uint8_t k, uint8_t dest) { GenFileInstr(TFileOp::Decf, name, k, dest); }
void GenComf(const std::string& name, uint8_t k, uint8_t dest) { GenFileInstr(TFileOp::Comf, name, k, dest); }
void GenIncfsz(const std::string& name, uint8_t k, uint8_t dest) { GenFileInstr(TFileOp::Incfsz, name, k, dest); }
void GenDecfsz(const std::string& name, uint8_t k, uint8_t dest) { GenFileInstr(TFileOp::Decfsz, name, k, dest); }
void GenSwapf(const std::string& name, uint8_t dest) { GenFileInstr(TFileOp::Swapf, name, 0, dest); }
void GenRlf(const std::string& name, uint8_t k, uint8_t dest)
{
    GenFileInstr(Core16Bit ? TFileOp::Rlcf : TFileOp::Rlf, name, k, dest);
}
void GenRrf(const std::string& name, uint8_t k, uint8_t dest)
{
    GenFileInstr(Core16Bit ? TFileOp::Rrcf : TFileOp::Rrf, name, k, dest);
}
void GenRlcf(const std::string& name, uint8_t k, uint8_t dest) { GenFileInstr(TFileOp::Rlcf, name, k, dest); }
void GenRrcf(const std::string& name, uint8_t k, uint8_t dest) { GenFileInstr(TFileOp::Rrcf, name, k, dest); }
void GenMovf(const std::string& name, uint8_t k, uint8_t dest) { GenFileInstr(TFileOp::Movf, name, k, dest); }
void GenMovfW(const std::string& name, uint8_t k) { GenMovf(name, k, 0); }
void GenMovwf(const std::string& name, uint8_t k) { GenFileInstr(TFileOp::Movwf, name, k, 1); }
void GenSubwf(const std::string& name, uint8_t k, uint8_t dest) { GenFileInstr(TFileOp::Subwf, name, k, dest); }
void GenSubwfb(const std::string& name, uint8_t k, uint8_t dest) { GenFileInstr(TFileOp::Subwfb, name, k, dest); }
void GenAddwf(const std::string& name, uint8_t k, uint8_t dest) { GenFileInstr(TFileOp::Addwf, name, k, dest); }
void GenAddwfc(const std::string& name, uint8_t k, uint8_t dest) { GenFileInstr(TFileOp::Addwfc, name, k, dest); }
void GenIorwf(const std::string& name, uint8_t dest) { GenFileInstr(TFileOp::Iorwf, name, 0, dest); }
void GenXorwf(const std::string& name, uint8_t dest) { GenFileInstr(TFileOp::Xorwf, name, 0, dest); }
void GenMulwf(const std::string& name, uint8_t k) { GenFileInstr(TFileOp::Mulwf, name, k, 1); }
void GenCpfseq(const std::string& name, uint8_t k) { GenFileInstr(TFileOp::Cpfseq, name, k, 1); }
void GenCpfsgt(const std::string& name, uint8_t k) { GenFileInstr(TFileOp::Cpfsgt, name, k, 1); }
void GenCpfslt(const std::string& name, uint8_t k) { GenFileInstr(TFileOp::Cpfslt, name, k, 1); }
void GenTstfsz(const std::string& name, uint8_t k) { GenFileInstr(TFileOp::Tstfsz, name, k, 1); }
void GenDcfsnz(const std::string& name, uint8_t k, uint8_t dest) { GenFileInstr(TFileOp::Dcfsnz, name, k, dest); }
void GenInfsnz(const std::string& name, uint8_t k, uint8_t dest) { GenFileInstr(TFileOp::Infsnz, name, k, dest); }

void GenMovlw(uint32_t value, uint8_t k) { WriteWithOperand("MOVLW", LiteralByte(value, k)); }
void GenMovlwPlus1(uint32_t value, uint8_t k)
{
    WriteWithOperand("MOVLW", std::to_string((((value >> (8 * (k & 3))) & 0xFF) + 1) & 0xFF));
}
void GenMovlwText(const std::string& text) { WriteWithOperand("MOVLW", text); }
void GenIorlw(uint32_t value, uint8_t k) { WriteWithOperand("IORLW", LiteralByte(value, k)); }
void GenAndlw(uint32_t value, uint8_t k) { WriteWithOperand("ANDLW", LiteralByte(value, k)); }

void GenAddlw(uint32_t value, uint8_t k)
{
    if (!Core12Bit) {
        WriteWithOperand("ADDLW", LiteralByte(value, k), "; k + W -> W");
        return;
    }
    // The baseline core has no ADDLW.
    GenMovwf("SYS_WSAV", 0);
    GenMovlw(value, k);
    GenAddwf("SYS_WSAV", 0, 0);
}

void GenSublw(uint32_t value, uint8_t k)
{
    if (!Core12Bit) {
        WriteWithOperand("SUBLW", LiteralByte(value, k), "; k - W -> W");
        return;
    }
    // The baseline core has no SUBLW; its substitute needs a scratch byte.
    // A pass whose RAM has none asks for it and runs the build once more,
    // so no block has to remember to request it.
    if (!IsRegisterName(SublwScratch)) {
        EmitterTempBytes = std::max<uint16_t>(EmitterTempBytes, 1);
        LabelsMoved = 1;
        GenAddPC(SublwSubstituteWords);
        return;
    }
    GenMovwf("SYS_WSAV", 0);
    GenMovlw(value, k);
    GenMovwf(SublwScratch, 0);
    GenMovfW("SYS_WSAV", 0);
    GenSubwf(SublwScratch, 0, 0);
}

void GenRetlw(uint32_t value, uint8_t k, uint16_t index)
{
    GenSettlePage();
    NoteReturnPage();
    WriteLeaving([&] { WriteWithOperand("RETLW", LiteralByte(value, k), "; // INDEX " + std::to_string(index)); });
}

void GenReturn()
{
    GenSettlePage();
    NoteReturnPage();
    WriteLeaving([] { WritePlain("RETURN"); });
}

void GenReturnW(const std::string& resultCopy)
{
    if (Core12Bit)
        GenMovwf(resultCopy, 0);
    GenReturn();
}

void GenRetfie()
{
    WriteLeaving([] {
        if (Core16Bit)
            WritePlain("RETFIE FAST", "; FAST = restore STATUS,BSR,W-register, enable GIE/GIEH, PEIE/GIEL");
        else
            WritePlain("RETFIE", "; Return From Interrupt and enable GIE");
    });
}

void GenSleep() { WritePlain("SLEEP"); }
void GenOption() { WritePlain("OPTION"); }
void GenClrwdt() { WritePlain("CLRWDT"); }
void GenNop() { WritePlain("NOP"); }
// gpasm keeps three bits of the TRIS operand, so a port at 8 or 9 (PORTC of
// a 16F570, PORTD/PORTE of a 16F59) would become NOP or 0x001. In the 12-bit
// opcode map TRIS f is 0x000 | f, and 0x008-0x00F is free on these cores:
// such a TRIS is written as its word.
void GenTris(const std::string& port)
{
    constexpr int gpasmTrisOperands = 8;
    int address = 0;
    int bank = 0;
    if (Core12Bit && FindRegister(port, address, bank) && address >= gpasmTrisOperands) {
        char word[16];
        std::snprintf(word, sizeof word, "0x%03X", static_cast<unsigned>(address));
        WriteWithOperand("DW", word, "; TRIS " + port);
        return;
    }
    WriteWithOperand("TRIS", port);
}
void GenMovff(const std::string& sourceAndDestination) { WriteWithOperand("MOVFF", sourceAndDestination, "", 2); }
void GenLfsr(int32_t n, int32_t address)
{
    WriteWithOperand("LFSR", std::to_string(n) + "," + std::to_string(address), "", 2);
}
void GenMovwi(const std::string& text) { WriteWithOperand("MOVWI", text); }
void GenMoviw(const std::string& text) { WriteWithOperand("MOVIW", text); }
void GenMovlp(int32_t n) { WriteWithOperand("MOVLP", std::to_string(n)); }
void GenMovlb(int32_t n) { WriteWithOperand("MOVLB", std::to_string(n), "; bank " + std::to_string(n)); }

void GenBankisel(const std::string& text)
{
    if (PicDevice.RamBanks > 2)
        WriteWithOperand("BANKISEL", text);
}

void GenGoto(const std::string& label)
{
    const bool relative = label.starts_with("$");
    const int32_t target = relative ? ProgramCounter : GenFindLabel(label);
    if (!relative)
        NoteJumpTo(label);
    if (Core16Bit) {
        // PIC18 jumps reach all memory without page bits. A relative target is
        // always near: a two-word GOTO would count its own second word.
        const bool branch = relative || (EnvSettings.Optimize && InBranchReach(BranchDistance(target)));
        WriteLeaving([&] { WriteWithOperand(branch ? "BRA" : "GOTO", label, "", branch ? 1 : 2); });
        return;
    }
    // "$" jumps take their upper address bits from the page bits as well.
    GenPageSelect(target);
    const bool guarded = SkipGuardActive();
    const int32_t own = ProgramCounter;
    if (!relative)
        NoteJumpPage(label);
    WriteLeaving([&] { WriteWithOperand("GOTO", label); });
    // Skipped, the jump leaves the page bits at the target's page.
    if (!guarded)
        GenUpdatePage(own);
}

void GenGotoIndexed(const std::string& label, int32_t n) { GenGoto(label + "_" + std::to_string(n)); }

void GenCall(const std::string& label)
{
    const int32_t target = GenFindLabel(label);
    NoteCallTo(label);
    if (Core16Bit) {
        // PIC18 calls need no page bits, so W survives up to the call.
        GenEmptyLine();
        const bool near = InBranchReach(BranchDistance(target));
        WriteWithOperand(near ? "RCALL" : "CALL", label, "", near ? 1 : 2);
        GenEmptyLine();
        GenForgetBank();
        return;
    }
    const std::string vector = CallVectorFor(label, target);
    const std::string called = vector.empty() ? label : vector;
    const int32_t entry = vector.empty() ? target : GenFindLabel(vector);
    CheckBaselineCallReach(label, entry);
    GenPageSelect(entry);
    const bool guarded = SkipGuardActive();
    GenEmptyLine();
    WriteWithOperand("CALL", called, vector.empty() ? "" : "; " + label);
    GenEmptyLine();
    GenForgetBank();
    NoteCalledLabel(called);
    // The page bits are what the called code left: the routine's page as a
    // start, then the page its returns were found to have. A skipped call
    // left the page selected for it.
    const int32_t returned = ReturnPageOf(called, GenPageOf(target));
    if (returned == -1 || (guarded && returned != GenPageOf(entry)))
        GenForgetPage();
    else if (PageSwitching)
        GenUpdatePage(returned * WordsPerPage());
    GenSelectCurrentPageLater();
}

void GenCallForW(const std::string& label, const std::string& resultCopy, int32_t bankOnReturn)
{
    GenCall(label);
    GenSetBank(bankOnReturn);
    if (Core12Bit)
        GenMovfW(resultCopy, 0);
}
