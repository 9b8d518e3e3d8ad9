#include "codegen/RoutineExits.h"

#include "codegen/GEN.h"
#include "model/PicDevice.h"

#include <algorithm>
#include <bit>
#include <map>
#include <set>
#include <vector>

namespace {

// A routine's return pages as a mask: bit p for page p, the top bit for a
// page not known (or beyond the mask).
using TPageMask = uint32_t;
constexpr TPageMask UnknownPage = 1u << 31;

TPageMask MaskOf(int32_t page) { return page >= 0 && page < 31 ? 1u << page : UnknownPage; }

bool Tracked() { return PageSwitching && !Core16Bit; }

// Of this pass.
std::vector<std::pair<int32_t, int32_t>> Returns;   // address, tracked page
std::vector<std::pair<int32_t, std::string>> Jumps; // address, target label
std::map<std::string, int32_t> Labels;
std::set<int32_t> RunOns; // label addresses that code runs on into
std::set<std::string> Called;
// Of the build: the pages each called label returns with.
std::map<std::string, TPageMask> ReturnPages;
// From this pass on the pages found are added to those of the passes before:
// a routine's pages only grow, so the calls' page selections settle instead
// of moving the routines to and fro. The first passes still hold guesses.
constexpr int32_t FirstGrowingPass = 3;

// Routines are the code from a called label up to the next one.
class TRegions {
public:
    TRegions()
    {
        for (const std::string& label : Called)
            if (const auto it = Labels.find(label); it != Labels.end())
                starts_.push_back(it->second);
        std::sort(starts_.begin(), starts_.end());
        starts_.erase(std::unique(starts_.begin(), starts_.end()), starts_.end());
    }

    size_t Count() const { return starts_.size(); }
    int32_t Start(size_t r) const { return starts_[r]; }

    // The routine holding address; Count() for code ahead of every routine.
    size_t Of(int32_t address) const
    {
        const auto it = std::upper_bound(starts_.begin(), starts_.end(), address);
        return it == starts_.begin() ? Count() : static_cast<size_t>(it - starts_.begin()) - 1;
    }

private:
    std::vector<int32_t> starts_;
};

std::vector<TPageMask> ReturnMasks(const TRegions& regions)
{
    const size_t n = regions.Count();
    std::vector<TPageMask> masks(n + 1, 0);
    std::vector<std::set<size_t>> leadsTo(n + 1);
    for (const auto& [address, page] : Returns)
        masks[regions.Of(address)] |= MaskOf(page);
    for (const auto& [address, label] : Jumps) {
        const auto target = Labels.find(label);
        if (target == Labels.end())
            masks[regions.Of(address)] |= UnknownPage;
        else
            leadsTo[regions.Of(address)].insert(regions.Of(target->second));
    }
    for (size_t r = 0; r + 1 < n; ++r)
        if (RunOns.contains(regions.Start(r + 1)))
            leadsTo[r].insert(r + 1);
    // A routine returns with whatever the code it jumps or runs on into does.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t r = 0; r < n; ++r)
            for (size_t next : leadsTo[r])
                if ((masks[r] | masks[next]) != masks[r]) {
                    masks[r] |= masks[next];
                    changed = true;
                }
    }
    return masks;
}

} // namespace

void NoteReturnPage()
{
    if (Tracked())
        Returns.emplace_back(ProgramCounter, CurPage);
}

void NoteTableJump()
{
    if (Tracked())
        Returns.emplace_back(ProgramCounter, -1);
}

void NoteJumpPage(const std::string& label)
{
    if (Tracked())
        Jumps.emplace_back(ProgramCounter, label);
}

void NoteCalledLabel(const std::string& label)
{
    if (Tracked())
        Called.insert(label);
}

void NoteRoutineLabel(const std::string& label, bool runOn)
{
    if (!Tracked())
        return;
    Labels.emplace(label, ProgramCounter);
    if (runOn)
        RunOns.insert(ProgramCounter);
}

int32_t ReturnPageOf(const std::string& label, int32_t ownPage)
{
    const auto it = ReturnPages.find(label);
    if (it == ReturnPages.end())
        return ownPage;
    const TPageMask mask = it->second;
    const bool one = (mask & UnknownPage) == 0 && (mask & (mask - 1)) == 0;
    return one ? std::countr_zero(mask) : -1;
}

void InheritReturnPages(const std::string& vector, const std::string& label)
{
    if (const auto it = ReturnPages.find(label); it != ReturnPages.end())
        ReturnPages[vector] = it->second;
}

void StartRoutineExitPass()
{
    Returns.clear();
    Jumps.clear();
    Labels.clear();
    RunOns.clear();
    Called.clear();
}

void SettleRoutineExits()
{
    if (!Tracked())
        return;
    const TRegions regions;
    const std::vector<TPageMask> masks = ReturnMasks(regions);
    std::map<std::string, TPageMask> pages;
    if (PassCount >= FirstGrowingPass)
        pages = ReturnPages;
    for (const std::string& label : Called) {
        const auto it = Labels.find(label);
        // A routine that never returns leaves the caller's view alone.
        if (it != Labels.end() && masks[regions.Of(it->second)] != 0)
            pages[label] |= masks[regions.Of(it->second)];
    }
    if (pages != ReturnPages) {
        LabelsMoved = 1;
        PlacementMoved = true;
    }
    ReturnPages = std::move(pages);
}

void ClearRoutineExits()
{
    StartRoutineExitPass();
    ReturnPages.clear();
}
