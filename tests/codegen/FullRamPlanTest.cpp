// A plan that fills the whole RAM of a 16F873A / 16F874A, whose banks 2 and
// 3 only mirror banks 0 and 1: counters are added until the build reports
// that no memory is left; the plan one counter short of that places every
// variable in real RAM below 0x100 and runs in gpsim with every counter at
// the same count (a byte placed in a mirror would share its count with the
// variable it aliases, and 0x110 .. 0x11F do not exist at all).

#include "PlanCompile.h"
#include "SourceProject.h"
#include "TimedRun.h"

#include "blocks/logic/OZaehler.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int NoMemoryMessage = 22;
constexpr uint64_t StartCycle = 200000; // start-up and RAM clearing are over
constexpr uint64_t HalfPeriod = 20000;  // several passes of the whole plan's main loop
constexpr int Edges = 5;

const TPlanPort Clock{"RB.0", "portb0"};
const TPlanPort Reset{"RB.1", "portb1"};

// All counters count the rising edges of one pin; their outputs stay open.
TOZaehler* AddCounter(int index)
{
    CurrentPage = 0;
    auto* counter = static_cast<TOZaehler*>(CreateObjectByType(otZaehler, 100 + 40 * (index % 50), 100 + 200 * (index / 50)));
    counter->OutputCount = 1;
    counter->Layout();
    counter->Clock->SetSignalName(Clock.Signal);
    counter->Reset->SetSignalName(Reset.Signal);
    return counter;
}

// The counters of a plan on the device, as many as fit in its RAM.
int CountersThatFit(const std::string& device)
{
    TSourceProject project(device);
    EXPECT_TRUE(project.Loaded());
    for (int n = 0; n < 1000; ++n) {
        AddCounter(n);
        TidyProject();
        AllocateRam();
        if (project.Shown(NoMemoryMessage))
            return n;
        if (!project.Sink.Messages.empty())
            return -1;
    }
    return -1;
}

class FullRamPlan : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(FullRamPlan, CountersFillTheRealRamAndAllCountAlike)
{
    const std::string device = GetParam();
    const int fit = CountersThatFit(device);
    // 192 bytes less the W-save byte and its bank-1 twin, the system bytes
    // and one flag bit per counter: well past the 176 bytes below 0x70/0xF0.
    ASSERT_GT(fit, 150) << "the build never reported that the RAM is full";

    TSourceProject project(device);
    ASSERT_TRUE(project.Loaded());
    std::vector<TOZaehler*> counters;
    for (int n = 0; n < fit; ++n)
        counters.push_back(AddCounter(n));
    TTempDir dir;
    TPicSim sim;
    TAssembly assembly;
    ASSERT_TRUE(BuildPlanProgram(project.Sink, dir.File("full.asm"), sim, assembly));
    EXPECT_EQ(PicDevice.RamSize, 192);
    EXPECT_GT(UsedRamBytes, 180u);
    for (size_t a = 0x100; a <= LastRamMapIndex(); ++a)
        EXPECT_FALSE(!RamMap[a].Special && !RamMap[a].Names.empty()) << "variable in a mirror: " << RamMap[a].Names;

    TTimedRun run;
    run.Processor = GpsimProcessor(device);
    TInputWave clock{Clock.Pin, {}}, reset{Reset.Pin, {{0, false}}};
    for (int edge = 0; edge < Edges; ++edge) {
        clock.Changes.push_back({StartCycle + 2 * edge * HalfPeriod, true});
        clock.Changes.push_back({StartCycle + (2 * edge + 1) * HalfPeriod, false});
    }
    run.Inputs = {clock, reset};
    run.ReadCycles = {StartCycle + 2 * Edges * HalfPeriod + HalfPeriod};
    for (TOZaehler* counter : counters)
        run.ReadRam.push_back(static_cast<uint32_t>(assembly.Symbols.at(counter->Name)));
    const TTimedResult result = RunTimed(assembly.CodFile, run);
    ASSERT_TRUE(result.Ran) << result.Log;
    EXPECT_FALSE(result.InvalidAccess) << result.Log;
    ASSERT_EQ(result.Readings.size(), 1u);
    for (size_t c = 0; c < counters.size(); ++c)
        EXPECT_EQ(result.Readings[0][c], static_cast<uint32_t>(Edges))
            << counters[c]->Name << " at " << run.ReadRam[c];
}

INSTANTIATE_TEST_SUITE_P(BanksTwoAndThreeMirrorZeroAndOne, FullRamPlan, ::testing::Values("PIC16F873A", "PIC16F874A"));
