// Plans on the 12-bit devices with eight banks (FSR bits 5-7), run on the
// core run (gpsim lacks them): a chain of gates through internal signals
// whose variables lie in bank 0 (0x10-0x1F, after the clearing of banks 4-7
// has left FSR,7 set) or, with the RAM below kept for the user, in bank 4 or
// bank 7. Every output follows its input, and each internal signal's byte
// holds its level at its own address (a bank selection that misses FSR,7
// reads and writes the same offset of another bank).

#include "PlanCompile.h"
#include "SourceProject.h"

#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "support/PicCoreRun.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

constexpr int MainLoopPasses = 3;
const TPlanPort In{"RB.0", "portb0"};
const TPlanPort Out{"RB.1", "portb1"};
const char* const Links[] = {"LINKA", "LINKB"}; // bytes whose bit 0 carries the level

struct TBankCase {
    const char* Device;
    int KeptUpTo; // user RAM 1 .. KeptUpTo, so the plan's variables lie above it; 0: none kept
    int Bank;     // where the plan's first variables then lie
};

// RB.0 -> LINKA.0 -> LINKB.0 -> RB.1, each gate a one-input AND.
void AddChain()
{
    CurrentPage = 0;
    const std::string a = std::string(Links[0]) + ".0";
    const std::string b = std::string(Links[1]) + ".0";
    const std::string from[] = {In.Signal, a, b};
    const std::string to[] = {a, b, Out.Signal};
    for (int k = 0; k < 3; ++k)
        AddCopyGate(from[k], to[k], 100 + 150 * k);
}

class BankedBaselinePlan : public ::testing::TestWithParam<TBankCase> {};

TEST_P(BankedBaselinePlan, GateChainThroughVariablesOfTheBankRuns)
{
    const TBankCase c = GetParam();
    TSourceProject project(c.Device);
    ASSERT_TRUE(project.Loaded());
    ASSERT_EQ(PicDevice.RamBanks, 8);
    ProjectSettings.UserRamStart = c.KeptUpTo ? 1 : 0;
    ProjectSettings.UserRamEnd = c.KeptUpTo;
    AddChain();
    TTempDir dir;
    TPicSim sim;
    TAssembly assembly;
    const bool built = BuildPlanProgram(project.Sink, dir.File("banks.asm"), sim, assembly);
    ProjectSettings.UserRamStart = ProjectSettings.UserRamEnd = 0;
    ASSERT_TRUE(built);
    for (const char* link : Links) {
        int address = 0;
        int mask = 0;
        ASSERT_TRUE(FindRegister(link, address, mask)) << link;
        EXPECT_EQ(address / 32, c.Bank) << link << " at " << address;
    }
    for (const bool level : {false, true}) {
        TCoreRunRequest request;
        request.Pins = {{In.Pin, level}, {Out.Pin, true}};
        request.StopAddress = static_cast<uint32_t>(assembly.Symbols.at("MAIN"));
        request.StopPasses = MainLoopPasses;
        request.MaxCycles = 2000000;
        const TCoreRun run = RunCore(assembly, request);
        ASSERT_TRUE(run.Fault.empty() && run.ReachedStop) << run.Fault << "\n" << assembly.Listing;
        EXPECT_EQ((run.Ports.at(Out.Port()) >> Out.Bit()) & 1, level ? 1 : 0) << assembly.Listing;
        for (const char* link : Links) {
            int address = 0;
            int mask = 0;
            ASSERT_TRUE(FindRegister(link, address, mask));
            const auto byte = run.Ram.find(static_cast<uint32_t>(address));
            ASSERT_NE(byte, run.Ram.end()) << link;
            EXPECT_EQ(byte->second & 1, level ? 1 : 0) << link << " at " << address;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EightBanks, BankedBaselinePlan,
                         ::testing::Values(TBankCase{"PIC16F59", 0, 0}, TBankCase{"PIC16F59", 0x8F, 4},
                                           TBankCase{"PIC16F59", 0xEF, 7}, TBankCase{"PIC12F520", 0, 0},
                                           TBankCase{"PIC12F520", 0x8F, 4}, TBankCase{"PIC12F520", 0xEF, 7},
                                           TBankCase{"PIC16F570", 0, 0}, TBankCase{"PIC16F570", 0x8F, 4},
                                           TBankCase{"PIC16F570", 0xEF, 7}),
                         [](const ::testing::TestParamInfo<TBankCase>& info) {
                             return std::string(info.param.Device) + "_Bank" + std::to_string(info.param.Bank);
                         });

} // namespace
