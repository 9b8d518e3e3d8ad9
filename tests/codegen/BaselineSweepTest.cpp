// Random plans on the 12-bit core from fixed seeds, on every program size
// (512, 1024, 1536 and 2048 words, with and without RAM banks), drawn to
// reach the page limits: many tables and tables of close to 256 words, LCD
// texts of 100 to 255 characters, gates enough to fill memory to its end,
// and in some clock generators and counters, whose time is polled between
// the elements. Every plan holds three rules:
// - a plan that builds passes the listing walk (page bits of every jump and
//   call, tables in first halves of pages) and runs from reset: each table
//   call gives the table's last entry (gpsim where it models the device,
//   the core run elsewhere);
// - a plan refused in one order of its tables is refused in every order;
// - a plan refused is still refused with one more gate.
// A failure prints its seed and the smallest plan that still fails.

#include "BaselinePlan.h"
#include "SourceProject.h"

#include "blocks/logic/OMathe.h"
#include "codegen/GEN.h"
#include "model/PicDevice.h"
#include "support/FreeConfigPins.h"
#include "support/PicCoreRun.h"
#include "support/PicSim.h"
#include "PlanCompile.h"
#include "SeedShards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <sstream>

namespace {

struct TSweepDevice {
    TBaselineDevice Device;
    bool Gpsim; // gpsim models it from its reset vector
};

const TSweepDevice sweepDevices[] = {
    {{"PIC12F508", nullptr, "GP.3", 0}, true},
    {{"PIC16F54", "RB", "RA.0", 0}, false},
    {{"PIC16F505", "RC", "RB.0", 1}, true},
    {{"PIC12F509", nullptr, "GP.3", 1}, true},
    {{"PIC16F526", "RC", "RB.0", 1}, false},
    {{"PIC12F519", nullptr, "GP.3", 1}, false},
    {{"PIC12F520", nullptr, "RB.3", 1}, false},
    {{"PIC12F529T39A", nullptr, "RB.3", 1}, false},
    {{"PIC16F57", "RC", "RA.0", 2}, false},
    {{"PIC16F59", "RC", "RA.0", 2}, false},
    {{"PIC16F570", "RC", "RB.0", 2}, false},
    {{"PIC16C58B", "RB", "RA.0", 2}, false},
    {{"PIC16F506", "RC", "RB.0", 1}, false},
    {{"PIC12F510", nullptr, "GP.3", 1}, false},
    {{"PIC16F527", "RC", "RA.0", 1}, false},
    {{"PIC16C505", "RC", "RB.0", 1}, false},
    {{"PIC12C509A", nullptr, "GP.3", 1}, false},
};

// Plans the placement still gets wrong, by device and seed: told on every
// run, not counted as failures, until the placement is computed for the
// whole program at once. A seed here that holds all rules fails the test.
const std::set<std::pair<std::string, unsigned>> openCases = {};

// Seeds per shard and shards per device: each shard a ctest test of its own.
// BASELINE_SWEEP_SEEDS=n draws n plans per shard instead,
// BASELINE_SWEEP_FIRST_SEED=f moves every seed on by f (fresh seeds), and
// BASELINE_SWEEP_SEED=s draws only the plan of seed s, in the first shard.
constexpr unsigned SeedsPerShard = 12;
constexpr unsigned Shards = 2;

struct TTableSpec {
    bool Is16Bit;
    uint32_t Length;
};

struct TSweepPlan {
    unsigned Seed = 0;
    int Gates = 0;
    std::vector<TTableSpec> Tables;
    std::vector<std::pair<int, uint8_t>> Arithmetic; // width, function
    bool Lcd = false;
    std::vector<std::string> Texts;
    bool Value = false;
    bool Copy = false;
    int Timers = 0;
    int Counters = 0;

    std::string Text() const
    {
        std::ostringstream text;
        text << "seed " << Seed << ": " << Gates << " gates";
        for (const TTableSpec& t : Tables)
            text << ", table of " << t.Length << (t.Is16Bit ? " 16-bit" : "");
        for (const auto& [width, function] : Arithmetic)
            text << ", " << (function == mfMultiply ? "multiplication" : "division") << " of " << 8 * (width + 1);
        if (Lcd)
            text << ", LCD";
        for (const std::string& t : Texts)
            text << ", text of " << t.size();
        if (Value)
            text << ", decimal value";
        if (Copy)
            text << ", copied text";
        if (Timers > 0)
            text << ", " << Timers << " timers";
        if (Counters > 0)
            text << ", " << Counters << " counters";
        return text.str();
    }
};

// Words a gate takes, and what the frame, the display driver and an
// arithmetic routine take about: what the gates are drawn against.
constexpr int GateWords = 10;
constexpr int FrameWords = 60;
constexpr int DriverWords = 200;
constexpr int ArithmeticWords = 60;

// Half the tables and texts close to their limits, together up to about
// two thirds of the memory; the gates then fill the memory from about half
// to a little beyond its end.
TSweepPlan DrawPlan(unsigned seed, const TBaselineDevice& device, TBaselinePlan& rng)
{
    TSweepPlan plan;
    plan.Seed = seed;
    const int memory = static_cast<int>(PicDevice.ProgramSize);
    int words = FrameWords;
    const auto room = [&words, memory](int more) { return words + more <= memory * 2 / 3; };
    for (int i = rng.Pick(0, 5); i > 0; --i) {
        const bool is16Bit = rng.Pick(0, 3) == 0;
        const bool nearLimit = rng.Pick(0, 1) == 0;
        const int limit = is16Bit ? 128 : 256;
        const auto length = static_cast<uint32_t>(rng.Pick(nearLimit ? limit - 20 : 1, limit));
        const int tableWords = static_cast<int>(length) * (is16Bit ? 2 : 1) + 10;
        if (room(tableWords)) {
            plan.Tables.push_back({is16Bit, length});
            words += tableWords;
        }
    }
    if (device.ArithmeticWidth >= 0)
        for (int i = rng.Pick(0, 7); i > 0 && room(ArithmeticWords); --i) {
            plan.Arithmetic.emplace_back(rng.Pick(0, device.ArithmeticWidth), rng.Pick(0, 1) ? mfMultiply : mfDivide);
            words += ArithmeticWords;
        }
    if (device.LcdPort != nullptr && room(DriverWords)) {
        plan.Lcd = true;
        words += DriverWords;
        for (int i = rng.Pick(1, 3); i > 0; --i) {
            const int length = rng.Pick(0, 1) ? rng.Pick(100, 255) : rng.Pick(1, 40);
            if (room(length + 20)) {
                plan.Texts.push_back(rng.Text(length));
                words += length + 20;
            }
        }
        plan.Value = rng.Pick(0, 3) > 0;
    }
    plan.Copy = rng.Pick(0, 2) == 0;
    const int left = std::max(0, memory - words) / GateWords;
    plan.Gates = rng.Pick(left / 5, left);
    // Drawn last, so that the plans of earlier seeds keep their other parts.
    plan.Timers = rng.Pick(0, 3) == 0 ? rng.Pick(1, 2) : 0;
    plan.Counters = plan.Timers > 0 ? rng.Pick(0, 2) : 0;
    return plan;
}

void BuildInto(TBaselinePlan& plan, const TSweepPlan& spec, const TBaselineDevice& device)
{
    plan.Start();
    for (int i = 0; i < spec.Gates; ++i)
        plan.AddGate(device, i);
    for (size_t i = 0; i < spec.Tables.size(); ++i) {
        const int n = static_cast<int>(i + 1);
        plan.AddTable(n, spec.Tables[i].Is16Bit, spec.Tables[i].Length);
        plan.SetIndex(n, static_cast<uint8_t>(spec.Tables[i].Length - 1));
    }
    for (size_t i = 0; i < spec.Arithmetic.size(); ++i)
        plan.AddArithmetic(static_cast<int>(i + 1), spec.Arithmetic[i].first, spec.Arithmetic[i].second);
    if (spec.Lcd) {
        plan.AddLcdModule(device);
        for (size_t i = 0; i < spec.Texts.size(); ++i)
            plan.AddLcdText(static_cast<int>(i + 1), spec.Texts[i], device.Input);
        if (spec.Value)
            plan.AddLcdValue();
    }
    if (spec.Copy)
        plan.AddCopyText();
    for (int i = 0; i < spec.Timers; ++i)
        plan.AddTimer(i);
    for (int i = 0; i < spec.Counters; ++i)
        plan.AddCounter(device, i);
    plan.Finish();
}

uint16_t LastEntry(const TTableSpec& t)
{
    const auto value = static_cast<uint16_t>((t.Length - 1) * 7 + 3);
    return t.Is16Bit ? value : value & 0xFF;
}

// Why the program, run from reset, is not right; empty when it is.
std::string RunFault(const TSweepDevice& row, const TSweepPlan& spec, TPicSim& sim, const TAssembly& assembly)
{
    const auto symbol = [&assembly](const std::string& name) {
        const auto it = assembly.Symbols.find(name);
        return it == assembly.Symbols.end() ? 0u : static_cast<uint32_t>(it->second);
    };
    std::map<uint32_t, uint8_t> ram;
    const std::string pin = GpsimPinOf(row.Device.Input);
    if (row.Gpsim) {
        TSimRequest request;
        request.Processor = GpsimProcessor(row.Device.Device);
        request.Pins = {{pin, true}};
        request.StopAddress = symbol("MAIN");
        request.StopPasses = 3;
        request.MaxCycles = 3000000;
        for (size_t i = 0; i < spec.Tables.size(); ++i)
            for (const char* byte : {"", "_1"})
                request.ReadRam.push_back(symbol("OUT" + std::to_string(i + 1) + byte));
        const TSimResult result = sim.Run(request);
        if (!result.Ran || !result.ReachedStop)
            return "gpsim did not reach the third pass of MAIN";
        ram = result.Ram;
    } else {
        TCoreRunRequest request;
        request.Pins = {{pin, true}};
        request.StopAddress = symbol("MAIN");
        request.StopPasses = 3;
        request.MaxCycles = 3000000;
        const TCoreRun run = RunCore(assembly, request);
        if (!run.Fault.empty() || !run.ReachedStop)
            return "core run: " + (run.Fault.empty() ? "did not reach the third pass of MAIN" : run.Fault);
        ram = run.Ram;
    }
    for (size_t i = 0; i < spec.Tables.size(); ++i) {
        const std::string out = "OUT" + std::to_string(i + 1);
        uint16_t value = ram[symbol(out)];
        if (spec.Tables[i].Is16Bit)
            value = static_cast<uint16_t>(value | ram[symbol(out + "_1")] << 8);
        if (value != LastEntry(spec.Tables[i]))
            return out + " is " + std::to_string(value) + ", not " + std::to_string(LastEntry(spec.Tables[i]));
    }
    return {};
}

// The list order, its reverse and a shuffle of the tables' owners.
std::vector<std::vector<size_t>> TableOrders(size_t owners, unsigned seed)
{
    std::vector<size_t> order(owners);
    std::iota(order.begin(), order.end(), 0);
    std::vector<std::vector<size_t>> orders = {order};
    if (owners > 1)
        orders.emplace_back(order.rbegin(), order.rend());
    if (owners > 2) {
        std::mt19937 rng(seed);
        std::shuffle(order.begin(), order.end(), rng);
        orders.push_back(order);
    }
    return orders;
}

struct TFigures {
    int Plans = 0;
    int Built = 0;
    std::map<int, int> Refused; // by message
    int Walked = 0;             // built plans walked and run
    int OrdersCompared = 0;     // plans built in more than one order
    int GateAdded = 0;          // refused plans built again with one more gate
};

class TSweep {
public:
    TSweep(const TSweepDevice& row, TSourceProject& project) : row_(row), project_(project) {}

    // The first rule the plan breaks; empty when it holds all three.
    std::string Violation(const TSweepPlan& spec, TFigures* figures)
    {
        TBaselinePlan plan(spec.Seed);
        BuildInto(plan, spec, row_.Device);
        std::vector<int> refusals;
        for (const auto& order : TableOrders(plan.TableOwners(), spec.Seed)) {
            plan.OrderTables(order);
            TPicSim sim;
            TAssembly assembly;
            const TBaselineBuild build = BuildBaselinePlan(project_, plan, sim, assembly);
            refusals.push_back(build.Refused);
            if (build.Refused != 0)
                continue;
            if (!build.Faults.empty())
                return "built with faults: " + build.Faults.front();
            if (const std::string fault = RunFault(row_, spec, sim, assembly); !fault.empty())
                return "runs wrong: " + fault;
        }
        const bool built = refusals.front() == 0;
        if (figures) {
            ++figures->Plans;
            figures->Built += built ? 1 : 0;
            figures->Walked += built ? static_cast<int>(refusals.size()) : 0;
            if (!built)
                ++figures->Refused[refusals.front()];
            figures->OrdersCompared += refusals.size() > 1 ? 1 : 0;
        }
        for (int refused : refusals)
            if ((refused == 0) != built)
                return "refused (" + std::to_string(refused ? refused : refusals.front()) +
                       ") in some table orders only";
        if (built)
            return {};
        TSweepPlan larger = spec;
        ++larger.Gates;
        TBaselinePlan more(spec.Seed);
        BuildInto(more, larger, row_.Device);
        TPicSim sim;
        TAssembly assembly;
        const TBaselineBuild build = BuildBaselinePlan(project_, more, sim, assembly);
        if (figures)
            ++figures->GateAdded;
        if (build.Refused == 0)
            return "refused with " + std::to_string(refusals.front()) + ", built with one more gate";
        return {};
    }

    // The smallest plan found that still breaks a rule: parts left out one
    // by one, the gates halved and then taken off one at a time.
    TSweepPlan Shrink(TSweepPlan spec)
    {
        const auto fails = [this](const TSweepPlan& s) { return !Violation(s, nullptr).empty(); };
        int tries = 0;
        constexpr int MaxTries = 60;
        const auto attempt = [&](const TSweepPlan& s) {
            if (tries >= MaxTries || !fails(s))
                return false;
            ++tries;
            spec = s;
            return true;
        };
        for (bool smaller = true; smaller && tries < MaxTries;) {
            smaller = false;
            const auto withoutEach = [&](auto member) {
                for (size_t i = 0; i < (spec.*member).size(); ++i) {
                    TSweepPlan s = spec;
                    (s.*member).erase((s.*member).begin() + static_cast<std::ptrdiff_t>(i));
                    if (attempt(s))
                        return true;
                }
                return false;
            };
            smaller = withoutEach(&TSweepPlan::Tables) || withoutEach(&TSweepPlan::Arithmetic) ||
                      withoutEach(&TSweepPlan::Texts);
            for (int TSweepPlan::*count : {&TSweepPlan::Counters, &TSweepPlan::Timers})
                if (!smaller && spec.*count > 0) {
                    TSweepPlan s = spec;
                    --(s.*count);
                    smaller = attempt(s);
                }
            for (bool TSweepPlan::*flag : {&TSweepPlan::Value, &TSweepPlan::Copy})
                if (!smaller && spec.*flag) {
                    TSweepPlan s = spec;
                    s.*flag = false;
                    smaller = attempt(s);
                }
            if (!smaller && spec.Gates > 0) {
                TSweepPlan s = spec;
                s.Gates /= 2;
                smaller = attempt(s);
                if (!smaller) {
                    s.Gates = spec.Gates - 1;
                    smaller = attempt(s);
                }
            }
        }
        return spec;
    }

private:
    const TSweepDevice& row_;
    TSourceProject& project_;
};

class BaselineSweep : public ::testing::TestWithParam<std::tuple<int, unsigned>> {};

} // namespace

TEST_P(BaselineSweep, PlansAtThePageLimitsBuildRightOrAreRefusedAlike)
{
    const auto [deviceIndex, shard] = GetParam();
    const TSweepDevice& row = sweepDevices[deviceIndex];
    TSourceProject project(row.Device.Device);
    ASSERT_TRUE(project.Loaded()) << row.Device.Device;
    ASSERT_TRUE(Core12Bit);
    FreeConfigurationPins(); // the input may be GP3/RB3, MCLR by default
    TSweep sweep(row, project);
    TFigures figures;
    const unsigned seeds = std::min(EnvNumber("BASELINE_SWEEP_SEEDS", SeedsPerShard), 1000 / Shards);
    const unsigned firstSeed = EnvNumber("BASELINE_SWEEP_FIRST_SEED", 0);
    const unsigned onlySeed = EnvNumber("BASELINE_SWEEP_SEED", 0);
    for (unsigned k = 0; k < (onlySeed ? 1 - shard : seeds); ++k) {
        const unsigned seed =
            onlySeed ? onlySeed : firstSeed + 1000 * static_cast<unsigned>(deviceIndex) + seeds * shard + k + 1;
        TBaselinePlan rng(seed);
        const TSweepPlan spec = DrawPlan(seed, row.Device, rng);
        const std::string violation = sweep.Violation(spec, &figures);
        const bool open = openCases.contains({row.Device.Device, seed});
        if (open) {
            EXPECT_NE(violation, "") << row.Device.Device << " seed " << seed << " holds: take it off the open cases";
            std::cout << row.Device.Device << " open case: " << violation << "\n  plan " << spec.Text() << "\n";
            continue;
        }
        if (violation.empty())
            continue;
        const TSweepPlan smallest = sweep.Shrink(spec);
        ADD_FAILURE() << row.Device.Device << " " << violation << "\n  plan " << spec.Text() << "\n  smallest "
                      << smallest.Text() << ": " << sweep.Violation(smallest, nullptr);
    }
    std::ostringstream refused;
    for (const auto& [message, count] : figures.Refused)
        refused << " " << message << ":" << count;
    std::cout << row.Device.Device << " (" << PicDevice.ProgramSize << " words, " << PicDevice.RamBanks
              << " banks) plans " << figures.Plans << " built " << figures.Built << " refused" << refused.str()
              << " walked+run " << figures.Walked << " orders compared " << figures.OrdersCompared
              << " one more gate " << figures.GateAdded << "\n";
}

namespace {

// Plans the sweep once found wrong, at their smallest; the texts' letters do
// not matter, their lengths do.
struct TFixedCase {
    const char* Device;
    int Gates;
    std::vector<TTableSpec> Tables;
    std::vector<std::pair<int, uint8_t>> Arithmetic;
    std::vector<int> TextLengths;
    bool Value;
    bool Copy;
    int Timers = 0;
    int Counters = 0;
};

const TFixedCase fixedCases[] = {
    // The decimal writer on page 1 ends in a jump to the display routine on
    // page 0: after calling it the value routine has page 0 selected, and its
    // jump back to the writer landed on page 0.
    {"PIC16F570", 12, {}, {{2, mfMultiply}, {0, mfMultiply}, {1, mfDivide}, {2, mfDivide}, {0, mfDivide}}, {218, 145},
     true, false},
    {"PIC16F57", 27, {{true, 110}}, {{0, mfDivide}, {1, mfMultiply}, {2, mfMultiply}, {1, mfDivide}, {0, mfMultiply}},
     {31, 253}, true, false},
    // The same through the call vectors on page 0.
    {"PIC16F57", 25, {{false, 223}, {true, 123}}, {{1, mfMultiply}, {2, mfMultiply}, {0, mfMultiply}, {2, mfDivide}, {0, mfDivide}},
     {}, true, false},
    // Vectors grew in front of the tables at the start of page 0, and the
    // table written there last lost its place: in one order of the plan the
    // text, which then found none, in another the large table, which went to
    // page 1.
    {"PIC16F505", 3, {{false, 226}}, {}, {23}, false, false},
    // The code reached the starts of pages 1 and 2 right between two
    // elements, without a jump: no table could go there, and the third found
    // no place.
    {"PIC16F57", 15, {{false, 250}, {false, 252}, {false, 168}},
     {{0, mfMultiply}, {1, mfMultiply}, {1, mfDivide}, {2, mfDivide}}, {}, true, false},
    // Refused with a table of no place, built with one more gate.
    {"PIC12F519", 26, {{false, 27}, {false, 200}, {false, 252}}, {{0, mfMultiply}}, {}, false, false},
    // A text placed at a page start that the code then passed by: it must
    // still get that page start once the code starts the page with a jump.
    {"PIC16F59", 24, {}, {{1, mfDivide}}, {188, 140, 214}, true, false},
    // The display driver ran on across the start of page 1 inside a routine:
    // no table could go there, and the second text found no place.
    {"PIC16F505", 0, {}, {}, {150, 150}, false, false},
    {"PIC16F505", 1, {}, {}, {125, 125}, true, false},
    // Fresh seeds: refused while the code ran across the start of page 1
    // inside a part, built with one more gate that moved the border.
    {"PIC12F519", 23, {{false, 239}, {true, 123}}, {{0, mfDivide}}, {}, false, false},
    {"PIC16F505", 29, {{true, 75}, {false, 240}}, {{0, mfMultiply}, {0, mfMultiply}, {1, mfDivide}}, {}, false, true},
    // A placement that settled only with one more gate.
    {"PIC16F57", 55, {{false, 255}}, {{0, mfDivide}, {1, mfDivide}}, {135, 15}, false, false},
    // Refused in an early pass whose guessed labels overflowed the memory.
    {"PIC16C58B", 123, {{true, 23}}, {{1, mfMultiply}, {0, mfDivide}}, {124, 27}, true, true},
    // A page start jumped over only at a label, 95 words in front of it: the
    // table reads behind it have none.
    {"PIC16F59", 40, {{false, 256}, {false, 256}, {false, 184}, {true, 119}},
     {{0, mfDivide}, {2, mfMultiply}, {1, mfDivide}, {0, mfMultiply}, {0, mfDivide}}, {}, false, false},
    // A jump over a page start that moved to and fro between two labels.
    {"PIC16F59", 61, {{false, 210}, {false, 241}, {true, 108}, {false, 238}},
     {{0, mfMultiply}, {2, mfDivide}, {1, mfMultiply}, {0, mfMultiply}}, {}, false, false},
    // The page selected twice after each read of the copied text.
    {"PIC16F526", 8, {{false, 252}}, {{0, mfDivide}}, {23}, false, true},
};

// Plans of fresh seeds kept as they were drawn, where the texts' letters
// matter: a text that ends another one shares its words.
struct TFixedSeed {
    const char* Device;
    unsigned Seed;
};

const TFixedSeed fixedSeeds[] = {
    // Code running on across a page border shrank by a gate a pass, each
    // gate's jumps selecting the page its labels had had the pass before:
    // refused with 39 at pass 10, or still moving at pass 11 (78).
    // 90 gates, a table of 208, five arithmetic routines, an LCD with two
    // texts, a decimal value and a copied text.
    {"PIC16C58B", 411054},
    // 88 gates, a table of 245, three arithmetic routines, an LCD with a text
    // and a decimal value.
    {"PIC16F59", 409383},
    // The code ran across a page start before its next break point, and the
    // pass after did not break in front of it: the page start the break had
    // written stood between the two points. The table there lost its place.
    // 34 gates, tables of 249 and 17, five arithmetic routines, a copied text.
    {"PIC16F527", 414338},
    {"PIC16F526", 504305},
    {"PIC16C58B", 511093},
};

const TSweepDevice& SweepDeviceNamed(const std::string& name)
{
    return *std::find_if(std::begin(sweepDevices), std::end(sweepDevices),
                         [&name](const TSweepDevice& row) { return name == row.Device.Device; });
}

// The plan drawn once the device is loaded builds in list order and holds
// every rule.
void ExpectBuiltAndHoldingAllRules(const char* device, const std::function<TSweepPlan(const TSweepDevice&)>& draw)
{
    const TSweepDevice& row = SweepDeviceNamed(device);
    TSourceProject project(device);
    ASSERT_TRUE(project.Loaded()) << device;
    FreeConfigurationPins();
    const TSweepPlan spec = draw(row);
    TSweep sweep(row, project);
    TFigures figures;
    EXPECT_EQ(sweep.Violation(spec, &figures), "") << device << " " << spec.Text();
    EXPECT_EQ(figures.Built, 1) << device << " " << spec.Text() << " refused "
                                << (figures.Refused.empty() ? 0 : figures.Refused.begin()->first);
}

} // namespace

TEST(BaselineSweepCases, PlansOnceFoundWrongBuildAndRunRight)
{
    for (const TFixedCase& c : fixedCases)
        ExpectBuiltAndHoldingAllRules(c.Device, [&c](const TSweepDevice&) {
            TSweepPlan spec;
            spec.Gates = c.Gates;
            spec.Tables = c.Tables;
            spec.Arithmetic = c.Arithmetic;
            spec.Lcd = c.Value || !c.TextLengths.empty();
            for (int length : c.TextLengths)
                spec.Texts.push_back(std::string(static_cast<size_t>(length), 'T'));
            spec.Value = c.Value;
            spec.Copy = c.Copy;
            spec.Timers = c.Timers;
            spec.Counters = c.Counters;
            return spec;
        });
}

TEST(BaselineSweepCases, FreshSeedPlansOnceFoundWrongBuildAndRunRight)
{
    for (const TFixedSeed& c : fixedSeeds)
        ExpectBuiltAndHoldingAllRules(c.Device, [&c](const TSweepDevice& row) {
            TBaselinePlan rng(c.Seed);
            return DrawPlan(c.Seed, row.Device, rng);
        });
}

INSTANTIATE_TEST_SUITE_P(Devices, BaselineSweep,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(sweepDevices))),
                                            ::testing::Range(0u, Shards)),
                         [](const auto& info) {
                             return std::string(sweepDevices[std::get<0>(info.param)].Device.Device) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

