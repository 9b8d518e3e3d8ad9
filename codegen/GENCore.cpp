// The emitter's text, program counter and label table.

#include "codegen/CallVectors.h"
#include "codegen/GEN.h"
#include "codegen/GENInternal.h"
#include "codegen/PageBreaks.h"
#include "codegen/PartPlacement.h"
#include "codegen/RomTables.h"
#include "codegen/RoutineExits.h"
#include "model/DFehler.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/Requirements.h"

#include <unordered_map>

std::string AsmFile;
std::string AsmFileName;
std::string AsmIndent = "\t";
int32_t ProgramCounter = 0;
std::vector<TLabelRec> LabelList;
uint8_t LabelsMoved = 0;
bool PlacementMoved = false;
int32_t PassCount = 0;
std::vector<TIncRename> IncRenameList;

namespace {

constexpr const char* LineEnd = "\r\n";
constexpr size_t LabelNameLimit = 64;
constexpr int LabelMessage = 78;

// Position in LabelList of the first label of each stored name.
std::unordered_map<std::string, size_t> LabelIndex;

// How far the labels recorded in this pass moved against the previous one,
// as the last of them tells, and from where.
struct TDrift {
    int32_t Pass = 0;
    int32_t Words = 0;
    uint32_t From = 0; // the last label's address in the previous pass
};
TDrift Drift;

TLabelRec* StoredLabel(const std::string& name)
{
    const auto it = LabelIndex.find(name);
    return it == LabelIndex.end() ? nullptr : &LabelList[it->second];
}

// The 12-bit core: a label not reached yet in this pass, a little ahead of
// the last one reached, is expected to have moved as far as that one did.
// The page selections of a jump across a page border then follow the code
// in the pass it moves, not one pass later; the pass that settles has moved
// nothing and reads the addresses as they are.
int32_t ExpectedAddress(const TLabelRec& label)
{
    const auto address = static_cast<int32_t>(label.Address);
    constexpr uint32_t Ahead = 256;
    if (!Core12Bit || label.Pass == PassCount || Drift.Pass != PassCount || label.Address < Drift.From ||
        label.Address - Drift.From >= Ahead)
        return address;
    return std::max(0, address + Drift.Words);
}

} // namespace

void AddWords(int32_t n) { ProgramCounter += Core16Bit ? 2 * n : n; }

void EmitInstruction(const std::string& text, const std::string& comment, int32_t words, bool skip)
{
    const size_t lineStart = AsmFile.size();
    const int32_t counterBefore = ProgramCounter;
    NoteInstructionStart();
    AsmFile += AsmIndent + text;
    if (!comment.empty())
        AsmFile += AsmIndent + comment;
    AsmFile += LineEnd;
    AddWords(words);
    NoteInstructionWritten(skip, lineStart, counterBefore);
}

std::string RegisterText(const std::string& name, uint8_t k)
{
    return k == 0 ? name : name + "_" + std::to_string(k);
}

std::string LiteralByte(uint32_t value, uint8_t k) { return std::to_string((value >> (8 * (k & 3))) & 0xFF); }

int32_t WordsPerPage() { return static_cast<int32_t>(PicDevice.WordsPerPage); }

int64_t CodeWordLimit()
{
    // The last word holds the calibration value where the device has one;
    // on the 12-bit core it is the reset vector, which runs before the jump
    // at address 0.
    const auto size = static_cast<int64_t>(PicDevice.ProgramSize);
    return Core12Bit || PicDevice.HasOscCal ? size - 1 : size;
}

bool GenLabelRecorded(const std::string& name) { return StoredLabel(name) != nullptr; }

bool GenOpenAsmFile()
{
    AsmFile.clear();
    EndSkipGuard();
    StartPassJoins();
    ClearCallChecks();
    PlacementMoved = false;
    StartRomTablePass();
    StartPageFills();
    StartRoutineExitPass();
    StartCallVectorPass();
    return true;
}

void GenCloseAsmFile()
{
    EndSkipGuard();
    SettleRoutineExits();
    SettleCallVectors();
    // Earlier passes still hold guessed addresses; only a settled pass tells.
    // Code beyond the memory is told so alone: nothing could reach its place.
    if ((!LabelsMoved || PassCount > QuietPasses) && ProgramCounter <= CodeWordLimit())
        ReportCallChecks();
}

void GenEmptyLine() { AsmFile += LineEnd; }

void GenLine(const std::string& text) { AsmFile += text + LineEnd; }

void GenComment(const std::string& text)
{
    GenLine(text.empty() ? ";" + std::string(78, '-') : "; " + text);
}

void GenLabel(const std::string& name)
{
    GenRecordLabel(name);
    GenEmptyLine();
    GenLine(name + ":");
    GenEmptyLine();
}

void GenLabelIndexed(const std::string& prefix, int32_t n, const std::string& suffix)
{
    GenLabel(prefix + "_" + std::to_string(n) + suffix);
}

void GenRecordLabel(const std::string& name)
{
    BreakPageBeforeLabel(name);
    GenSettlePage();
    // Code can arrive here from elsewhere: nothing may be moved in front of it.
    EndSkipGuard();
    // Jumps arrive with the label's page selected; code running on into it
    // from another page keeps the page bits it had, and a jump just before
    // the border left its own page as the tracked one.
    if (CurPage != -1 && CurPage != GenPageOf(ProgramCounter))
        GenForgetPage();
    NoteRoutineLabel(name, CodeRunsOn());
    JoinPathsAt(name);
    if (TLabelRec* label = StoredLabel(name)) {
        if (label->Pass != PassCount)
            Drift = {PassCount, ProgramCounter - static_cast<int32_t>(label->Address), label->Address};
        label->Pass = PassCount;
        if (label->Address != static_cast<uint32_t>(ProgramCounter)) {
            LabelsMoved = 1;
            if (PassCount > QuietPasses)
                ShowError(LabelMessage, mkError, CurrentObjName, "Label ->" + name + "<-");
        }
        label->Address = static_cast<uint32_t>(ProgramCounter);
        return;
    }
    // A longer name is stored cut and so never found again: it stays undetermined.
    const std::string stored = name.substr(0, LabelNameLimit);
    LabelIndex.emplace(stored, LabelList.size());
    LabelList.push_back({stored, static_cast<uint32_t>(ProgramCounter), PassCount});
}

int32_t GenFindLabel(const std::string& name)
{
    if (name.size() <= LabelNameLimit)
        if (const TLabelRec* label = StoredLabel(name))
            return ExpectedAddress(*label);
    LabelsMoved = 1;
    return ProgramCounter;
}

void GenAddPC(int32_t n)
{
    EndSkipGuard();
    AddWords(n);
}

void GenErrorlevel(int32_t n)
{
    GenLine(AsmIndent + "ERRORLEVEL " + (n < 1 ? "" : "+") + std::to_string(n));
}

void GenClearLabels()
{
    LabelList.clear();
    ForgetJoins();
    LabelIndex.clear();
    ClearRomTablePlaces();
    ClearCallVectors();
    ClearRoutineExits();
    ClearPageBreaks();
    EmitterTempBytes = 0;
}

void GenClearRenames() { IncRenameList.clear(); }
