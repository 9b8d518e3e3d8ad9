// Port pins that comparators, analog selects or an LCD module hold after
// reset are digital once the start-up code has run: a gate from each such
// pin to the next one of the device's list is run in gpsim, and the output
// follows the input at both levels. The pins are those the reset state
// gives away on each device (comparator inputs and output, analog channels,
// LCD bias pins), with neighbours that the default configuration leaves as
// plain I/O (no oscillator, MCLR or open-drain pin).
//
// RA5 stays out: gpsim's 16F914 and 16F917 never drive it.

#include "PlanCompile.h"
#include "SourceProject.h"

#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

struct TPinRow {
    const char* Device;
    std::vector<TPlanPort> Pins; // each drives the next, the last the first
};

const auto comparator8Pin = PortPins("GP", "gpio", {0, 1, 2});
const auto comparator18Pin = Join(PortPins("RA", "porta", {0, 1, 2, 3}), PortPins("RB", "portb", {0}));
const auto comparator14Pin = Join(PortPins("RA", "porta", {0, 1, 2}), PortPins("RC", "portc", {0, 1, 2}));
const auto lcd28Pin = Join(Join(PortPins("RA", "porta", {0, 1, 2, 3}), PortPins("RC", "portc", {0, 1, 2})), PortPins("RB", "portb", {0}));

// gpsim's 10F320 names its pins "ra0".
const TPinRow pinRows[] = {
    // Comparators in their reset mode.
    {"PIC12F629", comparator8Pin},
    {"PIC12F675", comparator8Pin},
    {"PIC12F683", comparator8Pin},
    {"PIC16F627", comparator18Pin},
    {"PIC16F627A", comparator18Pin},
    {"PIC16F628", comparator18Pin},
    {"PIC16F628A", comparator18Pin},
    {"PIC16F648A", comparator18Pin},
    {"PIC16F630", comparator14Pin},
    {"PIC16F676", comparator14Pin},
    {"PIC16F684", comparator14Pin},
    // The 12-bit core's comparators start switched on.
    {"PIC10F204", comparator8Pin},
    {"PIC12F510", comparator8Pin},
    // Comparators and the LCD module's bias pins RC0..RC2.
    {"PIC16F913", lcd28Pin},
    {"PIC16F914", lcd28Pin},
    {"PIC16F916", lcd28Pin},
    {"PIC16F917", lcd28Pin},
    // Analog selects left on, or an all-digital value that is none.
    {"PIC10F220", PortPins("GP", "gpio", {0, 1, 2})},
    {"PIC10F222", PortPins("GP", "gpio", {0, 1, 2})},
    {"PIC10F320", PortPins("RA", "ra", {0, 1, 2})},
    {"PIC10F322", PortPins("RA", "ra", {0, 1, 2})},
    {"PIC10LF320", PortPins("RA", "ra", {0, 1, 2})},
    {"PIC10LF322", PortPins("RA", "ra", {0, 1, 2})},
    {"PIC16F631", Join(PortPins("RA", "porta", {0, 1, 2}), PortPins("RC", "portc", {0, 1, 2, 3}))},
    {"PIC16C71", Join(PortPins("RA", "porta", {0, 1, 2, 3}), PortPins("RB", "portb", {0}))},
    {"PIC18F1220", Join(PortPins("RA", "porta", {0, 1, 2, 3}), PortPins("RB", "portb", {0, 1, 4}))},
    {"PIC18F1320", Join(PortPins("RA", "porta", {0, 1, 2, 3}), PortPins("RB", "portb", {0, 1, 4}))},
};

// The register gpsim reads a plan pin from: "RA.1" -> "porta", "GP.1" -> "gpio".
std::string PortRegister(const std::string& signal)
{
    return signal.starts_with("GP") ? "gpio" : std::string("port") + static_cast<char>(std::tolower(signal[1]));
}

class StartupPins : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(StartupPins, AGateFromEachPinFollowsItsInput)
{
    const TPinRow& row = pinRows[GetParam()];
    const size_t n = row.Pins.size();
    for (size_t k = 0; k < n; ++k) {
        const TPlanPort& in = row.Pins[k];
        const TPlanPort& out = row.Pins[(k + 1) % n];
        TSourceProject project(row.Device);
        ASSERT_TRUE(project.Loaded()) << row.Device;
        CurrentPage = 0;
        AddCopyGate(in.Signal, out.Signal, 100);
        TTempDir dir;
        TPicSim sim;
        TAssembly assembly;
        ASSERT_TRUE(BuildPlanProgram(project.Sink, dir.File("pins.asm"), sim, assembly)) << row.Device;
        for (const bool high : {true, false}) {
            TSimRequest request;
            request.Processor = GpsimProcessor(row.Device);
            request.Pins = {{in.Pin, high}};
            request.MaxCycles = 20000;
            const std::string port = PortRegister(out.Signal);
            request.ReadPorts = {port};
            const TSimResult result = sim.Run(request);
            ASSERT_TRUE(result.Ran) << result.Log;
            ASSERT_TRUE(result.Ports.count(port)) << result.Log;
            EXPECT_EQ((result.Ports.at(port) >> out.Bit() & 1) != 0, high)
                << row.Device << ": " << out.Signal << " does not follow " << in.Signal << " at " << high;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, StartupPins, ::testing::Range(0, static_cast<int>(std::size(pinRows))),
                         [](const auto& info) { return std::string(pinRows[info.param].Device).substr(3); });
