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

// One block of the plan: Function is an mf value, Width is the block's DataWidth index, and A and
// B are either input variable names or decimal constants.
struct TMatheSpec {
    uint8_t Function, Width;
    const char* A;
    const char* B;
};

// The top value of the 32-bit columns, so sums and products of the widest operands overflow.
constexpr uint32_t Max32 = 0xFFFFFFFF;

// The baseline device has RAM and stack for the 8-bit routines only.
const TMatheSpec smallPlan[] = {
    {mfAdd, 0, "A8", "B8"},     {mfSubtract, 0, "A8", "B8"}, {mfMultiply, 0, "A8", "B8"},
    {mfDivide, 0, "A8", "B8"},  {mfSubtract, 0, "200", "B8"}, {mfAdd, 0, "200", "100"},
};
// The first sixteen rows pair each function with each width on variables only. The rest mix in
// constants that overflow their width, such as 200 + 100 at width 0 or 300 * 300 at width 1, a
// negative difference 5 - 7, and constant divisors. Division by zero comes from B8, B16 or B32
// stepping through 0.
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

// Name and byte count of each stepped variable; the order must match the columns passed to
// RandomWalkRows in InputRows.
const std::vector<TStepVariable> inputs = {{"A8", 1}, {"B8", 1}, {"A16", 2}, {"B16", 2}, {"A32", 4}, {"B32", 4}};

std::vector<std::vector<uint32_t>> InputRows()
{
    // Each list holds the values one column of `inputs` walks among. Each list includes 0, so
    // every divisor meets zero, and also the largest value of its width, so additions and
    // multiplications overflow.
    return RandomWalkRows({{0, 1, 7, 100, 128, 200, 255},
                           {0, 1, 3, 7, 100, 255},
                           {0, 1, 255, 256, 1000, 0x8000, 0xFFFF},
                           {0, 1, 3, 255, 256, 0x8000, 0xFFFF},
                           {0, 1, 0xFFFFFF, 0x1000000, 0x7FFFFFFF, 3000000000u, Max32},
                           {0, 1, 2, 0x10000, 0xFFFFFF, 0x80000000, Max32}},
                          24, 47);
}

// Indexed by the first test parameter. Only "PIC12F509" gets smallPlan below, so its position in
// this list does not matter.
const char* const devices[] = {"PIC12F509", "PIC16F887", "PIC16F1825", "PIC18F4520"};

// An arithmetic block of the function and width, below the previous one.
TOMathe* AddMathe(uint8_t function, uint8_t width, int& y)
{
    // y is shared through the reference, so each block sits 100 below the one placed before it.
    // Layout runs after Function and DataWidth are set and before the caller names A, B and Out.
    auto* block = static_cast<TOMathe*>(CreateObjectByType(otMathe, 600, y += 100));
    block->Function = function;
    block->DataWidth = width;
    block->Layout();
    return block;
}

// Parameters are the index into devices and the value of EnvSettings.Optimize.
class MathePlan : public ::testing::TestWithParam<std::tuple<int, bool>> {};

} // namespace

TEST_P(MathePlan, ResultsFollowTheSimulation)
{
    const std::string device = devices[std::get<0>(GetParam())];
    TSourceProject project(device);
    ASSERT_TRUE(project.Loaded()) << device;
    // EnvSettings is global state, so it is set again for each instance. CurrentPage 0 places the
    // blocks on the first page.
    EnvSettings.Optimize = std::get<1>(GetParam());
    CurrentPage = 0;
    TStepPlan plan(inputs, InputRows());

    const bool small = device == "PIC12F509";
    const std::span<const TMatheSpec> specs = small ? std::span<const TMatheSpec>(smallPlan)
                                                    : std::span<const TMatheSpec>(fullPlan);
    std::vector<TStepVariable> read;
    int y = 100;
    for (const TMatheSpec& spec : specs) {
        TOMathe* block = AddMathe(spec.Function, spec.Width, y);
        block->A->SetSignalName(spec.A);
        block->B->SetSignalName(spec.B);
        // Outputs are named R0, R1 and so on by their index in read, so read[i] always belongs to
        // specs[i]. That pairing is used in the failure message below.
        const std::string out = "R" + std::to_string(read.size());
        block->Out->SetSignalName(out);
        read.push_back({out, block->Out->ByteWidth()});
    }
    // Built once all blocks exist; both runs below reuse this one build.
    ASSERT_TRUE(plan.Build(project, device));

    // Two lengths of run, each compared on its own, so a fault that only shows after a few steps
    // is not hidden by later steps.
    for (size_t steps : {size_t{9}, size_t{24}}) {
        const auto pic = plan.RunOnPic(steps, read);
        plan.RunInSimulation(steps);
        for (size_t i = 0; i < read.size(); ++i) {
            // The simulated value of the output; a null result means the simulation has no such
            // signal.
            const uint32_t* simulated = FindSignal(read[i].Name);
            ASSERT_NE(simulated, nullptr) << read[i].Name;
            // pic.at throws if the PIC run did not return the name, which also fails the test.
            EXPECT_EQ(pic.at(read[i].Name), *simulated)
                << device << " optimize " << EnvSettings.Optimize << " steps " << steps << " function "
                << int(specs[i].Function) << " width " << int(specs[i].Width) << " " << specs[i].A << " "
                << specs[i].B;
        }
    }
}

// Four devices times two Optimize values make eight instances.
INSTANTIATE_TEST_SUITE_P(Devices, MathePlan, ::testing::Combine(::testing::Range(0, 4), ::testing::Bool()));

namespace {

// The only parameter is the device index; Optimize is fixed to true in the test.
class MatheAccumulatorPlan : public ::testing::TestWithParam<int> {};

// Keeps the low 8 * bytes bits, for example Masked(300, 1) = 44. Four or more bytes take the plain
// 32-bit cast, because 1u << 32 would be undefined.
uint32_t Masked(uint64_t value, int bytes) { return bytes >= 4 ? static_cast<uint32_t>(value) : value & ((1u << (8 * bytes)) - 1); }

// The chip's arithmetic on operands of `bytes` bytes into a result of `resultBytes`.
uint32_t Arithmetic(uint8_t function, int bytes, int resultBytes, uint32_t a, uint32_t b)
{
    // Operands are cut to their own width first, so a 32-bit D value fed to a 2-byte block counts
    // only by its low 16 bits.
    a = Masked(a, bytes);
    b = Masked(b, bytes);
    switch (function) {
    case mfAdd: return Masked(uint64_t{a} + b, resultBytes);
    // The difference wraps in 32 bits before masking: 5 - 7 on one byte gives 0xFFFFFFFE, then
    // 0xFE.
    case mfSubtract: return Masked(a - b, resultBytes);
    case mfMultiply: return Masked(uint64_t{a} * b, resultBytes);
    // mfDivide and any other function land here. A zero divisor gives all ones of the result
    // width, for example 0xFF for one byte.
    default: return b == 0 ? Masked(0xFFFFFFFF, resultBytes) : Masked(a / b, resultBytes);
    }
}

} // namespace

// OUT := OUT op D and OUT := D op OUT, pass after pass, against the values
// worked out here: byte k of the result must not be written before byte k
// of the operand it replaces was read.
TEST_P(MatheAccumulatorPlan, OutputThatIsAlsoAnOperandAccumulatesOverThePasses)
{
    const std::string device = devices[GetParam()];
    TSourceProject project(device);
    ASSERT_TRUE(project.Loaded()) << device;
    EnvSettings.Optimize = true;
    CurrentPage = 0;
    // Column 0 feeds D8 and column 1 feeds D32; these same rows are replayed by the reference loop
    // below.
    const auto rows = RandomWalkRows({{1, 3, 200, 255}, {1, 7, 0x1234, 0x89ABCDEF, Max32}}, 24, 5);
    TStepPlan plan({{"D8", 1}, {"D32", 4}}, rows);

    const bool small = device == "PIC12F509";
    struct TCase {
        uint8_t Function, Width;
        bool OutIsA;
    };
    std::vector<TCase> cases;
    // On the PIC12F509 only width 0 and the functions up to mfSubtract are built. Every other
    // device gets all four functions at widths 0 to 3, each in both operand orders.
    for (uint8_t function : {mfAdd, mfSubtract, mfMultiply, mfDivide})
        for (uint8_t width = 0; width <= (small ? 0 : 3); ++width)
            for (bool outIsA : {true, false})
                if (!small || function <= mfSubtract)
                    cases.push_back({function, width, outIsA});
    // Filled in step with cases, so read[i] always belongs to cases[i].
    std::vector<TStepVariable> read;
    int y = 100;
    for (const TCase& c : cases) {
        TOMathe* block = AddMathe(c.Function, c.Width, y);
        const std::string out = "ACC" + std::to_string(read.size());
        block->Out->SetSignalName(out);
        (c.OutIsA ? block->A : block->B)->SetSignalName(out);
        (c.OutIsA ? block->B : block->A)->SetSignalName(c.Width == 0 ? "D8" : "D32");
        read.push_back({out, block->Out->ByteWidth()});
    }
    ASSERT_TRUE(plan.Build(project, device));
    // Any message from the build, even one that does not stop it, fails the test.
    for (const auto& m : project.Sink.Messages)
        ADD_FAILURE() << m.Heading << ": " << m.Text;

    // Sixteen of the rows are run, and the expected value is replayed over the same sixteen.
    constexpr size_t Steps = 16;
    const auto pic = plan.RunOnPic(Steps, read);
    for (size_t i = 0; i < read.size(); ++i) {
        const TCase& c = cases[i];
        // The expected value is traced from zero for each case. For example, OUT := D - OUT on one
        // byte with D = 3, then 3, gives 3 - 0 = 3, then 3 - 3 = 0.
        uint32_t value = 0; // RAM starts cleared
        for (size_t step = 0; step < Steps; ++step) {
            const uint32_t d = rows[step][c.Width == 0 ? 0 : 1];
            // Operands are Width + 1 bytes, while the result is cut to the byte width Out reports.
            value = Arithmetic(c.Function, c.Width + 1, read[i].Bytes, c.OutIsA ? value : d, c.OutIsA ? d : value);
        }
        EXPECT_EQ(pic.at(read[i].Name), value) << device << " function " << int(c.Function) << " width "
                                               << int(c.Width) << (c.OutIsA ? " OUT := OUT op D" : " OUT := D op OUT");
    }
}

// One instance per device.
INSTANTIATE_TEST_SUITE_P(Devices, MatheAccumulatorPlan, ::testing::Range(0, 4));
