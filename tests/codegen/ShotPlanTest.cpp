// One-shots compiled by the compile driver, assembled by gpasm and run in
// gpsim pass by pass: an input held high gives exactly one pulse of one
// pass, the delayed variant one pass later, a one-pass input pulse still a
// full output pulse, an inverted input reacts to the falling wire; every
// pass equals the one-shots' own simulation.

#include "StepPlan.h"

#include "blocks/periph/OShot.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"

#include <gtest/gtest.h>

namespace {

// STIM.0 drives the plain and the delayed one-shot, STIM.1 (active low) the
// inverted one. The input is held high for five passes, then pulsed for one.
const std::vector<std::vector<uint32_t>> stimulus = {
    {0b10}, {0b10}, {0b01}, {0b01}, {0b01}, {0b01}, {0b01}, {0b10}, {0b10},
    {0b01}, {0b10}, {0b10}, {0b00}, {0b00}, {0b00}, {0b10}, {0b10}, {0b10},
};
// PULS.0 plain, PULS.1 delayed, PULS.2 inverted input (plain), per pass.
const char* const wantedPulses[] = {
    "000", "000", "101", "010", "000", "000", "000", "000", "000",
    "101", "010", "000", "001", "000", "000", "000", "000", "000",
};

TOShot* AddShot(const std::string& name, bool delayed, const std::string& in, bool inverted, int output)
{
    auto* shot = static_cast<TOShot*>(CreateObjectByType(otShot, 100, 100 + 100 * output));
    shot->Name = name;
    shot->Delayed = delayed ? 1 : 0;
    shot->Input->SetSignalName(in);
    shot->Input->Inverted = inverted ? 1 : 0;
    shot->Output->SetSignalName("PULS." + std::to_string(output));
    return shot;
}

void BuildPlan()
{
    AddShot("OSA", false, "STIM.0", false, 0);
    AddShot("OSB", true, "STIM.0", false, 1);
    AddShot("OSC", false, "STIM.1", true, 2);
}

int PulseBit(uint32_t byte, int output) { return static_cast<int>((byte >> output) & 1); }

const char* const devices[] = {"PIC12F509", "PIC16F887", "PIC16F1825", "PIC18F4520"};

class ShotPlan : public ::testing::TestWithParam<std::tuple<int, bool>> {};

} // namespace

TEST_P(ShotPlan, OnePassPulsesEqualTheSimulation)
{
    const std::string device = devices[std::get<0>(GetParam())];
    TSourceProject project(device);
    ASSERT_TRUE(project.Loaded()) << device;
    EnvSettings.Optimize = std::get<1>(GetParam());
    CurrentPage = 0;
    TStepPlan plan({{"STIM", 1}}, stimulus);
    BuildPlan();
    ASSERT_TRUE(plan.Build(project, device));

    const size_t passes = stimulus.size();
    ASSERT_EQ(std::size(wantedPulses), passes);
    for (size_t pass = 0; pass < passes; ++pass) {
        const uint32_t pulses = plan.RunOnPic(pass + 1, {{"PULS"}}).at("PULS");
        plan.RunInSimulation(pass + 1);
        for (int output = 0; output < 3; ++output) {
            const std::string where = device + " optimize " + std::to_string(EnvSettings.Optimize) + " pass " +
                                      std::to_string(pass) + " PULS." + std::to_string(output);
            const int want = wantedPulses[pass][output] - '0';
            EXPECT_EQ(PulseBit(pulses, output), want) << where << " (PIC)";
            EXPECT_EQ(TStepPlan::OutputLevel("PULS." + std::to_string(output)), want) << where << " (simulation)";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, ShotPlan, ::testing::Combine(::testing::Range(0, 4), ::testing::Bool()));
