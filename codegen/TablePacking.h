#pragma once
// Places of the 12-bit core's tables, worked out for all of them at once. A
// table must lie in the first 256 words of a page: at a page's start, in
// front of the code there, or in a first half behind the code's end. The
// search is exact (a plan has few tables and few pages) and tries the
// largest table first, each in the first place that holds it, so the same
// tables get the same places in whatever order the plan lists them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TPackTable {
    std::string Label;
    int32_t Words = 0;
};

// The memory the tables may take: pages of PageWords words, code up to
// Limit, a table in the first Reach words of a page.
struct TPackMemory {
    int32_t PageWords = 0;
    int32_t Limit = 0;
    int32_t Reach = 256;
    // The words at the start of a later page that the code comes to run
    // across once tables in front push it on: the jump over the page's start.
    int32_t BreakWords = 3;
};

// Each table's address in a first half behind codeEnd; none when they do
// not all fit there.
std::optional<std::vector<int32_t>> PackBehindCode(const std::vector<TPackTable>& tables, int32_t codeEnd,
                                                   const TPackMemory& memory);

// A page start that may take tables, with the words free there.
struct TPageStartRoom {
    uint32_t Page = 0;
    int32_t Room = 0;
};

// Each table's page, at whose start it goes (one of starts, or a page whose
// start the code comes to run across once pushed on), or -1 for a place
// behind the code, whose end each table at a page start
// pushes on by its words from bareCodeEnd; none when they do not all fit.
// Places behind the code come first, then the page starts in the order
// given, then those the code comes to run across.
std::optional<std::vector<int32_t>> PackAll(const std::vector<TPackTable>& tables, int32_t bareCodeEnd,
                                            const std::vector<TPageStartRoom>& starts, const TPackMemory& memory);
