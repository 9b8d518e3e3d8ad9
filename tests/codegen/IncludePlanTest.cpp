// Include blocks in every code phase of a plan, compiled by the compile
// driver, assembled by gpasm and run in gpsim: the included code sets port
// bits, calls its own subroutines and uses its own definitions, and every
// label it defines lies where gpasm puts it.

#include "SourceProject.h"

#include "blocks/logic/OINC.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/Settings.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include "PlanCompile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>

namespace {

// One device for the plan: the input pin the main-start code reads, the two output bits, the port
// gpsim reports, the init-phase include texts and an optional first config word.
struct TIncludeDevice {
    const char* Device;
    const char* InPort;  // register of the input pin
    int InBit;
    const char* InPin;   // gpsim name
    const char* OutPort; // register of the two output bits
    int Bit1;            // set after the counting loop
    int Bit2;            // follows the input
    const char* GpsimPort;
    // Index 0 is written as the init-start include and index 1 as the init-end include.
    const char* Directions[2]; // include text of the first two phases
    // Zero leaves the project's first config word as loaded; any other value replaces it before
    // compiling.
    uint16_t Config1;
};

const TIncludeDevice devices[] = {
    {"PIC12F509", "GPIO", 3, "gpio3", "GPIO", 4, 5, "gpio",
     {"\tmovlw 0x2F\n\ttris GPIO\n", "\tmovlw 0x0F\n\ttris GPIO\n"}, 0x0FEA},
    {"PIC16F887", "PORTB", 0, "portb0", "PORTD", 1, 2, "portd",
     {"\tbcf TRISD,1\n", "\tbcf TRISD,2\n"}, 0},
    {"PIC16F1825", "PORTA", 3, "porta3", "PORTC", 4, 5, "portc",
     {"\tbcf TRISC,4\n", "\tbcf TRISC,5\n"}, 0x3FA4},
    {"PIC18F4520", "PORTB", 0, "portb0", "PORTD", 1, 2, "portd",
     {"\tbcf TRISD,1\n", "\tbcf TRISD,2\n"}, 0},
};

// Replaces each brace placeholder with the device's field, e.g. on the PIC16F887 row "btfsc
// {IN},{INBIT}" becomes "btfsc PORTB,0" and "bsf {OUT},{B2}" becomes "bsf PORTD,2".
std::string Fill(std::string text, const TIncludeDevice& d)
{
    const std::map<std::string, std::string> fields = {
        {"{IN}", d.InPort}, {"{INBIT}", std::to_string(d.InBit)}, {"{OUT}", d.OutPort},
        {"{B1}", std::to_string(d.Bit1)}, {"{B2}", std::to_string(d.Bit2)}};
    // The search starts over from the front after each replacement, so every occurrence of a key
    // is replaced, not just the first.
    for (const auto& [key, value] : fields)
        for (size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, key.size(), value);
    return text;
}

// One include file per phase.
std::string IncludeText(uint8_t phase, const TIncludeDevice& d)
{
    // Main start stores MYCONST in CNT2 and drives Bit2 from the input through SETBIT or CLRBIT;
    // the subroutine phase defines those labels plus TABLE and AFTER, whose addresses depend on
    // how the DT line is counted; the definitions phase emits no code.
    switch (phase) {
    case ipInitStart: return d.Directions[0];
    case ipInitEnd: return d.Directions[1];
    case ipInterrupt: return "\tincf CNT,F ; never reached here\n";
    case ipMainStart:
        return Fill("\tmovlw MYCONST\n\tmovwf CNT2\n\tbtfsc {IN},{INBIT}\n\tcall SETBIT\n"
                    "\tbtfss {IN},{INBIT}\n\tcall CLRBIT\n", d);
    case ipSubroutines:
        return Fill("; output bit by the input\nSETBIT\n\tbsf {OUT},{B2}\n\tretlw 0\nCLRBIT\n\tbcf {OUT},{B2}\n"
                    "\tretlw 0\nTABLE\n\tdt 1, 2, \"ab\"\nAFTER\n\tretlw 0\n", d);
    case ipDefinitions: return "MYCONST EQU 5 ; a constant\n";
    // Any other phase gets the counting loop, which sets Bit1 once CNT reaches zero; the
    // translator stops at END, so the bsf of Bit2 after it never reaches the output.
    default: return Fill("LOOP\n\tdecfsz CNT,F\n\tgoto LOOP\n\tbsf {OUT},{B1}\n\tend\n\tbsf {OUT},{B2}\n", d);
    }
}

// Adds CNT and CNT2 first so the included code can name them, then writes one include file per
// phase with an include block for it, each 60 units below the last.
void BuildPlan(const TIncludeDevice& d, const TTempDir& dir)
{
    AddElement("CNT");
    AddElement("CNT2");
    for (uint8_t phase = 0; phase < IncludePhaseCount; ++phase) {
        const std::string file = dir.File("phase" + std::to_string(phase) + ".inc");
        std::ofstream(file, std::ios::binary) << IncludeText(phase, d);
        // The cast relies on otINC creating a TOINC.
        auto* block = static_cast<TOINC*>(CreateObjectByType(otINC, 100, 100 + 60 * phase));
        block->Phase = phase;
        block->FileName = file;
    }
}

class IncludePlan : public ::testing::TestWithParam<std::tuple<int, bool>> {};

} // namespace

TEST_P(IncludePlan, IncludedCodeRunsInItsPhasesOnThePic)
{
    const TIncludeDevice& d = devices[std::get<0>(GetParam())];
    const bool optimize = std::get<1>(GetParam());
    TSourceProject project(d.Device);
    ASSERT_TRUE(project.Loaded()) << d.Device;
    EnvSettings.Optimize = optimize;
    if (d.Config1)
        ProjectSettings.ConfigWords[0] = d.Config1;
    CurrentPage = 0;
    TTempDir dir;
    BuildPlan(d, dir);
    const std::string source = CompilePlanSource(dir.File("plan.asm"));
    // Any message from the compile, warning or not, fails the test.
    for (const auto& m : project.Sink.Messages)
        ADD_FAILURE() << m.Heading << ": " << m.Text;
    ASSERT_FALSE(source.empty());
    for (uint8_t phase = 0; phase < IncludePhaseCount; ++phase)
        EXPECT_NE(source.find(";---> " + dir.File("phase" + std::to_string(phase) + ".inc")), std::string::npos);
    // The regex requires a CRLF ending, so it matches only if the source's line breaks are CRLF.
    EXPECT_TRUE(std::regex_search(source, std::regex(";  Calculated length = 0\r\n")))
        << "the definitions count for nothing";

    TPicSim sim;
    const TAssembly assembly = sim.Assemble(source);
    ASSERT_TRUE(assembly.Ok) << assembly.Errors;
    // The translator's word count agrees with the assembler's.
    for (const char* label : {"LOOP", "SETBIT", "CLRBIT", "TABLE", "AFTER"}) {
        ASSERT_TRUE(assembly.Symbols.count(label)) << label;
        // GenFindLabel gives the address the translator counted; it must equal gpasm's symbol, so
        // the words counted for DT, bank and page lines in front of each label must agree.
        EXPECT_EQ(assembly.Symbols.at(label), GenFindLabel(label)) << d.Device << " " << label;
    }

    // Runs once with the input pin low and once high: Bit1 must be set either way, Bit2 must equal
    // the pin, and CNT2 must hold MYCONST, 5.
    for (const bool high : {false, true}) {
        TSimRequest request;
        request.Processor = GpsimProcessor(d.Device);
        request.Pins.push_back({d.InPin, high});
        request.MaxCycles = 60000;
        // Breaks on invalid access for every device but the PIC16F1825; the check below only
        // counts such an access where the break was requested.
        request.BreakOnInvalidAccess = std::string(d.Device) != "PIC16F1825";
        request.ReadPorts.push_back(d.GpsimPort);
        request.ReadRam.push_back(static_cast<uint32_t>(assembly.Symbols.at("CNT2")));
        const TSimResult result = sim.Run(request);
        ASSERT_TRUE(result.Ran) << result.Log;
        EXPECT_FALSE(request.BreakOnInvalidAccess && result.InvalidAccess) << result.Log;
        const uint32_t port = result.Ports.at(d.GpsimPort);
        EXPECT_EQ((port >> d.Bit1) & 1, 1u) << d.Device << " optimize " << optimize;
        EXPECT_EQ((port >> d.Bit2) & 1, high ? 1u : 0u) << d.Device << " optimize " << optimize;
        EXPECT_EQ(result.Ram.at(request.ReadRam[0]), 5) << d.Device;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, IncludePlan, ::testing::Combine(::testing::Range(0, 4), ::testing::Bool()));
