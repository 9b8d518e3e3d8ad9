// Plans that fill most of the program memory, one device of each core and
// page count: every GOTO, CALL and branch reached from reset lands on its
// label with the page bits the code has set at that point (read from the
// gpasm listing; a branch out of reach fails the assembly), PIC18 code runs
// on across 64 KB without a move to a page start, and on the largest enhanced device gpsim has, a chain of
// gates spread over all its pages carries an input to an output.

#include "ListingJumps.h"
#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/logic/OGatter.h"
#include "blocks/logic/OMathe.h"
#include "blocks/logic/OZaehler.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/Settings.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

struct TPagedDevice {
    const char* Device;
    TJumpCore Core;
    int Pages;
    TPlanPort In;
    TPlanPort Out;
};

const TPagedDevice pagedDevices[] = {
    {"PIC12F508", TJumpCore::Baseline, 1, {"GP.0", "gpio0"}, {"GP.2", "gpio2"}},
    {"PIC12F509", TJumpCore::Baseline, 2, {"GP.0", "gpio0"}, {"GP.2", "gpio2"}},
    {"PIC16F57", TJumpCore::Baseline, 4, {"RA.0", "porta0"}, {"RB.0", "portb0"}},
    {"PIC16F84A", TJumpCore::MidRange, 1, {"RA.0", "porta0"}, {"RB.0", "portb0"}},
    {"PIC16F873A", TJumpCore::MidRange, 2, {"RB.0", "portb0"}, {"RC.0", "portc0"}},
    {"PIC16F887", TJumpCore::MidRange, 4, {"RB.0", "portb0"}, {"RD.0", "portd0"}},
    {"PIC16F1823", TJumpCore::Enhanced, 1, {"RA.0", "porta0"}, {"RC.3", "portc3"}},
    {"PIC16F1827", TJumpCore::Enhanced, 2, {"RA.0", "porta0"}, {"RB.0", "portb0"}},
    {"PIC16F1825", TJumpCore::Enhanced, 4, {"RA.0", "porta0"}, {"RC.3", "portc3"}},
    {"PIC16F1788", TJumpCore::Enhanced, 8, {"RB.0", "portb0"}, {"RC.0", "portc0"}},
    {"PIC18F4520", TJumpCore::Pic18, 1, {"RB.0", "portb0"}, {"RD.0", "portd0"}},
    {"PIC18F8722", TJumpCore::Pic18, 2, {"RB.0", "portb0"}, {"RD.0", "portd0"}},
};

// Block i of the chain: an AND of the previous link and the input, and
// beside it now and then a counter (edge jumps) or a multiplication (a
// library CALL), so jumps and calls of every kind sit on every page.
void AddLink(const TPagedDevice& row, int i, int links)
{
    CurrentPage = 0;
    const int x = 100 + 60 * (i % 40);
    const int y = 100 + 300 * (i / 40);
    auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, x, y));
    gate->Function = gfAnd;
    gate->InputCount = 2;
    gate->Layout();
    gate->Inputs[0]->SetSignalName(i == 0 ? row.In.Signal : "CH" + std::to_string((i - 1) / 8) + "." + std::to_string((i - 1) % 8));
    gate->Inputs[1]->SetSignalName(row.In.Signal);
    gate->Output->SetSignalName(i == links - 1 ? row.Out.Signal : "CH" + std::to_string(i / 8) + "." + std::to_string(i % 8));
    if (i % 6 == 3) {
        auto* counter = static_cast<TOZaehler*>(CreateObjectByType(otZaehler, x + 20, y + 100));
        counter->OutputCount = 1;
        counter->Layout();
        counter->Clock->SetSignalName("CH" + std::to_string((i - 1) / 8) + "." + std::to_string((i - 1) % 8));
        counter->Reset->SetSignalName(row.In.Signal);
    } else if (i % 12 == 7 && row.Core != TJumpCore::Baseline) {
        auto* product = static_cast<TOMathe*>(CreateObjectByType(otMathe, x + 20, y + 200));
        product->Function = mfMultiply;
        product->DataWidth = 0;
        product->Layout();
        product->A->SetSignalName("MUL");
        product->B->SetSignalName("3");
        product->Out->SetSignalName("MUL");
    }
}

// Builds a chain of links into path; result: the source, empty on failure.
std::string BuildChain(const TPagedDevice& row, int links, const std::string& path)
{
    ObjList.Clear();
    for (int i = 0; i < links; ++i)
        AddLink(row, i, links);
    TidyProject();
    return CompilePlanSource(path);
}

// As many links as fill nearly all the program memory (in the program
// counter's units): the link count is scaled by what a build took.
int LinksThatFill(const TPagedDevice& row, const std::string& path)
{
    const int64_t wanted = static_cast<int64_t>(PicDevice.ProgramSize) * 93 / 100;
    int links = 24;
    for (int round = 0; round < 4; ++round) {
        if (BuildChain(row, links, path).empty()) { // out of memory
            links = links * 17 / 20;
            continue;
        }
        const int64_t words = ProgramCounter;
        if (words > wanted * 19 / 20 && words <= wanted)
            break;
        links = static_cast<int>(links * wanted / std::max<int64_t>(words, 1));
    }
    return links;
}

class PageJumpsPlan : public ::testing::TestWithParam<std::tuple<int, bool>> {};

} // namespace

TEST_P(PageJumpsPlan, EveryJumpFromResetLandsOnItsLabel)
{
    const TPagedDevice& row = pagedDevices[std::get<0>(GetParam())];
    TSourceProject project(row.Device);
    ASSERT_TRUE(project.Loaded()) << row.Device;
    EnvSettings.Optimize = std::get<1>(GetParam());
    ASSERT_EQ(PicDevice.RomPages, row.Pages) << row.Device;
    TTempDir dir;
    const std::string path = dir.File("chain.asm");
    const int links = LinksThatFill(row, path);
    project.Sink.Messages.clear(); // the sizing builds may overflow
    for (const auto& m : project.Sink.Messages)
        ADD_FAILURE() << row.Device << " " << m.Heading << ": " << m.Text;
    ASSERT_GT(links, 0) << row.Device;
    const std::string source = BuildChain(row, links, path);
    for (const auto& m : project.Sink.Messages)
        ADD_FAILURE() << row.Device << " " << m.Heading << ": " << m.Text;
    ASSERT_FALSE(source.empty());
    if (row.Pages > 1) {
        EXPECT_GT(ProgramCounter, static_cast<int32_t>(PicDevice.WordsPerPage) * (row.Pages - 1))
            << "the plan leaves the last page empty";
    }
    // PIC18 jumps and calls reach every page: no block moves to a page start
    // behind a fill of NOPs.
    if (row.Core == TJumpCore::Pic18)
        EXPECT_EQ(source.find("START_PAGE_"), std::string::npos) << row.Device;

    TPicSim sim;
    const TAssembly assembly = sim.Assemble(source);
    ASSERT_TRUE(assembly.Ok) << assembly.Errors;
    const TJumpReport report = CheckListingJumps(assembly, row.Core, PicDevice.ProgramSize);
    EXPECT_GT(report.Checked, links) << row.Device;
    for (const std::string& fault : report.Faults)
        ADD_FAILURE() << row.Device << " " << links << " links: " << fault;
}

INSTANTIATE_TEST_SUITE_P(Devices, PageJumpsPlan,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(pagedDevices))),
                                            ::testing::Bool()));

// gpsim has no enhanced device with 8 pages (the listing check above covers
// the 16F1788); its largest, the 16F1825, runs a chain over all 4 pages.
TEST(PageJumpsRun, ChainOverEveryPageOfTheLargestSimulatedEnhancedDeviceCarriesTheInput)
{
    const TPagedDevice& row = pagedDevices[8];
    TSourceProject project(row.Device);
    ASSERT_TRUE(project.Loaded());
    ProjectSettings.ConfigWords[0] = 0x3FA4; // internal oscillator, no MCLR
    TTempDir dir;
    const std::string path = dir.File("chain.asm");
    const int links = LinksThatFill(row, path);
    project.Sink.Messages.clear();
    const std::string source = BuildChain(row, links, path);
    for (const auto& m : project.Sink.Messages)
        ADD_FAILURE() << m.Heading << ": " << m.Text;
    TPicSim sim;
    const TAssembly assembly = sim.Assemble(source);
    ASSERT_TRUE(assembly.Ok) << assembly.Errors;
    const std::string lastPage = "START_PAGE_" + std::to_string(row.Pages - 1);
    ASSERT_TRUE(assembly.Symbols.contains(lastPage));

    TSimRequest request;
    request.Processor = GpsimProcessor(row.Device);
    request.BreakOnInvalidAccess = false; // gpsim's 16F1825 lacks banks the chip has
    request.MaxCycles = 100000;
    request.StopAddress = static_cast<uint32_t>(assembly.Symbols.at(lastPage));
    EXPECT_TRUE(sim.Run(request).ReachedStop) << "the code never reaches the last page";

    request.StopAddress.reset();
    request.ReadPorts.push_back(row.Out.Port());
    for (bool high : {true, false}) {
        request.Pins = {{row.In.Pin, high}};
        const TSimResult result = sim.Run(request);
        ASSERT_TRUE(result.Ran) << result.Log;
        EXPECT_EQ(((result.Ports.at(row.Out.Port()) >> row.Out.Bit()) & 1) != 0, high) << links << " links";
    }
}
