// Devices whose TRISE also holds the parallel slave port's control bits: a
// set PSPMODE hands port D to the slave port, so port D outputs would never
// reach the pins. Plans on such devices run in gpsim with port D outputs and
// port E pins used both ways; the written TRISE value is checked on every
// family, including the PIC18s that gpsim runs without a slave port.

#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/logic/OGatter.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// A two-input AND of one signal: its output copies the input, or inverts it.
void AddCopyGate(const std::string& from, const std::string& to, bool inverted, int y)
{
    auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 100, y));
    gate->Function = gfAnd;
    gate->InputCount = 2;
    gate->XorCount = 1;
    gate->Layout();
    gate->Inputs[0]->SetSignalName(from);
    gate->Inputs[1]->SetSignalName(from);
    gate->Output->Inverted = inverted ? 1 : 0;
    gate->Output->SetSignalName(to);
}

// RD.0 .. RD.6 follow RB.0 (odd bits inverted), RD.7 follows the input RE.2,
// and the output RE.0 is RB.0 inverted.
void BuildPortPlan()
{
    CurrentPage = 0;
    for (int bit = 0; bit < 7; ++bit)
        AddCopyGate("RB.0", "RD." + std::to_string(bit), bit % 2 != 0, 100 + 60 * bit);
    AddCopyGate("RE.2", "RD.7", false, 600);
    AddCopyGate("RB.0", "RE.0", true, 700);
    TidyProject();
}

// The value the initialisation writes to TRISE ("MOVLW B'...'" before "MOVWF TRISE").
std::string TriseWrite(const std::string& source)
{
    static const std::regex write(R"(MOVLW\s+B'([01]{8})'\s*\r?\n(?:[^\n]*BANKSEL[^\n]*\r?\n|[^\n]*STATUS,RP[01][^\n]*\r?\n)*\s*MOVWF\s+TRISE\b)");
    std::smatch match;
    return std::regex_search(source, match, write) ? match[1].str() : "";
}

class ParallelSlavePortPlan : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(ParallelSlavePortPlan, PortDOutputsReachThePinsAndPortEPinsWorkBothWays)
{
    const std::string device = GetParam();
    TSourceProject project(device);
    ASSERT_TRUE(project.Loaded()) << device;
    BuildPortPlan();
    TTempDir dir;
    TPicSim sim;
    TAssembly assembly;
    ASSERT_TRUE(BuildPlanProgram(project.Sink, dir.File("psp.asm"), sim, assembly));

    for (const bool rb0 : {false, true})
        for (const bool re2 : {false, true}) {
            TSimRequest request;
            request.Processor = GpsimProcessor(device);
            request.Pins = {{"portb0", rb0}, {"porte2", re2}};
            request.MaxCycles = 40000; // start-up clears all RAM first
            request.ReadPorts = {"portd", "porte"};
            const TSimResult result = sim.Run(request);
            ASSERT_TRUE(result.Ran) << result.Log;
            EXPECT_FALSE(result.InvalidAccess) << result.Log;
            const uint32_t want = (rb0 ? 0x55u : 0x2Au) | (re2 ? 0x80u : 0u);
            EXPECT_EQ(result.Ports.at("portd"), want) << device << " RB.0 " << rb0 << " RE.2 " << re2;
            EXPECT_EQ((result.Ports.at("porte") & 1) != 0, !rb0) << device << " RB.0 " << rb0;
        }
}

// The gpsim models of these devices hand port D to the slave port when PSPMODE is set.
INSTANTIATE_TEST_SUITE_P(Devices, ParallelSlavePortPlan,
                         ::testing::Values("PIC16F877A", "PIC16F877", "PIC16F74", "PIC18F452"));

TEST(ParallelSlavePort, TriseWriteSetsOnlyPortEPinDirectionsWherePspmodeLivesInTrise)
{
    struct TRow {
        const char* Device;
        const char* EmptyPlan; // TRISE of a plan without port E signals
        const char* PortPlan;  // with RE.0 an output and RE.2 an input
    };
    const TRow rows[] = {
        {"PIC16F877A", "00000111", "00000110"},
        {"PIC16F874", "00000111", "00000110"},
        {"PIC16F747", "00001111", "00001110"}, // RE3 is a pin there
        {"PIC18F452", "00000111", "00000110"},
        {"PIC18F4520", "00000111", "00000110"},
        // No slave port: TRISE is port E's direction alone.
        {"PIC16F887", "11111111", "11111110"},
        {"PIC18F4550", "11111111", "11111110"},
        {"PIC18F8722", "11111111", "11111110"},
    };
    for (const TRow& row : rows)
        for (const bool withPorts : {false, true}) {
            TSourceProject project(row.Device);
            ASSERT_TRUE(project.Loaded()) << row.Device;
            if (withPorts)
                BuildPortPlan();
            TTempDir dir;
            const std::string source = CompilePlanSource(dir.File("trise.asm"));
            for (const auto& m : project.Sink.Messages)
                ADD_FAILURE() << row.Device << " " << m.Heading << ": " << m.Text;
            EXPECT_EQ(TriseWrite(source), withPorts ? row.PortPlan : row.EmptyPlan) << row.Device;
        }
}
