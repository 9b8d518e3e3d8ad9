#include "codegen/RomTables.h"

#include "codegen/GEN.h"
#include "codegen/GENInternal.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"

#include <map>
#include <set>

namespace {

// A computed jump on the 12-bit core reaches the first half of a page.
constexpr int32_t BaselineJumpReach = 256;
// Words the jump over a later page's tables may take past the page start.
constexpr int32_t PageStartJumpWords = 3;
constexpr int32_t NoSlot = -1;

struct TSlotTable {
    uint32_t Page = 0;
    int32_t Words = 0;
};

// Tables that go to the start of a page, by label; kept from pass to pass,
// so a table moves there once and stays.
std::map<std::string, TSlotTable> SlotTables;
// The tables written in this pass, and the page whose start is being written.
std::set<std::string> WrittenTables;
int32_t WritingSlot = NoSlot;
// Where the tables at the start of page 0 begin, and where the code ended
// (the first table written after the main loop), in this pass.
int32_t ProgramStartSlot = 0;
int32_t CodeEnd = -1;

bool SlotHasRoom(uint32_t page, int32_t words)
{
    int32_t used = page == 0 ? ProgramStartSlot : PageStartJumpWords;
    for (const auto& [label, table] : SlotTables)
        if (table.Page == page)
            used += table.Words;
    return used + words <= BaselineJumpReach;
}

bool PlaceAtPageStart(const std::string& label, int32_t words, uint32_t page)
{
    if (!SlotHasRoom(page, words))
        return false;
    SlotTables[label] = {page, words};
    LabelsMoved = 1;
    return true;
}

// A table with no room behind the main loop goes to the start of a page the
// code runs through: a later one first, where it moves no subroutine, then
// page 0. A later page only where the code starts it with a jump over its
// tables; code that merely runs on into the page writes none there. Without
// room anywhere the table stays, and the reach check reports it.
void MoveToPageStart(const std::string& label, int32_t words)
{
    const int32_t lastCodePage = CodeEnd > 0 ? (CodeEnd - 1) / WordsPerPage() : 0;
    for (int32_t page = 1; page <= lastCodePage; ++page)
        if (GenLabelRecorded(PageStartLabel(static_cast<uint32_t>(page))) &&
            PlaceAtPageStart(label, words, static_cast<uint32_t>(page)))
            return;
    PlaceAtPageStart(label, words, 0);
}

// The 12-bit core, after the main loop: when the table would reach past the
// first half of this page, the start of the next page that holds it. No
// code runs on into a table, so the gap is left empty.
void MoveIntoReach(const std::string& label, int32_t words)
{
    const int32_t page = WordsPerPage();
    if (CodeEnd < 0)
        CodeEnd = ProgramCounter;
    if (page <= 0 || words > BaselineJumpReach || ProgramCounter % page + words <= BaselineJumpReach)
        return;
    const int32_t next = (ProgramCounter / page + 1) * page;
    if (next + words <= static_cast<int64_t>(PicDevice.ProgramSize)) {
        GenLine(AsmIndent + "ORG " + std::to_string(next));
        GenAddPC(next - ProgramCounter);
        return;
    }
    // A table given a page start the code did not reach stays here.
    if (!SlotTables.contains(label))
        MoveToPageStart(label, words);
}

void WriteSlot(uint32_t page)
{
    WritingSlot = static_cast<int32_t>(page);
    // By index: a macro swaps the lists while it forwards.
    for (size_t i = 0; i < ObjList.size(); ++i)
        WriteRomTablesOf(*ObjList.at(i));
    WritingSlot = NoSlot;
}

} // namespace

void GenRomTable(const std::string& label, int32_t words, const std::function<void()>& writeBody)
{
    if (WrittenTables.contains(label))
        return;
    const auto slot = SlotTables.find(label);
    if (WritingSlot != NoSlot && (slot == SlotTables.end() || slot->second.Page != static_cast<uint32_t>(WritingSlot)))
        return;
    WrittenTables.insert(label);
    if (Core12Bit && WritingSlot == NoSlot)
        MoveIntoReach(label, words);
    GenLabel(label);
    CheckBaselineJumpReach("TABLE " + label, ProgramCounter, ProgramCounter + words - 1);
    writeBody();
}

void WriteRomTablesOf(TOBauteil& element)
{
    if (auto* owner = dynamic_cast<TRomTableOwner*>(&element)) {
        CurrentObjName = element.Name + ": ";
        owner->GenRomTables();
    }
}

void StartRomTablePass()
{
    WrittenTables.clear();
    CodeEnd = -1;
}

void WriteProgramStartTables()
{
    ProgramStartSlot = ProgramCounter;
    if (!Core12Bit || !HasPageStartTables(0))
        return;
    GenEmptyLine();
    GenComment("tables out of reach behind the main loop");
    WriteSlot(0);
    GenEmptyLine();
}

bool HasPageStartTables(uint32_t page)
{
    for (const auto& [label, table] : SlotTables)
        if (table.Page == page)
            return true;
    return false;
}

void WritePageStartTables(uint32_t page)
{
    if (page > 0 && HasPageStartTables(page))
        WriteSlot(page);
}

void ClearRomTablePlaces() { SlotTables.clear(); }
