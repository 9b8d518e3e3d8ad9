// Up/down counters compiled by the compile driver, assembled by gpasm and
// run in gpsim with stepped reset, clock and direction bits: counts and bit
// outputs follow the counters' own simulation, through reset values, wraps
// at both ends of 8 and 16 bits, a high byte carried and borrowed, inverted
// pins and an active-low reset.

#include "StepPlan.h"

#include "blocks/logic/OVRZaehl.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/Settings.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Bits of the stepped input byte IN.
constexpr int ResetBit = 0, ClockBit = 1, DownBit = 2, LowResetBit = 3;

std::string In(int bit) { return "IN." + std::to_string(bit); }

struct TCounterSpec {
    const char* Name;
    uint8_t Type;
    uint16_t ResetValue;
    uint8_t Outputs;
    bool InvertClock, InvertDirection, LowReset;
    int InvertedOutput; // -1 for none
};

const TCounterSpec counters[] = {
    {"UP8", vzt8Bit, 250, 8, false, false, false, 3},   // wraps up past 255
    {"DN16", vzt16Bit, 257, 16, true, false, false, 9}, // borrows from the high byte
    {"LOW8", vzt8Bit, 0, 2, false, true, true, -1},     // wraps down past 0
    {"TOP16", vzt16Bit, 65534, 0, false, false, false, -1},
};

// Output bit k of a counter: bytes "<name>Q" and "<name>Q_HI".
std::string OutputSignal(const TCounterSpec& spec, int k)
{
    return std::string(spec.Name) + (k < 8 ? "Q." : "QH.") + std::to_string(k % 8);
}

// No reset at first, so the counters start from their reset values by
// themselves; then random clock levels, direction changes and rare resets.
std::vector<std::vector<uint32_t>> InputRows()
{
    std::mt19937 random(31);
    std::bernoulli_distribution toggle(0.7), turn(0.15), reset(0.04), lowReset(0.06);
    std::vector<std::vector<uint32_t>> rows{{1u << LowResetBit}};
    bool clock = false;
    bool down = false;
    for (int i = 0; i < 80; ++i) {
        clock = toggle(random) ? !clock : clock;
        down = turn(random) ? !down : down;
        const uint32_t in = (reset(random) ? 1u << ResetBit : 0) | (clock ? 1u << ClockBit : 0) |
                            (down ? 1u << DownBit : 0) | (lowReset(random) ? 0 : 1u << LowResetBit);
        rows.push_back({in});
    }
    return rows;
}

const char* const devices[] = {"PIC12F509", "PIC16F887", "PIC16F1825", "PIC18F4520"};

class VRZaehlPlan : public ::testing::TestWithParam<std::tuple<int, bool>> {};

} // namespace

TEST_P(VRZaehlPlan, CountsAndOutputsFollowTheSimulation)
{
    const std::string device = devices[std::get<0>(GetParam())];
    TSourceProject project(device);
    ASSERT_TRUE(project.Loaded()) << device;
    EnvSettings.Optimize = std::get<1>(GetParam());
    CurrentPage = 0;
    TStepPlan plan({{"IN", 1}}, InputRows());

    std::vector<TStepVariable> read;
    int y = 100;
    for (const TCounterSpec& spec : counters) {
        auto* counter = static_cast<TOVRZaehl*>(CreateObjectByType(otVRZaehl, 600, y += 400));
        counter->SetName(spec.Name);
        counter->CounterType = spec.Type;
        counter->ResetValue = spec.ResetValue;
        counter->OutputCount = spec.Outputs;
        counter->Layout();
        counter->Reset->Inverted = spec.LowReset ? 1 : 0;
        counter->Reset->SetSignalName(In(spec.LowReset ? LowResetBit : ResetBit));
        counter->Clock->Inverted = spec.InvertClock ? 1 : 0;
        counter->Clock->SetSignalName(In(ClockBit));
        counter->Direction->Inverted = spec.InvertDirection ? 1 : 0;
        counter->Direction->SetSignalName(In(DownBit));
        for (int k = 0; k < spec.Outputs; ++k) {
            counter->Outputs[k]->Inverted = k == spec.InvertedOutput ? 1 : 0;
            counter->Outputs[k]->SetSignalName(OutputSignal(spec, k));
        }
        read.push_back({spec.Name, TOVRZaehl::Bits(spec.Type) / 8});
        if (spec.Outputs > 0)
            read.push_back({spec.Name + std::string("Q"), 1});
        if (spec.Outputs > 8)
            read.push_back({spec.Name + std::string("QH"), 1});
    }
    ASSERT_TRUE(plan.Build(project, device));

    for (size_t steps : {size_t{1}, size_t{30}, size_t{81}}) {
        const auto pic = plan.RunOnPic(steps, read);
        plan.RunInSimulation(steps);
        for (const TCounterSpec& spec : counters) {
            const uint32_t* count = FindSignal(spec.Name);
            ASSERT_NE(count, nullptr) << spec.Name;
            EXPECT_EQ(pic.at(spec.Name), *count) << device << " optimize " << EnvSettings.Optimize << " steps "
                                                 << steps << " " << spec.Name;
            for (int k = 0; k < spec.Outputs; ++k) {
                const std::string byte = spec.Name + std::string(k < 8 ? "Q" : "QH");
                EXPECT_EQ(int((pic.at(byte) >> (k % 8)) & 1), TStepPlan::OutputLevel(OutputSignal(spec, k)))
                    << device << " optimize " << EnvSettings.Optimize << " steps " << steps << " "
                    << OutputSignal(spec, k);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, VRZaehlPlan, ::testing::Combine(::testing::Range(0, 4), ::testing::Bool()));
