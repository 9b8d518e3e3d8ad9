// Clock generators and a mono-flop built at every clock the processor
// settings offer (the presets, every internal-oscillator frequency of the
// device, and 32.768 kHz and 3.6864 MHz typed in) on one device of each
// family, and run in gpsim: every write of their outputs is logged with its
// cycle, and the mean period over several periods is what the ticks make.
// A time of 0 ticks is refused, and the others are dropped from the plan
// for the run; one the ticks make more than 1 % off is hinted at. The
// expected ticks are counted here from the clock, not by the build's own
// conversion. Each device's clocks are split over two shards.

#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OPuls.h"
#include "blocks/logic/OTimer.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProcessorChoices.h"
#include "model/ProjectHeaders.h"
#include "model/Settings.h"
#include "support/FileText.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

struct TFamilyDevice {
    const char* Name;
    uint16_t Config1 = 0; // when set: internal oscillator, no MCLR
};
const TFamilyDevice Devices[] = {{"PIC16F628A"}, {"PIC16F887"}, {"PIC16F1825", 0x3FA4}, {"PIC18F26K22"}};
constexpr int Shards = 2;
const uint32_t Presets[] = {1000000,  2000000,  4000000,  8000000,  12000000, 16000000,
                            20000000, 24000000, 32000000, 40000000, 48000000, 64000000};
const uint32_t TypedClocks[] = {32768, 3686400};

constexpr int ZeroTicksMessage = 640;
constexpr int TickTimeOffMessage = 641;
constexpr uint64_t TickCycles = 250;
// Mean periods measured over this many periods of the longest block.
constexpr uint64_t MeasuredPeriods = 4;
// Cycles from reset to the main loop, at most (the RAM clearing of the
// largest device).
constexpr uint64_t StartCycles = 100000;
// The measured mean may differ from the ticks' period by a pass's jitter
// spread over the periods measured.
constexpr double MeasureTolerance = 0.005;

// One timed block: a clock generator (time: the period) or a mono-flop
// whose inverted output starts it again (time: the length, also its period).
struct TTimedBlock {
    const char* Name;
    bool Clock;
    int Ms;
};

const TTimedBlock Blocks[] = {
    {"TRA", true, 2},
    {"TRB", true, 10},
    {"TRC", true, 100},
    {"MFA", false, 50},
};

// Ticks of a time in ms at fosc Hz: a tick is 250 of the fosc / 4 cycles a second.
uint64_t TicksOf(double ms, uint32_t fosc)
{
    return static_cast<uint64_t>(std::floor(ms * fosc / 1e6 + 0.5));
}

// The period the PIC makes, in instruction cycles.
uint64_t PeriodCycles(const TTimedBlock& block, uint32_t fosc)
{
    return block.Clock ? 2 * TicksOf(block.Ms / 2, fosc) * TickCycles : TicksOf(block.Ms, fosc) * TickCycles;
}

double CyclesToMs(double cycles, uint32_t fosc) { return cycles * 4000.0 / fosc; }

void AddBlock(const TTimedBlock& block, int y)
{
    const std::string net = std::string(block.Name) + "Q.0";
    if (block.Clock) {
        auto* timer = static_cast<TOTimer*>(CreateObjectByType(otTimer, 100, y));
        timer->Name = block.Name;
        timer->HalfPeriod = static_cast<uint16_t>(block.Ms / 2);
        timer->Output->SetSignalName(net);
        return;
    }
    auto* puls = static_cast<TOPuls*>(CreateObjectByType(otPuls, 100, y));
    puls->Name = block.Name;
    puls->Length = static_cast<uint16_t>(block.Ms);
    auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 300, y));
    NodeConnect(node, puls->Output);
    NodeConnect(node, puls->Input);
    node->SetSignalName(net);
    puls->Input->Inverted = 1;
}

// The cycles of the rising edges of bit 0 of each logged register.
std::map<uint32_t, std::vector<uint64_t>> RisingEdges(const std::string& log)
{
    std::map<uint32_t, std::vector<uint64_t>> edges;
    const std::regex cycleLine(R"(^0x([0-9A-Fa-f]+) )");
    const std::regex writeLine(R"(Wrote: 0x([0-9A-Fa-f]+) to \w+\(0x([0-9A-Fa-f]+)\) was 0x([0-9A-Fa-f]+))");
    std::istringstream lines(log);
    uint64_t cycle = 0;
    std::smatch m;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, m, cycleLine))
            cycle = std::stoull(m[1].str(), nullptr, 16);
        else if (std::regex_search(line, m, writeLine) && (std::stoul(m[1].str(), nullptr, 16) & 1) &&
                 !(std::stoul(m[3].str(), nullptr, 16) & 1))
            edges[static_cast<uint32_t>(std::stoul(m[2].str(), nullptr, 16))].push_back(cycle);
    }
    return edges;
}

std::vector<uint32_t> ClocksOf(const std::string& device)
{
    std::set<uint32_t> clocks(std::begin(Presets), std::end(Presets));
    clocks.insert(std::begin(TypedClocks), std::end(TypedClocks));
    TSourceProject project(device);
    for (const std::string& item : ReadDeviceChoices().InternalOscItems)
        if (const auto hz = InternalOscFrequency(item))
            clocks.insert(static_cast<uint32_t>(*hz));
    return {clocks.begin(), clocks.end()};
}

class TickTimeSweep : public ::testing::TestWithParam<std::tuple<int, int>> {};

} // namespace

TEST_P(TickTimeSweep, EveryClockMakesTheTicksTimeOrTheBuildSaysWhy)
{
    const TFamilyDevice& family = Devices[std::get<0>(GetParam())];
    const std::string device = family.Name;
    const std::vector<uint32_t> clocks = ClocksOf(device);
    ASSERT_GT(clocks.size(), std::size(Presets)) << device << ": no internal-oscillator frequency read";
    for (size_t c = static_cast<size_t>(std::get<1>(GetParam())); c < clocks.size(); c += Shards) {
        const uint32_t fosc = clocks[c];
        const std::string at = device + " at " + std::to_string(fosc) + " Hz";
        TSourceProject project(device);
        ASSERT_TRUE(project.Loaded()) << device;
        ProjectSettings.OscFrequency = fosc;
        if (family.Config1)
            ProjectSettings.ConfigWords[0] = family.Config1;
        CurrentPage = 0;
        std::vector<const TTimedBlock*> kept;
        bool refusedAny = false;
        for (const TTimedBlock& block : Blocks) {
            const bool zero = PeriodCycles(block, fosc) == 0;
            refusedAny = refusedAny || zero;
            if (!zero)
                kept.push_back(&block);
        }
        // The whole plan first: refused exactly when a block has 0 ticks.
        for (size_t b = 0; b < std::size(Blocks); ++b)
            AddBlock(Blocks[b], 100 + 100 * static_cast<int>(b));
        TidyProject();
        TTempDir dir;
        const std::string whole = CompilePlanSource(dir.File("whole.asm"));
        EXPECT_EQ(whole.empty(), refusedAny) << at;
        EXPECT_EQ(project.Shown(ZeroTicksMessage), refusedAny) << at;
        if (refusedAny) {
            ClearProject();
            CurrentPage = 0;
            project.Sink.Messages.clear();
            for (size_t b = 0; b < kept.size(); ++b)
                AddBlock(*kept[b], 100 + 100 * static_cast<int>(b));
            TidyProject();
        }
        if (kept.empty())
            continue;
        const std::string source = refusedAny ? CompilePlanSource(dir.File("kept.asm")) : whole;
        ASSERT_FALSE(source.empty()) << at;
        std::set<std::string> hinted;
        for (const auto& m : project.Sink.Messages) {
            EXPECT_EQ(m.Kind, mkHint) << at << ": " << m.Text;
            for (const TTimedBlock* block : kept)
                if (m.Text.rfind(std::string(block->Name) + ":", 0) == 0)
                    hinted.insert(block->Name);
        }
        TPicSim sim;
        const TAssembly assembly = sim.Assemble(source);
        ASSERT_TRUE(assembly.Ok) << at << "\n" << assembly.Errors;

        uint64_t longest = 0;
        std::ostringstream script;
        const std::string logFile = dir.File("writes.log");
        // gpsim lacks the 16F1825's upper banks, which the RAM clearing writes.
        const std::string cpu = GpsimProcessor(device);
        script << cpu << ".BreakOnInvalidRegisterRead = false\n" << cpu << ".BreakOnInvalidRegisterWrite = false\n"
               << "log on " << logFile << "\n";
        for (const TTimedBlock* block : kept) {
            longest = std::max(longest, PeriodCycles(*block, fosc));
            script << "log w 0x" << std::hex << assembly.Symbols.at(std::string(block->Name) + "Q") << std::dec
                   << "\n";
        }
        script << "break c " << StartCycles + (MeasuredPeriods + 1) * longest << "\nrun\n";
        RunGpsim(assembly.CodFile, script.str());
        const auto edges = RisingEdges(FileText(logFile));

        for (const TTimedBlock* block : kept) {
            const uint64_t expected = PeriodCycles(*block, fosc);
            const double made = CyclesToMs(static_cast<double>(expected), fosc);
            const bool off = std::abs(made - block->Ms) > block->Ms * 0.01;
            EXPECT_EQ(hinted.count(block->Name) == 1, off) << at << ": " << block->Name << " " << block->Ms << " ms";
            const auto address = static_cast<uint32_t>(assembly.Symbols.at(std::string(block->Name) + "Q"));
            const auto found = edges.find(address);
            if (found == edges.end() || found->second.size() < MeasuredPeriods) {
                ADD_FAILURE() << at << ": " << block->Name << " rose too seldom";
                continue;
            }
            const std::vector<uint64_t>& rises = found->second;
            const double mean = static_cast<double>(rises.back() - rises.front()) / static_cast<double>(rises.size() - 1);
            EXPECT_NEAR(mean, static_cast<double>(expected), static_cast<double>(expected) * MeasureTolerance)
                << at << ": " << block->Name;
            char row[160];
            std::snprintf(row, sizeof row, "%-12s %9u Hz  %-4s %4d ms  made %9.3f ms  measured %9.3f ms  %s\n",
                          device.c_str(), fosc, block->Name, block->Ms, made, CyclesToMs(mean, fosc),
                          off ? "hint" : "ok");
            std::cout << row;
        }
        for (const TTimedBlock& block : Blocks)
            if (PeriodCycles(block, fosc) == 0)
                std::cout << device << " " << fosc << " Hz  " << block.Name << " " << block.Ms
                          << " ms  refused (0 ticks)\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Families, TickTimeSweep,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(Devices))),
                                            ::testing::Range(0, Shards)));
