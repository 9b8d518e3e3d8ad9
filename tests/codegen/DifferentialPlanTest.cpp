// Random plans of the logic blocks, simulated on screen tick by tick and run
// in gpsim pass by pass on one device of each core: after every pass the
// value of every block output on the PIC equals the simulation's. In plans
// with clock generators and mono-flops each pass on the PIC takes the time
// of one simulation tick; long-pass plans have many blocks, so a pass takes
// many timer ticks and most timed blocks have many others in front. A
// difference fails with the seed and the plan shrunk to the blocks that
// still show it. DIFFERENTIAL_SEEDS=n runs n plans per test instead of the
// few of the default run, DIFFERENTIAL_FIRST_SEED=f starts the first shard's
// seeds at f instead of 1000 (each shard's seeds lie max(n, 1000) further), and
// DIFFERENTIAL_SEED=s runs only the plan of seed s, in the first shard.

#include "RandomLogicPlan.h"
#include "GpsimAnswers.h"
#include "SeedShards.h"
#include "StepPlan.h"

#include "blocks/logic/OMacro.h"
#include "blocks/logic/OMathe.h"

#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/Settings.h"
#include "model/Timing.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace {

const char* const Devices[] = {"PIC16F887", "PIC18F4520", "PIC16F505", "PIC16F1788"};
constexpr int Shards = 4;
constexpr unsigned DefaultPlansPerShard = 10;
// Passes per plan; the baseline device's 1024 words hold a shorter sequence.
size_t PassesOn(const std::string& device) { return device == "PIC16F505" ? 12 : 36; }
const std::string BuildFailed = "the build failed:";
const std::string OutOfMemory = "too big for the device";
constexpr int OutOfRomMessage = 39;
constexpr int OutOfRamBlockMessage = 22;
// The screen's tick in timed plans, and so the time of a pass on the PIC:
// long enough that a pass of 32-bit arithmetic ends within half of it.
constexpr int TimedPassMs = 40;

// One compared net: a block output with its RAM place on the PIC.
struct TWatched {
    TOAnschluss* Pin;
    std::string Name;
    int Bit = -1; // -1 for a byte signal
    int Bytes = 1;
};

std::vector<std::vector<uint32_t>> InputRows(unsigned seed, size_t passes)
{
    const std::vector<uint32_t> bits = {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0xFF, 0x5A};
    const std::vector<uint32_t> numbers = {0, 1, 2, 99, 127, 128, 200, 255, 256, 1000, 65535, 70000, 0x123456,
                                           0x7FFFFFFF, 0xFFFFFFFF};
    std::vector<std::vector<uint32_t>> interest{bits};
    for (size_t k = 1; k < PlanInputs().size(); ++k)
        interest.push_back(numbers);
    // IN flips more often, so clocks and edges come through.
    std::vector<std::vector<uint32_t>> rows = RandomWalkRows(interest, passes, seed);
    std::mt19937 random(seed ^ 0x5EED);
    for (auto& row : rows)
        row[0] = random() & 0xFF;
    for (auto& row : rows)
        for (size_t k = 1; k < row.size(); ++k)
            if (PlanInputs()[k].Bytes < 4)
                row[k] &= (1u << (8 * PlanInputs()[k].Bytes)) - 1;
    return rows;
}

// Every element of the plan, those inside the macros too.
template <typename Visit>
void ForEachElement(Visit visit)
{
    for (const auto& element : ObjList) {
        if (element->Typ == otMacro) {
            TMacroScope scope(static_cast<TOMacro&>(*element));
            ForEachElement(visit);
        } else {
            visit(*element);
        }
    }
}

template <typename Visit>
void ForEachBlockOutput(Visit visit)
{
    ForEachElement([&](TOBauteil& element) {
        if (element.Typ == otSPL || element.Typ == otData)
            return;
        for (TOBauteil* child = element.FirstChild; child; child = child->NextSibling)
            if (auto* pin = dynamic_cast<TOAnschluss*>(child); pin && pin->Typ == otOutput && pin->Visible)
                visit(*pin);
    });
}

std::vector<TWatched> WatchedNets(const TStepPlan& plan)
{
    std::vector<TWatched> watched;
    std::set<std::string> seen;
    const auto& symbols = plan.Assembly().Symbols;
    ForEachBlockOutput([&](TOAnschluss& pin) {
        if (pin.Name.empty() || pin.Name == "." || !seen.insert(pin.Name).second)
            return;
        TWatched net{&pin, pin.Name};
        if (pin.IsBit()) {
            const TPortRegister split = PortRegisterName(pin.Name);
            if (split.Bit.empty() || !symbols.count(split.Register))
                return;
            net.Name = split.Register;
            net.Bit = std::stoi(split.Bit);
        } else {
            if (!symbols.count(pin.Name))
                return;
            net.Bytes = pin.ByteWidth();
        }
        watched.push_back(net);
    });
    return watched;
}

uint32_t ScreenValue(const TWatched& net)
{
    if (net.Bit >= 0)
        return net.Pin->Value & 1;
    const uint32_t* data = FindSignal(net.Pin->Name);
    const uint32_t value = data ? *data : 0;
    return net.Bytes >= 4 ? value : value & ((1u << (8 * net.Bytes)) - 1);
}

// In timed plans the PIC's tick counter is read after the watched nets of a pass.
std::string PicScript(const TStepPlan& plan, const std::vector<TWatched>& watched, bool timed)
{
    std::ostringstream script;
    script << plan.PassByPassScript(5000000) << "echo RESULTS\n";
    for (size_t pass = 0; pass <= plan.RowCount(); ++pass) {
        script << "run\n";
        for (const TWatched& net : watched)
            for (int k = 0; k < net.Bytes; ++k)
                script << "reg(" << Hex(plan.Address(net.Name, k)) << ")\n";
        if (timed)
            script << "reg(" << Hex(plan.Address(TStepPlan::TickCounter)) << ")\n";
    }
    return script.str();
}

// The first difference of a plan between screen and PIC; empty when none.
// Build failures and runs that stop early count as differences.
std::string FirstDifference(const std::string& device, bool optimise, const TPlanSpec& spec, const TPlanShape& shape,
                            size_t& passesCompared)
{
    TSourceProject project(device);
    if (!project.Loaded())
        return "device not loaded";
    EnvSettings.Optimize = optimise;
    CurrentPage = 0;
    std::vector<TStepVariable> variables;
    for (const TPlanInput& input : PlanInputs())
        variables.push_back({input.Name, input.Bytes, input.Name != "IN"});
    TStepPlan plan(variables, InputRows(spec.Seed, PassesOn(device)));
    plan.StartSequencerAsABlock();
    const bool timed = shape.PassMs > 0;
    const auto gridTicks = static_cast<int>(MsToLoops(shape.PassMs, TimerTickCycles));
    if (timed) {
        plan.KeepTimeGrid(gridTicks);
        EnvSettings.SimRate = static_cast<uint16_t>(shape.PassMs);
    }
    BuildPlan(spec, shape);
    if (!plan.Build(project, device)) {
        if (project.Shown(OutOfRomMessage) || project.Shown(OutOfRamBlockMessage))
            return OutOfMemory;
        std::string messages = BuildFailed;
        for (const auto& m : project.Sink.Messages)
            messages += " [" + m.Heading + ": " + m.Text + "]";
        return messages;
    }
    const std::vector<TWatched> watched = WatchedNets(plan);
    const std::string log = RunGpsim(plan.Assembly().CodFile, PicScript(plan, watched, timed));
    if (log.find("invalid file register") != std::string::npos)
        return "a read or write of an unimplemented register\n" + log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    const std::vector<uint32_t> values = GpsimValues(log);
    size_t perPass = timed ? 1 : 0;
    for (const TWatched& net : watched)
        perPass += static_cast<size_t>(net.Bytes);
    const size_t passes = plan.RowCount();
    if (values.size() != perPass * (passes + 1))
        return "gpsim stopped early\n" + log.substr(log.size() > 3000 ? log.size() - 3000 : 0);

    TStepPlan::StartSimulation();
    for (size_t pass = 0; pass <= passes; ++pass) {
        if (pass > 0)
            plan.SimulateRow(pass - 1);
        size_t index = pass * perPass;
        for (const TWatched& net : watched) {
            uint32_t pic = 0;
            for (int k = 0; k < net.Bytes; ++k)
                pic |= values[index++] << (8 * k);
            if (net.Bit >= 0)
                pic = (pic >> net.Bit) & 1;
            const uint32_t screen = ScreenValue(net);
            if (pic != screen) {
                std::ostringstream text;
                text << "after pass " << pass << " net " << net.Pin->Name << " of "
                     << (net.Pin->Owner ? net.Pin->Owner->Name : "?") << " (" << net.Pin->Description
                     << "): PIC " << pic << ", screen " << screen;
                return text.str();
            }
        }
        // Times end half a pass from a compare: a pass that took longer than
        // that could carry a block's compare across. After the last pass the
        // sequencer waits at the table's end.
        if (timed && pass < passes && values[index] >= static_cast<uint32_t>(gridTicks / 2))
            return "pass " + std::to_string(pass) + " took " + std::to_string(values[index]) +
                   " timer ticks, more than half the " + std::to_string(shape.PassMs) + " ms of a simulation tick";
        ++passesCompared;
    }
    return "";
}

// A build that fails and a value that differs are kept apart while shrinking.
bool SameKind(const std::string& a, const std::string& b)
{
    return !a.empty() && !b.empty() && a.rfind(BuildFailed, 0) == b.rfind(BuildFailed, 0);
}

// Leaves out blocks one at a time while the plan still shows the same kind of difference.
TPlanSpec Shrunk(const std::string& device, bool optimise, TPlanSpec spec, const TPlanShape& shape,
                 const std::string& first)
{
    for (size_t b = 0; b < spec.Blocks.size(); ++b) {
        if (!spec.Left[b])
            continue;
        spec.Left[b] = false;
        ::testing::TestPartResultArray quiet;
        std::string difference;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &quiet);
            size_t passes = 0;
            difference = FirstDifference(device, optimise, spec, shape, passes);
        }
        if (!SameKind(difference, first))
            spec.Left[b] = true;
    }
    return spec;
}

TPlanShape ShapeOf(const std::string& device, bool optimise, unsigned seed)
{
    TPlanShape shape;
    shape.BankOptimisation = optimise;
    // The baseline device has 1024 words of program memory.
    const bool small = device == "PIC16F505";
    shape.Blocks = small ? 2 + static_cast<int>(seed % 4) : 4 + static_cast<int>(seed % 9);
    shape.MacroBlocks = small ? 1 : 3;
    shape.Wide = seed % 3 == 0;
    shape.Tables = !small;
    shape.PassMs = seed % 2 ? TimedPassMs : 0;
    return shape;
}

// Runs the plans of one shard, each drawn in the shape shapeOf gives its
// seed; a difference fails with the smallest plan that still shows it.
template <typename TShapeOfSeed>
void RunShard(const std::string& device, bool optimise, const std::vector<unsigned>& seeds, TShapeOfSeed shapeOf)
{
    size_t plans = 0, timedPlans = 0, passes = 0, refused = 0;
    for (const unsigned seed : seeds) {
        const TPlanShape shape = shapeOf(seed);
        const TPlanSpec spec = DrawPlan(seed, shape);
        std::string difference;
        {
            ::testing::TestPartResultArray quiet;
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &quiet);
            difference = FirstDifference(device, optimise, spec, shape, passes);
            if (difference.empty() && quiet.size() > 0)
                difference = quiet.GetTestPartResult(0).message();
        }
        // A plan the device cannot hold (program memory, or a RAM block for
        // the arithmetic's scratch bytes) is refused before anything runs.
        if (difference == OutOfMemory) {
            ++refused;
            continue;
        }
        ++plans;
        timedPlans += shape.PassMs > 0 ? 1 : 0;
        if (!difference.empty()) {
            const TPlanSpec smallest = Shrunk(device, optimise, spec, shape, difference);
            size_t ignored = 0;
            const std::string shown = FirstDifference(device, optimise, smallest, shape, ignored);
            ADD_FAILURE() << device << " bank optimisation " << optimise << ": " << difference
                          << "\nsmallest plan (" << shown << "):\n" << smallest.Text();
        }
    }
    std::cout << device << " bank optimisation " << optimise << ": " << plans << " plans (" << timedPlans
              << " on the time grid), " << passes
              << " passes compared; " << refused << " plans too big for the device\n";
}

class DifferentialPlan : public ::testing::TestWithParam<std::tuple<int, bool, int>> {};

} // namespace

TEST_P(DifferentialPlan, EveryPassOnThePicEqualsTheSimulation)
{
    const std::string device = Devices[std::get<0>(GetParam())];
    const bool optimise = std::get<1>(GetParam());
    RunShard(device, optimise, ShardSeeds("DIFFERENTIAL", std::get<2>(GetParam()), DefaultPlansPerShard),
             [&](unsigned seed) { return ShapeOf(device, optimise, seed); });
}

INSTANTIATE_TEST_SUITE_P(Devices, DifferentialPlan,
                         ::testing::Combine(::testing::Range(0, 4), ::testing::Bool(), ::testing::Range(0, Shards)));

namespace {

// Long passes: many blocks, so most timed blocks have many others in front
// of them and a pass takes many ticks, on a grid of passes long enough for
// them (the grid counter holds a byte of ticks).
constexpr int LongPassMs = 60;
constexpr int LongPassShards = 2;
constexpr unsigned LongPassPlansPerShard = 8;
constexpr unsigned LongPassFirstSeed = 700000;

TPlanShape LongPassShapeOf(const std::string& device, unsigned seed)
{
    TPlanShape shape = ShapeOf(device, false, seed);
    shape.Blocks = device == "PIC16F505" ? 8 : 20;
    shape.PassMs = LongPassMs;
    return shape;
}

class DifferentialLongPassPlan : public ::testing::TestWithParam<std::tuple<int, int>> {};

} // namespace

TEST_P(DifferentialLongPassPlan, EveryPassOnThePicEqualsTheSimulation)
{
    const std::string device = Devices[std::get<0>(GetParam())];
    const auto shard = static_cast<unsigned>(std::get<1>(GetParam()));
    const unsigned plans = EnvNumber("DIFFERENTIAL_SEEDS", LongPassPlansPerShard);
    std::vector<unsigned> seeds;
    for (unsigned i = 0; i < plans; ++i)
        seeds.push_back(LongPassFirstSeed + shard * std::max(plans, 1000u) + i);
    RunShard(device, false, seeds, [&](unsigned seed) { return LongPassShapeOf(device, seed); });
}

INSTANTIATE_TEST_SUITE_P(Devices, DifferentialLongPassPlan,
                         ::testing::Combine(::testing::Range(0, 4), ::testing::Range(0, LongPassShards)));

namespace {

// Smallest plans that once differed, each drawn for one device and run on all.
struct TFixedPlan {
    const char* What;
    unsigned Seed;
    const char* DrawnFor;
    std::vector<size_t> Kept;
};

const TFixedPlan FixedPlans[] = {
    {"mono-flop of half a pass fed back through its inverted input", 651081, "PIC16F887", {0}},
    {"mono-flop of half a pass fed back through its inverted output", 750041, "PIC16F505", {0}},
    {"mono-flop of half a pass fed back through its inverted output, from a larger plan", 852001, "PIC16F887", {8}},
};

class DifferentialFixedPlan : public ::testing::TestWithParam<std::tuple<int, bool>> {};

} // namespace

TEST_P(DifferentialFixedPlan, PlansThatOnceDifferedAgreeOnEveryDevice)
{
    const std::string device = Devices[std::get<0>(GetParam())];
    const bool optimise = std::get<1>(GetParam());
    for (const TFixedPlan& fixed : FixedPlans) {
        const TPlanShape shape = ShapeOf(fixed.DrawnFor, optimise, fixed.Seed);
        TPlanSpec spec = DrawPlan(fixed.Seed, shape);
        spec.Left.assign(spec.Blocks.size(), false);
        for (size_t b : fixed.Kept)
            spec.Left[b] = true;
        size_t passes = 0;
        EXPECT_EQ(FirstDifference(device, optimise, spec, shape, passes), "")
            << device << " bank optimisation " << optimise << ": " << fixed.What << "\n" << spec.Text();
        EXPECT_EQ(passes, PassesOn(device) + 1) << fixed.What;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, DifferentialFixedPlan, ::testing::Combine(::testing::Range(0, 4), ::testing::Bool()));

// A constant divisor of 0 only draws the build's hint; divisions by zero come
// from the data blocks. Seed 551042 once drew one.
TEST(DifferentialPlanDrawing, NoDivisionBlockGetsAConstantDivisorOfZero)
{
    for (unsigned seed = 551000; seed < 551100; ++seed) {
        TSourceProject project("PIC16F887");
        ASSERT_TRUE(project.Loaded());
        CurrentPage = 0;
        const TPlanShape shape = ShapeOf("PIC16F887", false, seed);
        BuildPlan(DrawPlan(seed, shape), shape);
        ForEachElement([&](TOBauteil& element) {
            if (auto* arith = dynamic_cast<TOMathe*>(&element); arith && arith->Function == mfDivide)
                EXPECT_NE(arith->B->Name, "0") << "seed " << seed << ", " << arith->Name;
        });
    }
}
