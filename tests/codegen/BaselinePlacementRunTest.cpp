// Plans on the 12-bit core that fit only where tables, texts and routines
// are placed with care, built and run from reset in gpsim (the 16F505 and
// 12F509 start at their reset vector there): a table of a whole first half
// of a page once the code reaches the last page, tables whose order in the
// plan once decided, a long LCD text, start-up code that runs across a page
// border, and the reset vector that the code must leave free. gpsim has no
// 4-page baseline device: the 16F57 plans run on the core run.

#include "BaselinePlan.h"
#include "SourceProject.h"

#include "blocks/logic/OMathe.h"
#include "codegen/GEN.h"
#include "model/PicDevice.h"
#include "support/HD44780Model.h"
#include "support/ListingLines.h"
#include "support/PicCoreRun.h"
#include "support/PicSim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

const TBaselineDevice f505 = {"PIC16F505", "RC", "RB.0", 1};
const TBaselineDevice f509 = {"PIC12F509", nullptr, "GP.3", 1};
const TBaselineDevice f57 = {"PIC16F57", "RC", "RA.0", 2};
const TBaselineDevice f54 = {"PIC16F54", "RB", "RA.0", 0};

constexpr uint64_t RunCycles = 400000;

uint32_t Symbol(const TAssembly& assembly, const std::string& name)
{
    const auto it = assembly.Symbols.find(name);
    return it == assembly.Symbols.end() ? 0 : static_cast<uint32_t>(it->second);
}

// Runs the program from reset with the display's trigger pin high; reads the
// table outputs and decodes the display port.
struct TRun {
    TSimResult Result;
    std::vector<std::string> Lines;
};

TRun RunFromReset(TPicSim& sim, const TAssembly& assembly, const std::string& device,
                  const std::vector<std::string>& outputs)
{
    TSimRequest request;
    request.Processor = GpsimProcessor(device);
    request.Pins = {{device == f509.Device ? "gpio3" : "portb0", true}};
    request.MaxCycles = RunCycles;
    for (const std::string& name : outputs)
        request.ReadRam.push_back(Symbol(assembly, name));
    if (assembly.Symbols.contains("PORTC"))
        request.LogWrites = {Symbol(assembly, "PORTC")};
    TRun run;
    run.Result = sim.Run(request);
    if (!run.Result.Writes.empty()) {
        const THD44780Model display = DecodePortWrites(run.Result.Writes, 2, 16, false);
        run.Lines = {display.VisibleLine(0), display.VisibleLine(1)};
    }
    return run;
}

// The most NOP lines in a row: a fill in front of code moved to a page start.
int LongestNopRun(const std::string& source)
{
    int longest = 0;
    int run = 0;
    std::istringstream lines(source);
    for (std::string line; std::getline(lines, line);) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        run = line.starts_with("\tNOP") ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

uint16_t Entry(uint32_t k) { return static_cast<uint16_t>(k * 7 + 3); }

} // namespace

// A table of 254 to 256 words with the code already on the last page: it
// takes the first half of that page and the code jumps over it. Its last
// entry is read on the chip.
TEST(BaselinePlacementRun, WholeFirstHalfTableFitsOnTheLastPage)
{
    struct TCase {
        const TBaselineDevice* Device;
        bool Is16Bit;
        uint32_t Length;
    };
    for (const TCase& c : {TCase{&f505, false, 256}, TCase{&f505, false, 254}, TCase{&f509, true, 128}}) {
        TSourceProject project(c.Device->Device);
        ASSERT_TRUE(project.Loaded());
        int onLastPage = 0;
        for (int gates = 40; gates <= 70; gates += 6) {
            TBaselinePlan plan(1);
            plan.Start();
            for (int i = 0; i < gates; ++i)
                plan.AddGate(*c.Device, i);
            plan.AddTable(1, c.Is16Bit, c.Length);
            plan.SetIndex(1, static_cast<uint8_t>(c.Length - 1));
            plan.Finish();
            const std::string context = std::string(c.Device->Device) + " " + std::to_string(gates) + " gates";
            TAssembly assembly;
            ASSERT_TRUE(BuildsWithTablesInReach(project, plan, context, &assembly)) << context << " does not fit";
            // The code runs on behind the table.
            if (Symbol(assembly, "TBLB") % 512 != 0 || ProgramCounter <= 768 || HasFailure())
                continue;
            ++onLastPage;
            TPicSim sim;
            sim.Assemble(AsmFile);
            std::vector<std::string> outputs = {"OUT1"};
            if (c.Is16Bit)
                outputs.push_back("OUT1_1");
            const TRun run = RunFromReset(sim, assembly, c.Device->Device, outputs);
            ASSERT_TRUE(run.Result.Ran) << run.Result.Log;
            uint16_t value = run.Result.Ram.at(Symbol(assembly, "OUT1"));
            if (c.Is16Bit)
                value = static_cast<uint16_t>(value | run.Result.Ram.at(Symbol(assembly, "OUT1_1")) << 8);
            EXPECT_EQ(value, Entry(c.Length - 1) & (c.Is16Bit ? 0xFFFF : 0xFF)) << context;
        }
        EXPECT_GT(onLastPage, 0) << c.Device->Device;
    }
}

// Tables whose list order once decided between a build and message 103 or
// 39: each order builds, and from reset every table gives its last entry.
TEST(BaselinePlacementRun, TablesBuildInEveryOrder)
{
    struct TCase {
        const TBaselineDevice* Device;
        std::vector<std::pair<bool, uint32_t>> Tables; // 16-bit, length
        int Multiplications;
    };
    const TCase cases[] = {
        {&f509, {{true, 33}, {true, 125}}, 2},
        {&f57, {{false, 150}, {false, 150}, {false, 150}, {false, 150}, {false, 100}, {false, 100}, {false, 100}}, 0},
    };
    for (const TCase& c : cases) {
        TSourceProject project(c.Device->Device);
        ASSERT_TRUE(project.Loaded());
        TBaselinePlan plan(2);
        plan.Start();
        for (int i = 0; i < 8; ++i)
            plan.AddGate(*c.Device, i);
        for (int i = 1; i <= c.Multiplications; ++i)
            plan.AddArithmetic(i, 1, mfMultiply);
        for (size_t i = 0; i < c.Tables.size(); ++i) {
            plan.AddTable(static_cast<int>(i + 1), c.Tables[i].first, c.Tables[i].second);
            plan.SetIndex(static_cast<int>(i + 1), static_cast<uint8_t>(c.Tables[i].second - 1));
        }
        plan.Finish();
        std::vector<size_t> order(plan.TableOwners());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        for (const auto& permuted : {order, std::vector<size_t>(order.rbegin(), order.rend())}) {
            plan.OrderTables(permuted);
            const std::string context = std::string(c.Device->Device) + " order from " + std::to_string(permuted[0]);
            TAssembly assembly;
            ASSERT_TRUE(BuildsWithTablesInReach(project, plan, context, &assembly)) << context << " does not fit";
            // Each table's last entry read from reset, on the core run (checked against gpsim).
            TCoreRunRequest request;
            request.Pins = {{c.Device == &f509 ? "gpio3" : "porta0", true}};
            request.StopAddress = Symbol(assembly, "MAIN");
            request.StopPasses = 3;
            request.MaxCycles = 2000000;
            const TCoreRun run = RunCore(assembly, request);
            ASSERT_TRUE(run.Fault.empty() && run.ReachedStop) << context << ": " << run.Fault;
            for (size_t i = 0; i < c.Tables.size(); ++i) {
                const std::string out = "OUT" + std::to_string(i + 1);
                uint16_t value = run.Ram.at(Symbol(assembly, out));
                if (c.Tables[i].first)
                    value = static_cast<uint16_t>(value | run.Ram.at(Symbol(assembly, out + "_1")) << 8);
                EXPECT_EQ(value, Entry(c.Tables[i].second - 1) & (c.Tables[i].first ? 0xFFFF : 0xFF)) << context << " " << out;
            }
        }
    }
}

// A long LCD text beside the display driver: it fits behind the code, the
// driver stays where it was and the display shows the text.
TEST(BaselinePlacementRun, LongLcdTextFitsAndShows)
{
    TSourceProject project(f505.Device);
    ASSERT_TRUE(project.Loaded());
    TBaselinePlan plan(3);
    plan.Start();
    for (int i = 0; i < 12; ++i)
        plan.AddGate(f505, i);
    plan.AddLcdModule(f505);
    const std::string text = plan.Text(200);
    plan.AddLcdText(1, text, "RB.0");
    plan.Finish();
    TAssembly assembly;
    const bool fits = BuildsWithTablesInReach(project, plan, "200 characters", &assembly);
    ASSERT_TRUE(fits) << "does not fit";
    ASSERT_FALSE(HasFailure());
    EXPECT_LT(LongestNopRun(AsmFile), 3) << "code moved on behind a fill";
    TPicSim sim;
    sim.Assemble(AsmFile);
    const TRun run = RunFromReset(sim, assembly, f505.Device, {});
    ASSERT_TRUE(run.Result.Ran) << run.Result.Log;
    ASSERT_EQ(run.Lines.size(), 2u);
    // The whole table is read; the print stops at the line's end, as the
    // window shows it.
    EXPECT_EQ(run.Lines[0], text.substr(0, 16));
    EXPECT_EQ(run.Lines[1], std::string(16, ' '));
}

// The start-up code begins in the last words of page 0, up to its last word,
// and runs on across the border: every jump behind the border selects page
// 1, the display shows its text and the table call reads its entry.
TEST(BaselinePlacementRun, StartUpAcrossAPageBorderRuns)
{
    TSourceProject project(f505.Device);
    ASSERT_TRUE(project.Loaded());
    int across = 0;
    bool lastWord = false;
    for (int gates = 40; gates <= 50; gates += 10)
        for (uint32_t length = 40; length <= 130; ++length) {
            TBaselinePlan plan(4);
            plan.Start();
            for (int i = 0; i < gates; ++i)
                plan.AddGate(f505, i);
            plan.AddLcdModule(f505);
            plan.AddLcdText(1, "HELLO WORLD!", "RB.0");
            plan.AddArithmetic(1, 1, mfMultiply);
            plan.AddTable(2, false, length);
            plan.SetIndex(2, 5);
            plan.Finish();
            const std::string context = std::to_string(gates) + " gates, table of " + std::to_string(length);
            TAssembly assembly;
            if (!BuildsWithTablesInReach(project, plan, context, &assembly) || HasFailure())
                return;
            // The start-up begins in the last words of page 0, up to the last one.
            const uint32_t init = Symbol(assembly, "SYS_INIT");
            if (init < 504 || init >= 512)
                continue;
            lastWord = lastWord || init == 511;
            ++across;
            TPicSim sim;
            sim.Assemble(AsmFile);
            const TRun run = RunFromReset(sim, assembly, f505.Device, {"OUT2"});
            ASSERT_TRUE(run.Result.Ran) << run.Result.Log;
            EXPECT_EQ(run.Result.Ram.at(Symbol(assembly, "OUT2")), Entry(5) & 0xFF) << context;
            ASSERT_EQ(run.Lines.size(), 2u) << context;
            EXPECT_EQ(run.Lines[0], "HELLO WORLD!    ") << context;
        }
    EXPECT_GT(across, 0) << "no plan put the start-up across the border";
    EXPECT_TRUE(lastWord) << "no plan starts it on the last word of page 0";
}

// The last word is the reset vector of the 12-bit core: code fills memory up
// to the word before it, and a plan that needs it gets message 39.
TEST(BaselinePlacementRun, ResetVectorWordStaysFree)
{
    for (const TBaselineDevice* device : {&f54, &f57}) {
        TSourceProject project(device->Device);
        ASSERT_TRUE(project.Loaded());
        const uint32_t last = PicDevice.ProgramSize - 1;
        int gates = 0;
        int32_t largest = 0;
        for (int step = 64; step > 0; step /= 2) {
            for (;;) {
                TBaselinePlan plan(5);
                plan.Start();
                for (int i = 0; i < gates + step; ++i)
                    plan.AddGate(*device, i);
                plan.Finish();
                TAssembly assembly;
                if (!BuildsWithTablesInReach(project, plan, device->Device, &assembly))
                    break;
                gates += step;
                largest = ProgramCounter;
                EXPECT_FALSE(ReadListingLines(assembly.Listing).contains(last))
                    << device->Device << " code on the reset vector";
            }
        }
        // The largest plan ends close to the reset vector; one gate more is too large.
        EXPECT_GT(largest, static_cast<int32_t>(last) - 16) << device->Device;
        EXPECT_LE(largest, static_cast<int32_t>(last)) << device->Device;
    }
}
