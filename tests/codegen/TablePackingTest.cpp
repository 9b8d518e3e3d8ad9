// Places for tables worked out all at once: exact where placing them one at
// a time, largest first, fails, and the same in whatever order they come.

#include "codegen/TablePacking.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Pages of 20 words whose first 12 a table must lie in.
constexpr TPackMemory Small{20, 40, 12, 2};

} // namespace

TEST(TablePacking, BehindTheCodeFindsThePlacementOneAtATimeMisses)
{
    // Largest first, one at a time: 5+5 and 4+4+3 leave the last 3 no room;
    // 5+4+3 twice fills both halves.
    const std::vector<TPackTable> tables = {{"A", 5}, {"B", 5}, {"C", 4}, {"D", 4}, {"E", 3}, {"F", 3}};
    const auto addresses = PackBehindCode(tables, 0, Small);
    ASSERT_TRUE(addresses);
    for (size_t i = 0; i < tables.size(); ++i) {
        const int32_t at = (*addresses)[i];
        EXPECT_LE(at % Small.PageWords + tables[i].Words, Small.Reach) << tables[i].Label;
        for (size_t j = 0; j < i; ++j)
            EXPECT_TRUE(at + tables[i].Words <= (*addresses)[j] || (*addresses)[j] + tables[j].Words <= at)
                << tables[i].Label << " overlaps " << tables[j].Label;
    }
    EXPECT_FALSE(PackBehindCode({{"A", 5}, {"B", 5}, {"C", 4}, {"D", 4}, {"E", 3}, {"F", 4}}, 0, Small));
    // Code up to word 3 leaves the first half of page 0 nine words.
    EXPECT_FALSE(PackBehindCode(tables, 3, Small));
}

TEST(TablePacking, PageStartsTakeTablesSoThatAllFitInAnyOrder)
{
    // Three near-full tables and the rooms of three page starts on a
    // 1536-word device: the page start offered first is not the one the
    // largest table needs.
    const TPackMemory memory{512, 1535, 256, 3};
    const std::vector<TPageStartRoom> starts = {{1, 251}, {0, 248}, {2, 256}};
    std::vector<TPackTable> tables = {{"TBLD", 242}, {"TBLC", 251}, {"TBLB", 256}};
    std::vector<int32_t> expected;
    do {
        const auto pages = PackAll(tables, 1300, starts, memory);
        ASSERT_TRUE(pages);
        std::vector<int32_t> byLabel(3);
        for (size_t i = 0; i < tables.size(); ++i)
            byLabel[static_cast<size_t>(tables[i].Label.back() - 'B')] = (*pages)[i];
        EXPECT_EQ(byLabel, (std::vector<int32_t>{2, 1, 0})); // B, C, D
    } while (std::next_permutation(tables.begin(), tables.end(),
                                   [](const TPackTable& a, const TPackTable& b) { return a.Label < b.Label; }));
}

TEST(TablePacking, TablesInFrontPushTheCodeAcrossAPageStartThatThenTakesTablesToo)
{
    // Code up to 400 of a 2048-word device: behind it three first halves
    // hold three of the four tables. The fourth at page 0's start pushes the
    // code across page 1's start, which then takes one in front of the code.
    const TPackMemory memory{512, 2047, 256, 3};
    const std::vector<TPackTable> tables = {{"A", 250}, {"B", 250}, {"C", 250}, {"D", 250}};
    const auto pages = PackAll(tables, 400, {{0, 252}}, memory);
    ASSERT_TRUE(pages);
    EXPECT_EQ(std::count(pages->begin(), pages->end(), 0), 1);
    EXPECT_EQ(std::count(pages->begin(), pages->end(), 1), 1);
    // Without room at page 0's start nothing pushes the code on.
    EXPECT_FALSE(PackAll(tables, 400, {{0, 20}}, memory));
}
