// Generated sources of every core assemble cleanly and start up in gpsim.

#include <gtest/gtest.h>

#include "SourceProject.h"
#include "codegen/GEN.h"
#include "model/OBauteil.h"
#include "support/PicSim.h"

#include <sstream>

namespace {

struct TStartRow {
    const char* Device;
    const char* Output; // an output pin declared inverted, so it starts high ("" for none)
    const char* Port;   // gpsim's name of its port
    const char* Tris;   // its direction register, "" where it is not in RAM
    uint32_t PortValue; // expected at MAIN
    uint32_t TrisValue;
};

// GP3 of the 12F509 is the input-only MCLR pin and reads high.
const TStartRow StartRows[] = {
    {"PIC12F509", "", "gpio", "", 0x08, 0},
    {"PIC16F887", "", "portb", "TRISB", 0x00, 0xFF},
    {"PIC16F1825", "", "portc", "TRISC", 0x00, 0x3F},
    {"PIC18F4520", "", "portb", "TRISB", 0x00, 0xFF},
    {"PIC12F509", "GP.0", "gpio", "", 0x09, 0},
    {"PIC16F887", "RB.0", "portb", "TRISB", 0x01, 0xFE},
    {"PIC16F1825", "RC.0", "portc", "TRISC", 0x01, 0x3E},
    {"PIC18F4520", "RB.0", "portb", "TRISB", 0x01, 0xFE},
};

// Runs from reset to MAIN; a read or write of a register the device lacks
// stops the run before it. gpsim 0.31 models only part of the 16F1825's
// general-purpose banks, which the RAM clearing writes, so writes are not
// checked there.
std::string RunToMain(const std::string& device, const TAssembly& assembly, const TStartRow& row)
{
    const std::string cpu = GpsimProcessor(device);
    std::ostringstream script;
    script << cpu << ".BreakOnInvalidRegisterRead = true\n";
    script << cpu << ".BreakOnInvalidRegisterWrite = " << (device == "PIC16F1825" ? "false" : "true") << "\n";
    script << "break e " << assembly.Symbols.at("MAIN") << "\n"
           << "break c 200000\n"
           << "run\n"
           << "echo RESULTS\n"
           << "pc\n"
           << row.Port << "\n";
    if (*row.Tris)
        script << "reg(" << assembly.Symbols.at(row.Tris) << ")\n";
    return RunGpsim(assembly.CodFile, script.str());
}

TEST(SourceSim, NewProjectAssemblesCleanlyAndReachesTheMainLoopWithThePortsAsDeclared)
{
    for (const TStartRow& row : StartRows) {
        const std::string what = std::string(row.Device) + " " + row.Output;
        TSourceProject project(row.Device);
        ASSERT_TRUE(project.Loaded()) << what;
        if (*row.Output)
            AddElement(row.Output, 1, true, otOutput);
        project.Generate();
        EXPECT_TRUE(project.Sink.Messages.empty()) << what;
        TPicSim sim;
        const TAssembly assembly = sim.Assemble(AsmFile);
        ASSERT_TRUE(assembly.Ok) << what << "\n" << assembly.Errors;
        const std::string log = RunToMain(row.Device, assembly, row);
        const std::vector<uint32_t> values = GpsimValues(log);
        ASSERT_EQ(values.size(), *row.Tris ? 3u : 2u) << what << "\n" << log;
        EXPECT_EQ(values[0], static_cast<uint32_t>(assembly.Symbols.at("MAIN"))) << what;
        EXPECT_EQ(values[1], row.PortValue) << what;
        if (*row.Tris) {
            EXPECT_EQ(values[2], row.TrisValue) << what;
        }
    }
}

} // namespace
