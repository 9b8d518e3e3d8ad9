#include "codegen/RomTables.h"

#include "codegen/GEN.h"
#include "codegen/GENInternal.h"
#include "codegen/TablePacking.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

// A computed jump on the 12-bit core reaches the first half of a page.
constexpr int32_t BaselineJumpReach = 256;

struct TSlotTable {
    uint32_t Page = 0;
    int32_t Words = 0;
};

struct TTableSize {
    std::string Label;
    int32_t Words = 0;
};

// Tables that go to the start of a page, by label; kept from pass to pass,
// so a table moves there once and stays.
std::map<std::string, TSlotTable> SlotTables;
// Of each later page the code starts with a jump: the words that jump took
// past the page's start, kept from pass to pass.
std::map<uint32_t, int32_t> PageStartSpill;
// Page starts a table was taken out of because it no longer fit there
// (call vectors grew in front of it): it is not placed there again.
std::set<std::pair<std::string, uint32_t>> RefusedSlots;

// Which tables GenRomTable writes just now.
enum class TWriting { All, Collect, One, Slot };
TWriting Writing = TWriting::All;
std::string WantedTable;
uint32_t WantedSlot = 0;
std::vector<TTableSize> Collected;

// Page starts code reached between elements in this pass, and those it ran
// across inside an element's code, where a break would cost a filling.
std::set<uint32_t> OfferedPageStarts;
std::set<uint32_t> OfferedPageBreaks;
// The tables written in this pass.
std::set<std::string> WrittenTables;
// Where the tables at the start of page 0 begin, and where the code ended
// (the first table written after the main loop), in this pass.
int32_t ProgramStartSlot = 0;
int32_t CodeEnd = -1;

// The words free at a page's start with none of its tables there.
int32_t PageStartRoom(uint32_t page)
{
    const auto spill = PageStartSpill.find(page);
    const int32_t used = page == 0 ? ProgramStartSlot : spill == PageStartSpill.end() ? 0 : spill->second;
    return BaselineJumpReach - used;
}

bool SlotHasRoom(uint32_t page, int32_t words)
{
    for (const auto& [label, table] : SlotTables)
        if (table.Page == page)
            words += table.Words;
    return words <= PageStartRoom(page);
}

bool PlaceAtPageStart(const std::string& label, int32_t words, uint32_t page)
{
    if (RefusedSlots.contains({label, page}) || !SlotHasRoom(page, words))
        return false;
    SlotTables[label] = {page, words};
    LabelsMoved = 1;
    PlacementMoved = true;
    return true;
}

// The page starts a table with no room behind the main loop may go to, in
// the order they are tried: a later page the code runs through first, where
// the table moves no subroutine, then page 0, then a later page the code
// runs across inside an element's code, which then breaks in front of it at
// the cost of a filling. A later page otherwise only where the code starts
// it with a jump over its tables or reaches its start between two elements.
std::vector<uint32_t> PageStartsInOrder()
{
    const int32_t lastCodePage =
        std::min(CodeEnd > 0 ? GenPageOf(CodeEnd - 1) : 0, static_cast<int32_t>(PicDevice.RomPages) - 1);
    std::vector<uint32_t> pages;
    for (uint32_t page = 1; static_cast<int32_t>(page) <= lastCodePage; ++page)
        if (GenLabelRecorded(PageStartLabel(page)) || OfferedPageStarts.contains(page))
            pages.push_back(page);
    pages.push_back(0);
    for (uint32_t page : OfferedPageBreaks)
        if (static_cast<int32_t>(page) <= lastCodePage &&
            std::find(pages.begin(), pages.end(), page) == pages.end())
            pages.push_back(page);
    return pages;
}

// Without room anywhere the table stays, and the reach check reports it.
bool MoveToPageStart(const std::string& label, int32_t words)
{
    for (uint32_t page : PageStartsInOrder())
        if (PlaceAtPageStart(label, words, page))
            return true;
    return false;
}

TPackMemory BaselineMemory()
{
    return {WordsPerPage(), static_cast<int32_t>(CodeWordLimit()), BaselineJumpReach, GenPageJumpWords()};
}

// A table found no place, one at a time as they came: every table is
// given its place anew, all at once, at the page starts the code has now or
// behind its end. Without a placement for all nothing changes, and the
// reach check reports the table.
void PlaceAllTables(const std::map<std::string, TSlotTable>& written, const std::vector<TTableSize>& behindCode)
{
    std::vector<TPackTable> tables;
    int32_t bareCodeEnd = CodeEnd;
    for (const auto& [label, table] : written) {
        tables.push_back({label, table.Words});
        bareCodeEnd -= table.Words;
    }
    for (const TTableSize& table : behindCode)
        tables.push_back({table.Label, table.Words});
    std::vector<TPageStartRoom> starts;
    for (uint32_t page : PageStartsInOrder())
        starts.push_back({page, PageStartRoom(page)});
    const auto places = PackAll(tables, bareCodeEnd, starts, BaselineMemory());
    if (!places)
        return;
    SlotTables.clear();
    for (size_t i = 0; i < tables.size(); ++i) {
        for (const TPageStartRoom& start : starts)
            RefusedSlots.erase({tables[i].Label, start.Page});
        if ((*places)[i] >= 0)
            SlotTables[tables[i].Label] = {static_cast<uint32_t>((*places)[i]), tables[i].Words};
    }
    LabelsMoved = 1;
    PlacementMoved = true;
}

// Runs every element's tables through GenRomTable in the given manner.
void RunTables(TWriting writing)
{
    Writing = writing;
    // By index: a macro swaps the lists while it forwards.
    for (size_t i = 0; i < ObjList.size(); ++i)
        WriteRomTablesOf(*ObjList.at(i));
    Writing = TWriting::All;
}

void WriteOneTable(const std::string& label)
{
    WantedTable = label;
    RunTables(TWriting::One);
}

// The tables placed at the page's start, smallest first: the same tables
// take the same places, and the first to lose its place when the room
// shrinks is the largest, in whatever order the plan lists them.
void WriteSlotTables(uint32_t page)
{
    std::vector<std::pair<int32_t, std::string>> tables;
    for (const auto& [label, table] : SlotTables)
        if (table.Page == page)
            tables.emplace_back(table.Words, label);
    std::sort(tables.begin(), tables.end());
    WantedSlot = page;
    for (const auto& [words, label] : tables) {
        WantedTable = label;
        RunTables(TWriting::Slot);
    }
}

// The first halves of pages behind the code, up to the end of the memory
// the code may fill.
struct TFreeHalf {
    int32_t Next = 0;
    int32_t End = 0;
};

std::vector<TFreeHalf> FreeHalvesFrom(int32_t address)
{
    std::vector<TFreeHalf> halves;
    const int32_t page = WordsPerPage();
    const auto limit = static_cast<int32_t>(CodeWordLimit());
    for (int32_t start = address / page * page; start < limit; start += page) {
        const int32_t first = std::max(start, address);
        const int32_t end = std::min(start + BaselineJumpReach, limit);
        if (first < end)
            halves.push_back({first, end});
    }
    return halves;
}

} // namespace

void GenRomTable(const std::string& label, int32_t words, const std::function<void()>& writeBody)
{
    if (WrittenTables.contains(label))
        return;
    const auto slot = SlotTables.find(label);
    switch (Writing) {
    case TWriting::All: break;
    case TWriting::Collect:
        if (slot == SlotTables.end())
            Collected.push_back({label, words});
        return;
    case TWriting::One:
        if (label != WantedTable)
            return;
        break;
    case TWriting::Slot:
        if (label != WantedTable || slot == SlotTables.end() || slot->second.Page != WantedSlot)
            return;
        if (ProgramCounter % WordsPerPage() + words > BaselineJumpReach) {
            RefusedSlots.insert({label, WantedSlot});
            SlotTables.erase(slot);
            LabelsMoved = 1;
            PlacementMoved = true;
            return;
        }
        break;
    }
    WrittenTables.insert(label);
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

void WriteTablesAfterMain()
{
    if (!Core12Bit || WordsPerPage() <= 0)
        return;
    CodeEnd = ProgramCounter;
    // A table whose page start the code passed by without a jump this time
    // is placed anew.
    for (auto slot = SlotTables.begin(); slot != SlotTables.end();) {
        if (WrittenTables.contains(slot->first)) {
            ++slot;
            continue;
        }
        slot = SlotTables.erase(slot);
        LabelsMoved = 1;
        PlacementMoved = true;
    }
    Collected.clear();
    RunTables(TWriting::Collect);
    std::vector<std::pair<int32_t, std::string>> placed;
    std::vector<std::string> homeless;
    std::vector<TPackTable> behind;
    for (const TTableSize& table : Collected)
        behind.push_back({table.Label, table.Words});
    if (const auto addresses = PackBehindCode(behind, CodeEnd, BaselineMemory())) {
        for (size_t i = 0; i < behind.size(); ++i)
            placed.emplace_back((*addresses)[i], behind[i].Label);
    } else {
        // Those that do not fit behind the code, largest first, go to a page
        // start; where one finds none there either, all tables are placed anew.
        std::stable_sort(Collected.begin(), Collected.end(), [](const TTableSize& a, const TTableSize& b) {
            return std::tie(b.Words, a.Label) < std::tie(a.Words, b.Label);
        });
        std::vector<TFreeHalf> halves = FreeHalvesFrom(CodeEnd);
        const std::map<std::string, TSlotTable> written = SlotTables;
        bool lost = false;
        for (const TTableSize& table : Collected) {
            const auto half = std::find_if(halves.begin(), halves.end(),
                                           [&table](const TFreeHalf& h) { return h.Next + table.Words <= h.End; });
            if (half == halves.end()) {
                lost = !MoveToPageStart(table.Label, table.Words) || lost;
                homeless.push_back(table.Label);
                continue;
            }
            placed.emplace_back(half->Next, table.Label);
            half->Next += table.Words;
        }
        if (lost)
            PlaceAllTables(written, Collected);
    }
    std::sort(placed.begin(), placed.end());
    for (const auto& [address, label] : placed) {
        if (ProgramCounter != address) {
            GenLine(AsmIndent + "ORG " + std::to_string(address));
            GenAddPC(address - ProgramCounter);
        }
        WriteOneTable(label);
    }
    // Written where the code ends, out of reach: a table given a page start
    // is written there from the next pass on; the others are reported.
    for (const std::string& label : homeless)
        WriteOneTable(label);
}

void StartRomTablePass()
{
    WrittenTables.clear();
    OfferedPageStarts.clear();
    OfferedPageBreaks.clear();
    CodeEnd = -1;
}

void WriteProgramStartTables()
{
    ProgramStartSlot = ProgramCounter;
    if (!Core12Bit || !HasPageStartTables(0))
        return;
    GenEmptyLine();
    GenComment("tables out of reach behind the main loop");
    WriteSlotTables(0);
    GenEmptyLine();
}

bool HasPageStartTables(uint32_t page)
{
    return std::any_of(SlotTables.begin(), SlotTables.end(), [page](const auto& t) { return t.second.Page == page; });
}

void WritePageStartTables(uint32_t page, int32_t spill)
{
    if (page == 0)
        return;
    PageStartSpill[page] = std::max(0, spill);
    if (!HasPageStartTables(page))
        return;
    WriteSlotTables(page);
}

void OfferPageStart(uint32_t page, int32_t spill)
{
    OfferedPageStarts.insert(page);
    PageStartSpill[page] = spill;
}

bool PageStartOffered(uint32_t page) { return OfferedPageStarts.contains(page); }

void OfferPageBreak(uint32_t page)
{
    OfferedPageBreaks.insert(page);
    PageStartSpill[page] = 0;
}

void ClearRomTablePlaces()
{
    SlotTables.clear();
    PageStartSpill.clear();
    RefusedSlots.clear();
}
