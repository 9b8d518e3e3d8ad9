// Plans with tables, LCD texts, copied texts and the arithmetic library on
// the 12-bit core, where a computed jump and a CALL reach only the first 256
// words of a page: random plans from fixed seeds, of every size up to the
// whole program memory, on devices of one, two and four pages (the 16F59
// with its RAM banks too). Every plan that fits the memory builds without
// any message, every table lies whole in the first half of a page (read
// from the gpasm listing) and every jump and call reached from reset lands
// on its label. The order of the tables
// in the plan does not decide: each plan is built with its tables in several
// orders, and one that builds in one order builds in all. gpsim has no 4-page
// baseline device; the table and LCD plan tests run the same code on the
// 12F508, 12F509 and 16F505.

#include "BaselinePlan.h"
#include "SourceProject.h"

#include "blocks/logic/OMathe.h"
#include "codegen/GEN.h"
#include "model/PicDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

const TBaselineDevice devices[] = {
    {"PIC16F57", "RC", "RA.0", 2},
    {"PIC16F505", "RC", "RB.0", 1},
    {"PIC16F54", "RB", "RA.0", 0},
    {"PIC12F509", nullptr, "GP.3", 1},
    {"PIC16F59", "RC", "RA.0", 2},
};

// Gates as filler code, tables with calls, multiplications and divisions,
// LCD texts and a copied text.
void BuildRandomPlan(TBaselinePlan& plan, const TBaselineDevice& device, int fillerGates)
{
    plan.Start();
    for (int i = 0; i < fillerGates; ++i)
        plan.AddGate(device, i);
    for (int i = plan.Pick(0, 3); i > 0; --i) {
        const bool is16Bit = plan.Pick(0, 3) == 0;
        plan.AddTable(i, is16Bit, static_cast<uint32_t>(plan.Pick(1, is16Bit ? 100 : 220)));
    }
    for (int i = plan.Pick(0, 5); i > 0; --i)
        plan.AddArithmetic(i, plan.Pick(0, device.ArithmeticWidth), plan.Pick(0, 1) ? mfMultiply : mfDivide);
    if (device.LcdPort != nullptr && plan.Pick(0, 3) > 0) {
        plan.AddLcdModule(device);
        for (int i = plan.Pick(1, 3); i > 0; --i)
            plan.AddLcdText(i, plan.Text(plan.Pick(1, 30)));
        if (plan.Pick(0, 1))
            plan.AddLcdValue();
    }
    if (plan.Pick(0, 1))
        plan.AddCopyText();
    plan.Finish();
}

// The list order, its reverse and two shuffles of the tables' owners.
std::vector<std::vector<size_t>> TableOrders(size_t owners, unsigned seed)
{
    std::vector<size_t> order(owners);
    std::iota(order.begin(), order.end(), 0);
    std::vector<std::vector<size_t>> orders = {order, {order.rbegin(), order.rend()}};
    std::mt19937 rng(seed);
    for (int i = 0; i < 2 && owners > 2; ++i) {
        std::shuffle(order.begin(), order.end(), rng);
        orders.push_back(order);
    }
    return orders;
}

class BaselineTablePlacement : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(BaselineTablePlacement, EveryPlanThatFitsBuildsWithItsTablesInFirstHalvesOfPagesInEveryOrder)
{
    const TBaselineDevice& device = devices[GetParam()];
    TSourceProject project(device.Device);
    ASSERT_TRUE(project.Loaded()) << device.Device;
    ASSERT_TRUE(Core12Bit);
    const int maxGates = static_cast<int>(PicDevice.ProgramSize) / 7;
    int built = 0;
    int32_t largest = 0;
    for (unsigned seed = 1; seed <= 80; ++seed) {
        TBaselinePlan plan(seed);
        BuildRandomPlan(plan, device, static_cast<int>(seed * 7919 % static_cast<unsigned>(maxGates)));
        const std::string context = std::string(device.Device) + " seed " + std::to_string(seed);
        const auto orders = TableOrders(plan.TableOwners(), seed);
        std::vector<bool> fits;
        for (const auto& order : orders) {
            plan.OrderTables(order);
            fits.push_back(BuildsWithTablesInReach(project, plan, context));
            largest = std::max(largest, fits.back() ? ProgramCounter : 0);
        }
        EXPECT_TRUE(std::all_of(fits.begin(), fits.end(), [&fits](bool f) { return f == fits.front(); }))
            << context << ": builds in some table orders only";
        built += fits.front() ? 1 : 0;
    }
    EXPECT_GE(built, 8) << device.Device;
    // Plans up to most of the memory, not only small ones.
    EXPECT_GT(largest, static_cast<int32_t>(PicDevice.ProgramSize) * 3 / 4) << device.Device;
}

// One LCD module and one text: behind the main loop its table would lie in
// the second half of page 0.
TEST_P(BaselineTablePlacement, SmallestLcdPlanBuilds)
{
    const TBaselineDevice& device = devices[GetParam()];
    if (device.LcdPort == nullptr)
        GTEST_SKIP() << device.Device << " has no port for a display";
    TSourceProject project(device.Device);
    ASSERT_TRUE(project.Loaded()) << device.Device;
    TBaselinePlan plan(1);
    plan.Start();
    plan.AddLcdModule(device);
    plan.AddLcdText(1, plan.Text(plan.Pick(1, 30)));
    plan.Finish();
    EXPECT_TRUE(BuildsWithTablesInReach(project, plan, device.Device));
}

// The arithmetic library ahead of the display driver pushes the driver's
// routines into the second half of page 0, where a CALL cannot reach them:
// the calls go through a vector and the plan builds.
TEST_P(BaselineTablePlacement, RoutinesPastTheFirstHalfOfAPageAreCalledThroughAVector)
{
    const TBaselineDevice& device = devices[GetParam()];
    // The 16F54's RAM holds the display driver's bytes but not the
    // arithmetic routines' scratch bytes besides.
    if (device.LcdPort == nullptr || device.ArithmeticWidth < 1)
        GTEST_SKIP() << device.Device << " holds no library ahead of a display driver";
    TSourceProject project(device.Device);
    ASSERT_TRUE(project.Loaded()) << device.Device;
    TBaselinePlan plan(1);
    plan.Start();
    int i = 0;
    for (int width = 0; width <= device.ArithmeticWidth; ++width)
        for (uint8_t function : {mfMultiply, mfDivide})
            plan.AddArithmetic(++i, width, function);
    plan.AddLcdModule(device);
    plan.AddLcdText(1, plan.Text(plan.Pick(1, 30)));
    plan.AddLcdValue();
    plan.Finish();
    ASSERT_TRUE(BuildsWithTablesInReach(project, plan, device.Device));
    EXPECT_NE(AsmFile.find("CALL SYSCALL_0"), std::string::npos) << device.Device;
}

INSTANTIATE_TEST_SUITE_P(Devices, BaselineTablePlacement, ::testing::Range(0, static_cast<int>(std::size(devices))),
                         [](const auto& info) { return std::string(devices[info.param].Device); });
