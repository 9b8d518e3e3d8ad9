#include "codegen/PageBreaks.h"

#include "codegen/GEN.h"
#include "codegen/GENInternal.h"
#include "codegen/RomTables.h"
#include "model/PicDevice.h"

#include <set>
#include <unordered_map>
#include <vector>

namespace {

// A point the code may break at: a label or the start of an element's code.
struct TBreakPoint {
    std::string Label;
    int32_t Address = 0;
    int32_t Position = 0; // the address less the words breaks put in front of it
    bool RunsOn = false;  // code runs on into the label: a jump goes in front of it
    bool PageStart = false; // not a break point: an element's code started a page here
    bool Broken = false;    // a page start a break jumped over
};

// Whether the labels written now may break the code, and whether a jump over
// a page's start is being written just now.
bool Open = false;
bool Writing = false;
// Of this pass: where the code began, its break points in order, the words
// its breaks took and the pages it started.
int32_t CodeStart = 0;
std::vector<TBreakPoint> Points;
int32_t Inserted = 0;
std::set<uint32_t> StartedPages;
// Of the previous pass: its break points, by label, and its code's end.
std::vector<TBreakPoint> LastPoints;
std::unordered_map<std::string, size_t> LastIndex;
int32_t LastEnd = 0;
// The point each page's start was jumped over from, by page: of this pass,
// of the pass before and of all passes before that. A break that comes back
// to a point it had left moves to and fro: the code's page and bank
// selections move with the break, and the points with them. Such a break
// stays at the earlier of its two points from then on (the frozen breaks).
using TPageBreaks = std::unordered_map<uint32_t, std::string>;
TPageBreaks Breaks;
TPageBreaks LastBreaks;
std::unordered_map<uint32_t, std::set<std::string>> EarlierBreaks;
TPageBreaks FrozenBreaks;

size_t PointIndex(const std::string& label)
{
    for (size_t i = 0; i < Points.size(); ++i)
        if (Points[i].Label == label)
            return i;
    return Points.size();
}

// At the end of a pass: freezes the breaks that came back.
void FreezeReturningBreaks()
{
    for (const auto& [page, label] : Breaks) {
        std::set<std::string>& earlier = EarlierBreaks[page];
        const auto last = LastBreaks.find(page);
        if (last != LastBreaks.end() && last->second != label && earlier.contains(label) &&
            !FrozenBreaks.contains(page))
            FrozenBreaks[page] = PointIndex(last->second) < PointIndex(label) ? last->second : label;
        if (last != LastBreaks.end())
            earlier.insert(last->second);
    }
    LastBreaks = std::move(Breaks);
    Breaks.clear();
}

bool IsFrozenBreak(const std::string& label, uint32_t page)
{
    const auto frozen = FrozenBreaks.find(page);
    return frozen != FrozenBreaks.end() && frozen->second == label;
}

int32_t JumpWords(const TBreakPoint& point) { return point.RunsOn ? GenPageJumpWords() : 0; }

// Whether the code, as long as in the previous pass, runs across the border
// before the next point where its jump still fits in front of it.
bool LastBreakBefore(const std::string& label, int32_t border)
{
    const auto known = LastIndex.find(label);
    if (known == LastIndex.end())
        return false;
    const TBreakPoint& here = LastPoints[known->second];
    if (known->second + 1 == LastPoints.size())
        return ProgramCounter + LastEnd - here.Position > border;
    size_t nextIndex = known->second + 1;
    // A break's page start lies in the code's way only in the pass that
    // broke there: the code runs on to the point behind it.
    if (LastPoints[nextIndex].Broken && nextIndex + 1 < LastPoints.size())
        ++nextIndex;
    const TBreakPoint& next = LastPoints[nextIndex];
    if (next.PageStart)
        return false;
    return ProgramCounter + next.Position - here.Position + JumpWords(next) > border;
}

// A break point in the pages on either side of the border.
bool HasBreakPointAround(int32_t border)
{
    for (const TBreakPoint& point : Points)
        if (!point.PageStart && point.Address >= border - WordsPerPage() && point.Address < border + WordsPerPage())
            return true;
    return false;
}

// The code jumps from the point over the page's start and its tables.
void BreakBefore(const std::string& label, uint32_t page, bool runsOn)
{
    Breaks[page] = label;
    GenJumpOverPageStart(page, runsOn);
    Points.back().Broken = true;
}

// Where the code would run across the next page's start, with tables there,
// before the next break point, or has run across this page's start, it
// jumps from here over them.
void BreakPageAt(const std::string& label)
{
    if (!Open || Writing)
        return;
    const auto page = static_cast<uint32_t>(GenPageOf(ProgramCounter));
    // Nothing may go between a skip and the instruction it guards.
    if (SkipGuardActive())
        return;
    const bool runsOn = CodeRunsOn();
    const int32_t border = static_cast<int32_t>(page + 1) * WordsPerPage();
    // At the last point in front of the next page's start, the jump may take
    // words past it, in front of the tables; or at the first point behind
    // this page's start, when the code ran across it all the same.
    if (page > 0 && HasPageStartTables(page) && !StartedPages.contains(page))
        BreakBefore(label, page, runsOn);
    else if (HasPageStartTables(page + 1) && (IsFrozenBreak(label, page + 1) || LastBreakBefore(label, border)))
        BreakBefore(label, page + 1, runsOn);
    Points.push_back({label, ProgramCounter, ProgramCounter - Inserted, runsOn});
}

} // namespace

void StartPageBreaks()
{
    FreezeReturningBreaks();
    Open = Core12Bit && PageSwitching && WordsPerPage() > 0;
    CodeStart = ProgramCounter;
    LastPoints = std::move(Points);
    LastIndex.clear();
    for (size_t i = 0; i < LastPoints.size(); ++i)
        LastIndex[LastPoints[i].Label] = i;
    Points.clear();
    Inserted = 0;
    StartedPages.clear();
}

void EndPageBreaks()
{
    if (!Open)
        return;
    Open = false;
    LastEnd = ProgramCounter - Inserted;
    const int32_t size = WordsPerPage();
    // Code that overflowed the memory offers no page the device lacks.
    for (uint32_t page = 1; page < PicDevice.RomPages && static_cast<int64_t>(page) * size < ProgramCounter; ++page) {
        const auto border = static_cast<int32_t>(page) * size;
        if (border > CodeStart && !StartedPages.contains(page) && !PageStartOffered(page) &&
            HasBreakPointAround(border))
            OfferPageBreak(page);
    }
}

void BreakPageBeforeLabel(const std::string& label) { BreakPageAt(label); }

// An element's name with a colon is no label: the start of its code.
void BreakPageBeforePart(const std::string& part) { BreakPageAt(part + ":"); }

TPageStartWriting::TPageStartWriting(uint32_t page) : page_(page), start_(ProgramCounter) { Writing = true; }

TPageStartWriting::~TPageStartWriting()
{
    Writing = false;
    if (!Open)
        return;
    Inserted += ProgramCounter - start_;
    StartedPages.insert(page_);
    Points.push_back({PageStartLabel(page_), ProgramCounter, ProgramCounter - Inserted, false, true});
}

void ClearPageBreaks()
{
    Points.clear();
    LastPoints.clear();
    LastIndex.clear();
    Breaks.clear();
    LastBreaks.clear();
    EarlierBreaks.clear();
    FrozenBreaks.clear();
    Open = false;
}
