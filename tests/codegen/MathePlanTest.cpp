// Arithmetic blocks compiled by the compile driver, assembled by gpasm and
// run in gpsim: after stretches of stepped operands every result variable
// equals the blocks' own simulation, over the four functions on 8..32-bit
// variables and constants, with overflow and division by zero.

#include "StepPlan.h"

#include "blocks/logic/OMathe.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/Settings.h"

#include <gtest/gtest.h>

#include <span>

namespace {

struct TMatheSpec {
    uint8_t Function, Width;
    const char* A;
    const char* B;
};

constexpr uint32_t Max32 = 0xFFFFFFFF;

// The baseline device has RAM and stack for the 8-bit routines only.
const TMatheSpec smallPlan[] = {
    {mfAdd, 0, "A8", "B8"},     {mfSubtract, 0, "A8", "B8"}, {mfMultiply, 0, "A8", "B8"},
    {mfDivide, 0, "A8", "B8"},  {mfSubtract, 0, "200", "B8"}, {mfAdd, 0, "200", "100"},
};
const TMatheSpec fullPlan[] = {
    {mfAdd, 0, "A8", "B8"},         {mfSubtract, 0, "A8", "B8"},      {mfMultiply, 0, "A8", "B8"},
    {mfDivide, 0, "A8", "B8"},      {mfAdd, 1, "A16", "B16"},         {mfSubtract, 1, "A16", "B16"},
    {mfMultiply, 1, "A16", "B16"},  {mfDivide, 1, "A16", "B16"},      {mfAdd, 2, "A32", "B32"},
    {mfSubtract, 2, "A32", "B32"},  {mfMultiply, 2, "A32", "B32"},    {mfDivide, 2, "A32", "B32"},
    {mfAdd, 3, "A32", "B32"},       {mfSubtract, 3, "A32", "B32"},    {mfMultiply, 3, "A32", "B32"},
    {mfDivide, 3, "A32", "B32"},    {mfSubtract, 0, "200", "B8"},     {mfAdd, 1, "A16", "65535"},
    {mfDivide, 1, "60000", "B16"},  {mfMultiply, 3, "A32", "3"},      {mfAdd, 0, "200", "100"},
    {mfSubtract, 0, "5", "7"},      {mfMultiply, 1, "300", "300"},    {mfDivide, 3, "4000000000", "7"},
};

const std::vector<TStepVariable> inputs = {{"A8", 1}, {"B8", 1}, {"A16", 2}, {"B16", 2}, {"A32", 4}, {"B32", 4}};

std::vector<std::vector<uint32_t>> InputRows()
{
    return RandomWalkRows({{0, 1, 7, 100, 128, 200, 255},
                           {0, 1, 3, 7, 100, 255},
                           {0, 1, 255, 256, 1000, 0x8000, 0xFFFF},
                           {0, 1, 3, 255, 256, 0x8000, 0xFFFF},
                           {0, 1, 0xFFFFFF, 0x1000000, 0x7FFFFFFF, 3000000000u, Max32},
                           {0, 1, 2, 0x10000, 0xFFFFFF, 0x80000000, Max32}},
                          24, 47);
}

const char* const devices[] = {"PIC12F509", "PIC16F887", "PIC16F1825", "PIC18F4520"};

class MathePlan : public ::testing::TestWithParam<std::tuple<int, bool>> {};

} // namespace

TEST_P(MathePlan, ResultsFollowTheSimulation)
{
    const std::string device = devices[std::get<0>(GetParam())];
    TSourceProject project(device);
    ASSERT_TRUE(project.Loaded()) << device;
    EnvSettings.Optimize = std::get<1>(GetParam());
    CurrentPage = 0;
    TStepPlan plan(inputs, InputRows());

    const bool small = device == "PIC12F509";
    const std::span<const TMatheSpec> specs = small ? std::span<const TMatheSpec>(smallPlan)
                                                    : std::span<const TMatheSpec>(fullPlan);
    std::vector<TStepVariable> read;
    int y = 100;
    for (const TMatheSpec& spec : specs) {
        auto* block = static_cast<TOMathe*>(CreateObjectByType(otMathe, 600, y += 100));
        block->Function = spec.Function;
        block->DataWidth = spec.Width;
        block->Layout();
        block->A->SetSignalName(spec.A);
        block->B->SetSignalName(spec.B);
        const std::string out = "R" + std::to_string(read.size());
        block->Out->SetSignalName(out);
        read.push_back({out, block->Out->ByteWidth()});
    }
    ASSERT_TRUE(plan.Build(project, device));

    for (size_t steps : {size_t{9}, size_t{24}}) {
        const auto pic = plan.RunOnPic(steps, read);
        plan.RunInSimulation(steps);
        for (size_t i = 0; i < read.size(); ++i) {
            const uint32_t* simulated = FindSignal(read[i].Name);
            ASSERT_NE(simulated, nullptr) << read[i].Name;
            EXPECT_EQ(pic.at(read[i].Name), *simulated)
                << device << " optimize " << EnvSettings.Optimize << " steps " << steps << " function "
                << int(specs[i].Function) << " width " << int(specs[i].Width) << " " << specs[i].A << " "
                << specs[i].B;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, MathePlan, ::testing::Combine(::testing::Range(0, 4), ::testing::Bool()));

// The baseline core's SUBLW substitute needs a scratch byte; a plan whose
// only block subtracts a variable from a constant must get it without any
// block asking, and compute 200 - B8 modulo 256.
TEST(MatheAlonePlan, ConstantMinusVariableBuildsAndComputesOnTheBaselineCore)
{
    TSourceProject project("PIC12F509");
    ASSERT_TRUE(project.Loaded());
    CurrentPage = 0;
    const std::vector<uint32_t> values = {0, 1, 7, 100, 199, 200, 201, 255};
    std::vector<std::vector<uint32_t>> rows;
    for (uint32_t b : values)
        rows.push_back({b});
    TStepPlan plan({{"B8", 1}}, rows);
    auto* block = static_cast<TOMathe*>(CreateObjectByType(otMathe, 600, 200));
    block->Function = mfSubtract;
    block->DataWidth = 0;
    block->Layout();
    block->A->SetSignalName("200");
    block->B->SetSignalName("B8");
    block->Out->SetSignalName("R0");
    ASSERT_TRUE(plan.Build(project, "PIC12F509"));
    for (const auto& m : project.Sink.Messages)
        ADD_FAILURE() << m.Heading << ": " << m.Text;

    for (size_t steps = 1; steps <= values.size(); ++steps)
        EXPECT_EQ(plan.RunOnPic(steps, {{"R0", 1}}).at("R0"), (200 - values[steps - 1]) & 0xFF) << "B8 = " << values[steps - 1];
}
