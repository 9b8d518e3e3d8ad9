// The listing walk on hand-written 12-bit programs: it follows the page bits
// of every memory size, three pages of 512 words among them (PA0 and PA1
// both select there), and reports a jump that lands elsewhere, also one
// whose page bits name a page the device does not have, and a call that
// returns with other page bits than the caller assumes.

#include "ListingJumps.h"

#include "support/PicSim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

struct TWalkCase {
    const char* Name;
    const char* Processor;
    uint32_t Words;
    const char* Body; // code at 0; "far" is the label the jumps aim at
    bool Fault;
};

// The same target on page 1 and page 2: a jump there and one back to page 0.
const char* const Targets = "\tORG 0x20A\nfar1:\n\tGOTO far1\n\tORG 0x40A\nfar2:\n\tGOTO far2\n";

const TWalkCase cases[] = {
    {"Page1Of3", "12F520", 1536, "\tBSF STATUS,PA0\n\tGOTO far1\n", false},
    {"Page2Of3", "12F520", 1536, "\tBSF STATUS,PA1\n\tGOTO far2\n", false},
    {"Page1Of3WithoutBits", "12F520", 1536, "\tGOTO far1\n", true},
    {"NoPage3Of3", "12F520", 1536, "\tBSF STATUS,PA0\n\tBSF STATUS,PA1\n\tGOTO far2\n", true},
    {"Page1Of4", "16F57", 2048, "\tBSF STATUS,PA0\n\tGOTO far1\n", false},
    {"Page2Of4WithPA0Left", "16F57", 2048, "\tBSF STATUS,PA0\n\tBSF STATUS,PA1\n\tGOTO far2\n", true},
    // A routine on page 1 that ends in a jump to page 0: its caller must not
    // take page 1 for granted afterwards.
    {"CallReturnsWithOtherPage", "16F57", 2048,
     "\tBSF STATUS,PA0\n\tCALL sub\n\tGOTO far1\n\tORG 0x100\ntail:\n\tRETLW 0\n\tORG 0x280\nsub:\n"
     "\tBCF STATUS,PA0\n\tGOTO tail\n",
     true},
    {"CallReturnsWithOtherPageSelectedAgain", "16F57", 2048,
     "\tBSF STATUS,PA0\n\tCALL sub\n\tBSF STATUS,PA0\n\tGOTO far1\n\tORG 0x100\ntail:\n\tRETLW 0\n\tORG 0x280\nsub:\n"
     "\tBCF STATUS,PA0\n\tGOTO tail\n",
     false},
};

class ListingJumpsWalk : public ::testing::TestWithParam<TWalkCase> {};

} // namespace

TEST_P(ListingJumpsWalk, FollowsThePageBitsOfTheDevice)
{
    const TWalkCase& c = GetParam();
    std::string include = std::string("p") + c.Processor + ".inc";
    std::transform(include.begin(), include.end(), include.begin(), [](unsigned char ch) { return std::tolower(ch); });
    const std::string source = std::string("\tPROCESSOR ") + c.Processor + "\n\tINCLUDE " + include +
                               "\n\tORG 0\n" + c.Body + Targets + "\tEND\n";
    const TAssembly assembly = TPicSim().Assemble(source);
    ASSERT_TRUE(assembly.Ok) << assembly.Errors;
    const TJumpReport report = CheckListingJumps(assembly, TJumpCore::Baseline, c.Words);
    EXPECT_GT(report.Checked, 0);
    std::string faults;
    for (const std::string& fault : report.Faults)
        faults += fault + "\n";
    EXPECT_EQ(!report.Faults.empty(), c.Fault) << faults;
}

INSTANTIATE_TEST_SUITE_P(Cases, ListingJumpsWalk, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.Name); });
