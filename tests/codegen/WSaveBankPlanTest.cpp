// The interrupt's W save on every mid-range device gpsim models: a clock
// generator runs from the timer interrupt while the main code spends most of
// its time in the device's highest bank holding a value in W. A W save that
// is not RAM in that bank stops gpsim at the write; a W that comes back
// wrong sends the main code into a dead loop, and the clock stops.

#include "ChangeProbe.h"
#include "PlanCompile.h"
#include "SourceProject.h"
#include "TimedRun.h"

#include "blocks/logic/OTimer.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "model/WSaveBank.h"
#include "model/Timing.h"
#include "support/ClockBlock.h"
#include "support/PicSim.h"
#include "support/TempDir.h"
#include "support/TestProgram.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// gpsim's mid-range devices; it cannot create the 16CR83/84.
const char* const gpsimMidRange[] = {
    "PIC12F629", "PIC12F675", "PIC12F683", "PIC16C61",   "PIC16C62",   "PIC16C62A",  "PIC16CR62", "PIC16C63",
    "PIC16C64",  "PIC16C65",  "PIC16C65A", "PIC16C71",   "PIC16C712",  "PIC16C716",  "PIC16C72",  "PIC16C73",
    "PIC16C74",  "PIC16C84",  "PIC16F73",  "PIC16F74",   "PIC16F716",  "PIC16F83",   "PIC16F84",  "PIC16F87",
    "PIC16F88",  "PIC16F882", "PIC16F883", "PIC16F884",  "PIC16F886",  "PIC16F887",  "PIC16F627", "PIC16F627A",
    "PIC16F628", "PIC16F628A", "PIC16F630", "PIC16F631", "PIC16F648",  "PIC16F648A", "PIC16F676", "PIC16F677",
    "PIC16F684", "PIC16F685", "PIC16F687", "PIC16F689",  "PIC16F690",  "PIC16F818",  "PIC16F819", "PIC16F871",
    "PIC16F873", "PIC16F874", "PIC16F876", "PIC16F877",  "PIC16F873A", "PIC16F874A", "PIC16F876A", "PIC16F877A",
    "PIC16F913", "PIC16F914", "PIC16F916", "PIC16F917",
};

// gpsim's own faults: where it lacks RAM of the chip that the W save or the
// RAM clearing reaches.
struct TGpsimGap {
    const char* Device;
    bool Runs; // with the breaks on invalid registers off
    const char* Why;
};
const TGpsimGap gpsimGaps[] = {
    {"PIC16F716", false, "gpsim lacks the mirror of 0x70-0x7F at 0xF0-0xFF, where the W save lies"},
    {"PIC16F689", true, "gpsim models the 16F687's RAM: no 0xC0-0xEF to clear"},
    {"PIC16F886", true, "gpsim lacks bank 2's RAM 0x110-0x16F to clear"},
};

const TGpsimGap* GpsimGapOf(const std::string& device)
{
    for (const TGpsimGap& gap : gpsimGaps)
        if (device == gap.Device)
            return &gap;
    return nullptr;
}

constexpr uint32_t HeldW = 0xA5;
constexpr int SpinChecks = 40; // about 160 cycles in the highest bank per pass
constexpr uint16_t HalfPeriodMs = 2;
constexpr uint64_t FirstReading = 50000;
constexpr uint64_t Stretch = 200000; // 200 ms at 4 MHz

// Selects the device's highest bank without the emitter, holds W there and
// checks it SpinChecks times; a W that changed ends in W_LOST for good.
void AddHighBankSpin()
{
    TDeclaringElement& spin = AddElement("SPIN_SEEN");
    spin.MainCode = [] {
        const int highest = PicDevice.RamBanks - 1;
        if (highest & 1)
            GenUnbanked("BSF STATUS,RP0");
        if (highest & 2)
            GenUnbanked("BSF STATUS,RP1");
        GenUnbanked("MOVLW " + std::to_string(HeldW));
        for (int k = 0; k < SpinChecks; ++k) {
            GenUnbanked("XORLW " + std::to_string(HeldW));
            GenUnbanked("BTFSS STATUS,Z");
            GenUnbanked("GOTO W_LOST");
            GenUnbanked("XORLW " + std::to_string(HeldW));
        }
        GenUnbanked("BCF STATUS,RP0");
        GenUnbanked("BCF STATUS,RP1");
        GenForgetBank();
        GenUnbanked("GOTO W_KEPT");
        GenLabel("W_LOST");
        GenUnbanked("GOTO W_LOST");
        GenLabel("W_KEPT");
    };
}

// Builds the plan on the loaded device and runs it: the count of clock
// changes over the stretch, or a failure.
void ExpectClockRunsWithWHeldInTheHighestBank(TSourceProject& project, const std::string& device)
{
    CurrentPage = 0;
    AddChangeProbe("PROBE", AddFixedClock(HalfPeriodMs, "CLOCK.0")->Output->GetOperand());
    AddHighBankSpin();

    TTempDir dir;
    TPicSim sim;
    TAssembly assembly;
    ASSERT_TRUE(BuildPlanProgram(project.Sink, dir.File("wsave.asm"), sim, assembly));
    TTimedRun run;
    run.Processor = GpsimProcessor(device);
    run.BreakOnInvalidAccess = !GpsimGapOf(device);
    run.ReadRam = {static_cast<uint32_t>(assembly.Symbols.at("PROBE")),
                   static_cast<uint32_t>(assembly.Symbols.at("PROBE_1"))};
    run.ReadCycles = {FirstReading, FirstReading + Stretch};
    const TTimedResult result = RunTimed(assembly.CodFile, run);
    ASSERT_TRUE(result.Ran) << result.Log;
    EXPECT_FALSE(run.BreakOnInvalidAccess && result.InvalidAccess) << result.Log;
    const auto count = [&](size_t reading) {
        return static_cast<int>(result.Readings[reading][0] | result.Readings[reading][1] << 8);
    };
    const int expected = static_cast<int>(Stretch / (HalfPeriodMs * 4 * TimerTickCycles));
    EXPECT_NEAR(count(1) - count(0), expected, 1);
}

class WSaveBankPlan : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(WSaveBankPlan, ClockRunsWhileTheMainCodeHoldsWInTheHighestBank)
{
    TSourceProject project(GetParam());
    if (!project.Loaded())
        GTEST_SKIP() << GetParam() << " is not in PIC.DAT";
    if (const TGpsimGap* gap = GpsimGapOf(GetParam()); gap && !gap->Runs)
        GTEST_SKIP() << gap->Why;
    ASSERT_TRUE(Core14Bit && PicDevice.HasInterrupts);
    ExpectClockRunsWithWHeldInTheHighestBank(project, GetParam());
}

INSTANTIATE_TEST_SUITE_P(GpsimMidRange, WSaveBankPlan, ::testing::ValuesIn(gpsimMidRange),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A 16C72 whose user keeps bank 1's RAM (0xA0-0xBF) has no offset that is RAM
// in every bank, as a 16C620 (which gpsim lacks) has none: the entry leaves
// bank 1 before it saves W in bank 0, and brings the bank back at the exit.
TEST(WSaveBank0Only, ClockRunsWhenNoOffsetIsRamInEveryBank)
{
    TSourceProject project("PIC16C72");
    ASSERT_TRUE(project.Loaded());
    ProjectSettings.UserRamStart = 0xA0;
    ProjectSettings.UserRamEnd = 0xBF;
    ExpectClockRunsWithWHeldInTheHighestBank(project, "PIC16C72");
    EXPECT_TRUE(WSaveBank0Only);
    int address = 0;
    int mask = 0;
    ASSERT_TRUE(FindRegister("SYS_WSAV", address, mask));
    EXPECT_LT(address, 0x80);
    ProjectSettings.UserRamStart = ProjectSettings.UserRamEnd = 0;
}
