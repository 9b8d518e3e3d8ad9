// RAM bank selection and the guard that keeps selections out of skips.

#include "codegen/GEN.h"
#include "codegen/GENInternal.h"
#include "model/DFehler.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"

#include <bit>
#include <limits>
#include <unordered_map>

int32_t CurBank = -1;
int32_t CurRP0 = -1;
int32_t CurRP1 = -1;
uint8_t AccessSuffix = 0;
std::string AccessSuffixText;

namespace {

constexpr int UnknownVariableMessage = 76;
constexpr size_t RegisterNameLimit = 64;
// Bank requirement of a register that any bank reaches (or that is not known).
constexpr int32_t AnyBank = std::numeric_limits<int32_t>::min();
constexpr int32_t NoBank = AnyBank + 1; // two requirements no bank meets together

bool NumberedBanks() { return Core14BitEnh || Core16Bit; }

int32_t CommonBank() { return Core16Bit ? Pic18AccessBank : EnhancedCommonBank; }

// The bank requirement of a RAM-map bank value: a mask of banks on the 12-
// and 14-bit cores, a bank number otherwise.
int32_t Requirement(int32_t value)
{
    if (NumberedBanks())
        return value == CommonBank() || value < 0 ? AnyBank : value;
    return value <= 0 ? AnyBank : value;
}

int32_t Combine(int32_t a, int32_t b)
{
    if (a == AnyBank)
        return b;
    if (b == AnyBank)
        return a;
    if (NumberedBanks())
        return a == b ? a : NoBank;
    return (a & b) != 0 ? (a & b) : NoBank;
}

TBankState CurrentBankState() { return {CurBank, CurRP0, CurRP1}; }

void RestoreBankState(const TBankState& s)
{
    CurBank = s.Bank;
    CurRP0 = s.RP0;
    CurRP1 = s.RP1;
}

struct TSkipGuard {
    bool Active = false;
    size_t SelectionStart = 0; // text offset before the first skip's bank selection
    int32_t SelectionCounter = 0;
    TBankState Before;          // tracked bank before that selection
    size_t SkipStart = 0;       // text offset of the first skip's own line
    int32_t SkipCounter = 0;
    int32_t Required = AnyBank; // bank every register of the chain needs
};

TSkipGuard Guard;
TSkipGuard Pending;                 // recorded before a skip's selection
int32_t LastRequirement = AnyBank; // of the register selected last

void WriteBankLine(const std::string& text, int bank)
{
    EmitInstruction(text, "; Bank " + std::to_string(bank), 1);
}

// Bank bit 0, 1 or 2: FSR bits 5-7 on the 12-bit core (eight banks use all
// three), RP0 and RP1 on the 14-bit core.
std::string BankBitText(bool set, int bit)
{
    static const char* const baseline[] = {"FSR,5", "FSR,6", "FSR,7"};
    static const char* const midRange[] = {"STATUS,RP0", "STATUS,RP1"};
    return std::string(set ? "BSF " : "BCF ") + (Core12Bit ? baseline[bit] : midRange[bit]);
}

// A register that every bank reaches needs no selection. Without
// optimisation the mid-range core still selects bank 0 for it; the baseline
// core never does, as its bank bits are part of FSR: selecting would move the
// pointer of an indirect access (INDF through FSR, as the RAM clearing does).
// Every bank is every bank the device has: a 12-bit core may have eight.
bool NeedsNoSelection(int32_t mask)
{
    const int32_t everyBank = static_cast<int32_t>((1u << PicDevice.RamBanks) - 1);
    return (EnvSettings.Optimize || Core12Bit) && ((mask & everyBank) == everyBank || mask == 0);
}

void SelectTwoBanks(int32_t mask)
{
    if (NeedsNoSelection(mask))
        return;
    int bank = -1;
    if (CurBank != -1) {
        if ((CurBank & mask) != 0)
            return;
        bank = (mask & 1) ? 0 : 1;
    } else if (mask == 1) {
        bank = 0;
    } else if (mask == 2) {
        bank = 1;
    } else {
        return;
    }
    WriteBankLine(BankBitText(bank == 1, 0), bank);
    CurRP0 = bank;
    CurBank = 1 << bank;
}

// Four or eight banks: two or three bank bits, each written unless the
// tracked bank shows it already right (an undetermined bit is always written,
// so a bank 0 selection after the clearing of banks 4-7 also clears FSR,7).
void SelectBankBits(int32_t mask)
{
    if (NeedsNoSelection(mask))
        return;
    const int banks = PicDevice.RamBanks;
    int bank = 0;
    while (bank < banks && !(mask & (1 << bank)))
        ++bank;
    if (bank == banks)
        return;
    const int known = CurBank == -1 ? -1 : std::countr_zero(static_cast<uint32_t>(CurBank));
    const int current[] = {CurRP0, CurRP1, known < 0 ? -1 : known >> 2};
    const int bits = banks > 4 ? 3 : 2;
    for (int bit = 0; bit < bits; ++bit) {
        const int want = (bank >> bit) & 1;
        if (CurBank == -1 || current[bit] != want)
            WriteBankLine(BankBitText(want == 1, bit), bank);
    }
    CurRP0 = bank & 1;
    CurRP1 = (bank >> 1) & 1;
    CurBank = 1 << bank;
}

// Selects a bank meeting the requirement, after the register was found.
void SelectFor(int32_t required)
{
    if (!EnvSettings.Optimize)
        CurBank = -1;
    if (NumberedBanks()) {
        if (required == AnyBank)
            return;
        if (CurBank != required)
            GenMovlb(required);
        CurBank = required;
        return;
    }
    if (CurBank == -1) {
        CurRP0 = -1;
        CurRP1 = -1;
    }
    const int32_t mask = required == AnyBank ? 0 : required;
    if (PicDevice.RamBanks == 2)
        SelectTwoBanks(mask);
    else
        SelectBankBits(mask);
}

// The register after a skip: its bank is selected in front of the whole skip
// chain, together with the banks the skips themselves need.
void SelectInFrontOfSkips(int32_t required)
{
    const int32_t together = Combine(Guard.Required, required);
    if (together == NoBank) {
        ShowError(SkipBankConflictMessage, mkError, CurrentObjName);
        return;
    }
    const std::string chain = AsmFile.substr(Guard.SkipStart);
    const int32_t chainWords = ProgramCounter - Guard.SkipCounter;
    TSkipGuard guard = Guard;
    Guard.Active = false;
    AsmFile.resize(guard.SelectionStart);
    ProgramCounter = guard.SelectionCounter;
    RestoreBankState(guard.Before);
    SelectFor(together);
    guard.SkipStart = AsmFile.size();
    guard.SkipCounter = ProgramCounter;
    guard.Required = together;
    AsmFile += chain;
    ProgramCounter += chainWords;
    Guard = guard;
}

} // namespace

void NoteSkipStart()
{
    if (!Guard.Active)
        Pending = {false, AsmFile.size(), ProgramCounter, CurrentBankState(), 0, 0, AnyBank};
}

void NoteInstructionWritten(bool skip, size_t lineStart, int32_t counterBefore)
{
    if (!skip) {
        Guard.Active = false;
        return;
    }
    if (Guard.Active)
        return;
    Guard = Pending;
    Guard.Active = true;
    Guard.SkipStart = lineStart;
    Guard.SkipCounter = counterBefore;
    Guard.Required = LastRequirement;
}

bool SkipGuardActive() { return Guard.Active; }

void EndSkipGuard() { Guard.Active = false; }

void WriteBeforeSkips(const std::function<void()>& write)
{
    if (!Guard.Active) {
        write();
        return;
    }
    const std::string chain = AsmFile.substr(Guard.SelectionStart);
    const int32_t chainWords = ProgramCounter - Guard.SelectionCounter;
    const TBankState after = CurrentBankState();
    TSkipGuard guard = Guard;
    Guard.Active = false;
    AsmFile.resize(guard.SelectionStart);
    ProgramCounter = guard.SelectionCounter;
    write();
    const size_t added = AsmFile.size() - guard.SelectionStart;
    const int32_t addedWords = ProgramCounter - guard.SelectionCounter;
    guard.SelectionStart += added;
    guard.SkipStart += added;
    guard.SelectionCounter += addedWords;
    guard.SkipCounter += addedWords;
    AsmFile += chain;
    ProgramCounter += chainWords;
    RestoreBankState(after);
    Guard = guard;
}

namespace {

const TBankState UnknownBank;

// An undetermined bank leaves nothing of its bits to trust.
TBankState Normalised(const TBankState& s) { return s.Bank == -1 ? UnknownBank : s; }

TBankState Meet(const TBankState& a, const TBankState& b)
{
    return Normalised(a) == Normalised(b) ? Normalised(a) : UnknownBank;
}

bool PathOpen = true;
// Of every label: the meet of the banks all jumps to it had, over all passes
// of the build, so a jump back to a label is known in the next pass.
std::unordered_map<std::string, TBankState> JumpBanks;
// Of the labels written in this pass: the bank assumed there.
std::unordered_map<std::string, TBankState> AssumedBanks;

void RecordJump(const std::string& label, const TBankState& state)
{
    const auto assumed = AssumedBanks.find(label);
    if (assumed != AssumedBanks.end() && Meet(assumed->second, state) != assumed->second)
        LabelsMoved = 1; // a jump back with another bank: the label must assume less
    const auto [it, added] = JumpBanks.emplace(label, state);
    if (!added)
        it->second = Meet(it->second, state);
}

} // namespace

void NoteJumpTo(const std::string& label) { RecordJump(label, CurrentBankState()); }

void NoteCallTo(const std::string& label) { RecordJump(label, UnknownBank); }

void NotePathEnd() { PathOpen = false; }

void NoteInstructionStart() { PathOpen = true; }

void JoinPathsAt(const std::string& label)
{
    const auto jumps = JumpBanks.find(label);
    TBankState state = UnknownBank;
    if (PathOpen && jumps != JumpBanks.end())
        state = Meet(CurrentBankState(), jumps->second);
    else if (PathOpen)
        state = Normalised(CurrentBankState());
    else if (jumps != JumpBanks.end())
        state = jumps->second;
    RestoreBankState(state);
    AssumedBanks[label] = state;
    PathOpen = true;
}

void StartPassJoins()
{
    AssumedBanks.clear();
    PathOpen = true;
}

void ForgetJoins()
{
    JumpBanks.clear();
    StartPassJoins();
}

TBankState GenSaveBank() { return CurrentBankState(); }

void GenRestoreBank(const TBankState& state) { RestoreBankState(state); }

void GenForgetBank() { RestoreBankState(UnknownBank); }

void GenBankSelect(const std::string& operand)
{
    AccessSuffix = 0;
    AccessSuffixText.clear();
    LastRequirement = AnyBank;
    if (!BankSwitching || operand.starts_with("?"))
        return;
    const std::string name = operand.substr(0, std::min(operand.find(','), RegisterNameLimit));
    int address = 0;
    int value = -1;
    if (!FindRegister(name, address, value)) {
        ShowError(UnknownVariableMessage, mkError, CurrentObjName + name);
        return;
    }
    if (Core16Bit && value == Pic18AccessBank) {
        AccessSuffix = 1;
        AccessSuffixText = ",A";
    }
    LastRequirement = Requirement(value);
    if (Guard.Active) {
        SelectInFrontOfSkips(LastRequirement);
        return;
    }
    SelectFor(LastRequirement);
}

void GenSetBank(int32_t bank)
{
    CurBank = bank;
    if (NumberedBanks())
        return;
    switch (bank) {
    case 1: CurRP0 = 0; CurRP1 = 0; break;
    case 2: CurRP0 = 1; CurRP1 = 0; break;
    case 4: CurRP0 = 0; CurRP1 = 1; break;
    case 8: CurRP0 = 1; CurRP1 = 1; break;
    default: break;
    }
}

int32_t GenBankOfVariable(const std::string& name)
{
    const size_t last = std::min<size_t>(PicDevice.HighestRamAddress, RamMapSize - 1);
    for (size_t a = 0; a <= last; ++a)
        if (RamMap[a].Names == name)
            return RamMap[a].BankMask;
    return -1;
}
