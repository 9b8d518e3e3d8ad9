/*
 * Places lookup tables in program memory by a backtracking search, largest table first. A table
 * goes either into the reachable first part of a page behind the code (HalfRoom) or at a page
 * start, where it pushes the code end on by its size. PackBehindCode allows only the first and
 * returns each table's address. PackAll also allows the given page starts and, once the code
 * crosses into a later page, that page's start, and returns each table's page. Both give nullopt
 * when no placement is found within the step limit.
 */
#include "codegen/TablePacking.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <tuple>

namespace {

// The table indexes, largest first, then by label.
std::vector<size_t> LargestFirst(const std::vector<TPackTable>& tables)
{
    std::vector<size_t> order(tables.size());
    std::iota(order.begin(), order.end(), 0);
    // a comes first when it has more words or, with equal words, the smaller label: C(9), A(4),
    // B(4) come out as C, A, B.
    std::sort(order.begin(), order.end(), [&tables](size_t a, size_t b) {
        return std::tie(tables[b].Words, tables[a].Label) < std::tie(tables[a].Words, tables[b].Label);
    });
    return order;
}

// Rounds up: a Limit of 3000 with 2048-word pages gives 2.
int32_t PagesOf(const TPackMemory& memory) { return (memory.Limit + memory.PageWords - 1) / memory.PageWords; }

// The words of page's first half behind codeEnd.
int32_t HalfRoom(int32_t page, int32_t codeEnd, const TPackMemory& memory)
{
    // With 2048-word pages, Reach 256 and codeEnd 2100, page 1 holds 2304 - 2100 = 204 words; code
    // past 2304 leaves 0.
    const int32_t start = page * memory.PageWords;
    const int32_t end = std::min(start + memory.Reach, memory.Limit);
    return std::max(0, end - std::max(start, codeEnd));
}

class TPacker {
public:
    TPacker(const std::vector<TPackTable>& tables, const std::vector<TPageStartRoom>& starts, const TPackMemory& memory)
        : tables_(tables), order_(LargestFirst(tables)), memory_(memory),
          halfUsed_(static_cast<size_t>(PagesOf(memory)), 0), place_(tables.size(), -1), half_(tables.size(), -1)
    {
        // given marks the pages that have a supplied start, so the implicit start added below for
        // such a page gets no room.
        std::vector<bool> given(halfUsed_.size(), false);
        for (const TPageStartRoom& start : starts) {
            startRoom_.push_back(start.Room);
            startPage_.push_back(static_cast<int32_t>(start.Page));
            if (start.Page < given.size())
                given[start.Page] = true;
        }
        // Implicit starts exist only when some start is given, so PackBehindCode never uses page
        // starts; each holds Reach - BreakWords and is stored with a negative page until the code
        // reaches it.
        if (!starts.empty())
            for (size_t page = 1; page < given.size(); ++page) {
                startRoom_.push_back(given[page] ? 0 : memory.Reach - memory.BreakWords);
                startPage_.push_back(-static_cast<int32_t>(page));
            }
    }

    bool Pack(size_t next, int32_t codeEnd)
    {
        if (next == order_.size())
            return true;
        // A search that finds nothing soon finds nothing: told as no place.
        if (++steps_ > StepLimit)
            return false;
        const size_t t = order_[next];
        const int32_t words = tables_[t].Words;
        // Halves are tried first: a table there leaves the code end unchanged, while one at a page
        // start moves it on.
        for (int32_t page = 0; page < static_cast<int32_t>(halfUsed_.size()); ++page) {
            auto& used = halfUsed_[static_cast<size_t>(page)];
            if (used + words > HalfRoom(page, codeEnd, memory_))
                continue;
            used += words;
            half_[t] = page;
            if (Pack(next + 1, codeEnd))
                return true;
            // The placement is undone so that the next page or start is tried with the state as it
            // was before.
            used -= words;
            half_[t] = -1;
        }
        for (size_t s = 0; s < startRoom_.size(); ++s) {
            // A later page's start takes tables once the code runs across it.
            const bool reached = startPage_[s] >= 0 || codeEnd > -startPage_[s] * memory_.PageWords;
            // HalvesHold rechecks the tables already behind the code, because this table at a
            // start moves the code end on by its words.
            if (!reached || words > startRoom_[s] || !HalvesHold(codeEnd + words))
                continue;
            startRoom_[s] -= words;
            place_[t] = static_cast<int32_t>(s);
            if (Pack(next + 1, codeEnd + words))
                return true;
            startRoom_[s] += words;
            place_[t] = -1;
        }
        return false;
    }

    // Each table's page at whose start it goes, -1 behind the code.
    std::vector<int32_t> Pages() const
    {
        std::vector<int32_t> pages(place_.size(), -1);
        for (size_t t = 0; t < place_.size(); ++t)
            if (place_[t] >= 0)
                pages[t] = std::abs(startPage_[static_cast<size_t>(place_[t])]);
        return pages;
    }

    // The addresses of the tables behind the code, in order within each half.
    std::vector<int32_t> Addresses(int32_t codeEnd) const
    {
        std::vector<int32_t> addresses(tables_.size(), -1);
        std::vector<int32_t> next(halfUsed_.size());
        for (size_t page = 0; page < next.size(); ++page)
            next[page] = std::max(static_cast<int32_t>(page) * memory_.PageWords, codeEnd);
        for (size_t t : order_)
            if (half_[t] >= 0) {
                addresses[t] = next[static_cast<size_t>(half_[t])];
                next[static_cast<size_t>(half_[t])] += tables_[t].Words;
            }
        return addresses;
    }

private:
    bool HalvesHold(int32_t codeEnd) const
    {
        for (size_t page = 0; page < halfUsed_.size(); ++page)
            if (halfUsed_[page] > HalfRoom(static_cast<int32_t>(page), codeEnd, memory_))
                return false;
        return true;
    }

    static constexpr int StepLimit = 200000;
    int steps_ = 0;
    const std::vector<TPackTable>& tables_;
    std::vector<size_t> order_;
    TPackMemory memory_;
    std::vector<int32_t> startRoom_;
    std::vector<int32_t> startPage_; // the given page, or minus a page the code comes to run across
    std::vector<int32_t> halfUsed_;
    std::vector<int32_t> place_; // page start index, -1 behind the code
    std::vector<int32_t> half_;  // page behind the code, -1 at a page start
};

} // namespace

std::optional<std::vector<int32_t>> PackBehindCode(const std::vector<TPackTable>& tables, int32_t codeEnd,
                                                   const TPackMemory& memory)
{
    // Without starts every table has to fit behind codeEnd.
    TPacker packer(tables, {}, memory);
    if (!packer.Pack(0, codeEnd))
        return std::nullopt;
    return packer.Addresses(codeEnd);
}

std::optional<std::vector<int32_t>> PackAll(const std::vector<TPackTable>& tables, int32_t bareCodeEnd,
                                            const std::vector<TPageStartRoom>& starts, const TPackMemory& memory)
{
    TPacker packer(tables, starts, memory);
    if (!packer.Pack(0, bareCodeEnd))
        return std::nullopt;
    return packer.Pages();
}
