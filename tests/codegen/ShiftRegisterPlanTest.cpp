// Plans with shift registers compiled by the compile driver, assembled by
// gpasm and run in gpsim: after every stretch of clock and data steps the
// registers, their outputs and QS equal the elements' own simulation.

#include "StepPlan.h"

#include "blocks/logic/OSRegist.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/Settings.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TOSRegist* AddRegister(const std::string& name, bool shiftRight, uint8_t outputs, int y)
{
    auto* block = static_cast<TOSRegist*>(CreateObjectByType(otSRegist, 400, y));
    block->Name = name;
    block->ShiftRight = shiftRight;
    block->OutputCount = outputs;
    block->Layout();
    return block;
}

// STIM bits: 0 D, 1 CLK, 2 RES of the left register; 3 D, 4 CLK, 5 RES of the
// right one, whose clock and reset are active low. OUTL, OUTR and QSV take
// the outputs.
void BuildPlan()
{
    TOSRegist* left = AddRegister("SRLA", false, 8, 100);
    left->D->SetSignalName("STIM.0");
    left->Clock->SetSignalName("STIM.1");
    left->Reset->SetSignalName("STIM.2");
    for (int k = 0; k < 8; ++k)
        left->Outputs[k]->SetSignalName("OUTL." + std::to_string(k));
    left->Outputs[2]->Inverted = 1;
    left->QS->SetSignalName("QSV.0");

    TOSRegist* right = AddRegister("SRLB", true, 3, 400);
    right->D->SetSignalName("STIM.3");
    right->Clock->SetSignalName("STIM.4");
    right->Clock->Inverted = 1;
    right->Reset->SetSignalName("STIM.5");
    right->Reset->Inverted = 1;
    right->D->Inverted = 1;
    for (int k = 0; k < 3; ++k)
        right->Outputs[k]->SetSignalName("OUTR." + std::to_string(k));
    right->QS->SetSignalName("QSV.1");
}

// Clock levels alternate so edges come often; data and reset change at random.
std::vector<std::vector<uint32_t>> StimulusRows()
{
    std::mt19937 random(7);
    std::vector<std::vector<uint32_t>> rows;
    for (uint32_t i = 0; i < 48; ++i) {
        uint32_t bits = 0;
        bits |= random() & 1;                             // D left
        bits |= (i % 2) << 1;                             // CLK left
        bits |= (random() % 29 == 0 ? 1u : 0u) << 2;      // RES left, now and then
        bits |= (random() & 1) << 3;                      // D right
        bits |= ((i / 2) % 2) << 4;                       // CLK right, slower
        bits |= (random() % 23 == 0 ? 0u : 1u) << 5;      // RES right (active low)
        rows.push_back({bits});
    }
    return rows;
}

const char* const devices[] = {"PIC12F509", "PIC16F887", "PIC16F1825", "PIC18F4520"};

class ShiftRegisterPlan : public ::testing::TestWithParam<std::tuple<int, bool>> {};

} // namespace

TEST_P(ShiftRegisterPlan, RegistersAndOutputsFollowTheSimulation)
{
    const std::string device = devices[std::get<0>(GetParam())];
    TSourceProject project(device);
    ASSERT_TRUE(project.Loaded()) << device;
    EnvSettings.Optimize = std::get<1>(GetParam());
    CurrentPage = 0;
    TStepPlan plan({{"STIM", 1}}, StimulusRows());
    BuildPlan();
    ASSERT_TRUE(plan.Build(project, device));

    for (size_t steps : {size_t{11}, size_t{30}, size_t{48}}) {
        const auto pic = plan.RunOnPic(steps, {{"SRLA"}, {"SRLB"}, {"OUTL"}, {"OUTR"}, {"QSV"}});
        plan.RunInSimulation(steps);
        const std::string where = device + " optimize " + std::to_string(EnvSettings.Optimize) + " steps " +
                                  std::to_string(steps);
        EXPECT_EQ(pic.at("SRLA"), *FindSignal("SRLA")) << where;
        EXPECT_EQ(pic.at("SRLB"), *FindSignal("SRLB")) << where;
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(int((pic.at("OUTL") >> k) & 1), TStepPlan::OutputLevel("OUTL." + std::to_string(k)))
                << where << " Q" << k + 1;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(int((pic.at("OUTR") >> k) & 1), TStepPlan::OutputLevel("OUTR." + std::to_string(k)))
                << where << " Q" << k + 1;
        EXPECT_EQ(int(pic.at("QSV") & 1), TStepPlan::OutputLevel("QSV.0")) << where;
        EXPECT_EQ(int((pic.at("QSV") >> 1) & 1), TStepPlan::OutputLevel("QSV.1")) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, ShiftRegisterPlan, ::testing::Combine(::testing::Range(0, 4), ::testing::Bool()));
