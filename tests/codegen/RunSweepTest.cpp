// Every device of the generated PIC.DAT runs what it builds: an empty plan
// and a plan of gates on pairs of port pins (each output follows its input)
// are run from reset through the start-up and the RAM clearing to the third
// pass of the main loop, in gpsim where it models the device and on the
// core run (12-bit, 14-bit or PIC18) for the others; then every output must
// equal its input, for both levels. The devices are shared out to shards, one ctest
// test each, so the sweep runs in parallel.
//
// Pins whose function the configuration decides (the header's configuration
// comments name them: MCLR, oscillator, PGM, CCP multiplexing) are left out:
// the plan keeps the default configuration. Every pin the sweep drives has a
// pull-up, so an open-drain output reads high when it lets go.
//
// Each shard prints one line per device: "RUNSWEEP <how> <device>", how
// being gpsim or core.

#include "DeviceSweep.h"
#include "PlanCompile.h"
#include "SourceProject.h"

#include "model/DeviceConfig.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/Utils.h"
#include "model/PlanGlobals.h"
#include "support/FileText.h"
#include "support/PicCoreRun.h"
#include "support/PicSim.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <vector>

namespace {

constexpr int Shards = 16;
constexpr int MainLoopPasses = 3;
constexpr uint64_t MaxCycles = 2000000;

// Devices that fail today, each with its reason and the branch that mends
// it. Delete a row once that branch is merged: the sweep then must pass.
struct TExpectedFault {
    const char* Device;
    const char* Reason;
};

const std::vector<TExpectedFault> expectedFaults = {};

// gpsim's own faults, not the product's: these pins are left out there.
// gpsim's 16F913 family keeps TRISA bits 3 and 5 set whatever is written
// (TRISA = 0 reads back 0x28 with ANSEL, CMCON0 and LCDCON cleared), so RA3
// and RA5 never drive; the 16F946 of the same family runs right on the core run.
const std::map<std::string, std::set<std::string>> gpsimFaultyPins = {
    {"PIC16F882", {"RA5"}},        {"PIC16F883", {"RA5"}},        {"PIC16F884", {"RA5"}},
    {"PIC16F886", {"RA5"}},        {"PIC16F887", {"RA5"}},        {"PIC16F913", {"RA3", "RA5"}},
    {"PIC16F914", {"RA3", "RA5"}}, {"PIC16F916", {"RA3", "RA5"}}, {"PIC16F917", {"RA3", "RA5"}},
};

// Devices gpsim lists but cannot run: the core run takes them.
const std::map<std::string, std::string> gpsimUnusable = {
    {"PIC16CR83", "gpsim cannot create it"}, {"PIC16CR84", "gpsim cannot create it"},
    {"PIC16C63", "gpsim answers no pc"},     {"PIC16C65A", "gpsim answers no pc"},
    {"PIC18F458", "gpsim's model lacks CMCON, which the start-up writes to turn the comparators off"},
};

// gpsim models less RAM than these have (the 16F689 ends bank 1 early, the
// 18F242 family at 0x1FF, the 18F2525 at 0x5FF): an access there is no fault.
const std::set<std::string> gpsimShortRam = {"PIC16F1825", "PIC16LF1825", "PIC16F689", "PIC16F886",
                                             "PIC18F242",  "PIC18F248",   "PIC18F442", "PIC18F448",
                                             "PIC18F4420", "PIC18F2525"};

// The processors gpsim models, as gpsim names them ("pic16f887").
const std::set<std::string>& GpsimProcessors()
{
    static const std::set<std::string> names = [] {
        std::set<std::string> found;
        TTempDir dir;
        const std::string file = dir.File("list.txt");
        std::system(("printf 'processor list\\nquit\\n' | timeout 30 gpsim -i > '" + file + "' 2>&1").c_str());
        const std::string text = FileText(file);
        const std::regex name(R"(\bpic1[0268]\w+)");
        for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it)
            found.insert(it->str());
        return found;
    }();
    return names;
}

bool GpsimModels(const std::string& device)
{
    return !gpsimUnusable.contains(device) && GpsimProcessors().contains("pic" + LowerCase(device.substr(3)));
}

bool HasPin(const std::string& header)
{
    for (int n = 0;; ++n) {
        const std::string signal = PinOfDevice(n);
        if (signal.ends_with(".8"))
            return false;
        if (signal.substr(0, signal.find('.')) + signal.substr(signal.size() - 1) == header)
            return true;
    }
}

// Pins whose function the loaded device's configuration decides: those its
// header names in its configuration comments ("RA5/MCLR/VPP pin function is
// MCLR"), and where a comment names MCLR or the oscillator pins without
// their port pin, the pins the packages put them on: MCLR on GP3, RA3 or
// (with a port E) RE3, the oscillator on RA6/RA7 or else on RA4/RA5 (GP4/GP5).
std::set<std::string> ConfigurationPins()
{
    std::ifstream in("/usr/share/gputils/header/" + PicDevice.IncludeFile);
    std::set<std::string> pins;
    const std::regex option(R"(^_(\w+)\s+EQU\s+H'[0-9A-Fa-f]+'\s*;(.*)$)");
    const std::regex pin(R"(\b(R[A-J][0-7]|GP[0-7])\b)");
    bool mclr = false;
    bool oscillator = false;
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (!std::regex_match(line, m, option))
            continue;
        const std::string comment = m[2].str();
        bool named = false;
        for (std::sregex_iterator it(comment.begin(), comment.end(), pin), end; it != end; ++it) {
            pins.insert(it->str());
            named = true;
        }
        // "_MCLRE_ON_3H ; Enabled": the option's name says it where its comment does not.
        mclr = mclr || (!named && (comment.find("MCLR") != std::string::npos || m[1].str().starts_with("MCLR")));
        oscillator = oscillator || (!named && std::regex_search(comment, std::regex("CLKIN|CLKOUT|OSC1|OSC2")));
    }
    const std::string port = PicDevice.GpioPorts ? "GP" : "RA";
    if (mclr)
        pins.insert(HasPin("RE3") ? "RE3" : port + "3");
    if (oscillator) {
        const bool high = HasPin("RA6") || HasPin("RA7");
        pins.insert(high ? "RA6" : port + "4");
        pins.insert(high ? "RA7" : port + "5");
    }
    return pins;
}

// The loaded device's pins that the sweep may use, in port order.
std::vector<TPlanPort> SweepPins(const std::string& device)
{
    const std::set<std::string> configured = ConfigurationPins();
    const auto faulty = gpsimFaultyPins.find(device);
    std::vector<TPlanPort> pins;
    for (int n = 0;; ++n) {
        const std::string signal = PinOfDevice(n);
        if (signal.ends_with(".8"))
            break;
        const std::string header = signal.substr(0, signal.find('.')) + signal.substr(signal.size() - 1);
        if (configured.contains(header) || (faulty != gpsimFaultyPins.end() && faulty->second.contains(header)))
            continue;
        pins.push_back({signal, GpsimPinOf(signal)});
    }
    return pins;
}

// One gate per pair of pins: the second pin follows the first.
void AddGates(const std::vector<TPlanPort>& pins)
{
    CurrentPage = 0;
    for (size_t k = 0; k + 1 < pins.size(); k += 2) {
        AddCopyGate(pins[k].Signal, pins[k + 1].Signal, 100 + 100 * static_cast<int>(k));
    }
    TidyProject();
}

struct TRunOutcome {
    std::string Fault;                    // empty when it reached the main loop's pass
    std::map<std::string, uint32_t> Ports; // pin levels by gpsim port name
};

// Every input at its level, every output with a pull-up.
std::vector<TPinLevel> Levels(const std::vector<TPlanPort>& pins, bool odd)
{
    std::vector<TPinLevel> levels;
    for (size_t k = 0; k + 1 < pins.size(); k += 2) {
        levels.push_back({pins[k].Pin, ((k / 2) % 2 == 1) == odd});
        levels.push_back({pins[k + 1].Pin, true});
    }
    return levels;
}

TRunOutcome RunProgram(TPicSim& sim, const TAssembly& assembly, const std::vector<TPinLevel>& levels, bool inGpsim)
{
    TRunOutcome outcome;
    const auto main = assembly.Symbols.find("MAIN");
    if (main == assembly.Symbols.end()) {
        outcome.Fault = "no MAIN label";
        return outcome;
    }
    std::set<std::string> ports;
    for (const TPinLevel& level : levels)
        ports.insert(level.Pin.substr(0, level.Pin.size() - 1));
    const auto stop = static_cast<uint32_t>(main->second);
    if (inGpsim) {
        TSimRequest request;
        request.Processor = GpsimProcessor(PicDevice.Name);
        request.Pins = levels;
        request.StopAddress = stop;
        request.StopPasses = MainLoopPasses;
        request.MaxCycles = MaxCycles;
        request.ReadPorts.assign(ports.begin(), ports.end());
        request.BreakOnInvalidAccess = !gpsimShortRam.contains(PicDevice.Name);
        const TSimResult result = sim.Run(request);
        if (!result.Ran || result.Log.find("syntax error") != std::string::npos)
            outcome.Fault = "gpsim did not run:\n" + result.Log;
        else if (result.InvalidAccess && request.BreakOnInvalidAccess)
            outcome.Fault = "invalid register access at " + std::to_string(result.Pc);
        else if (!result.ReachedStop)
            outcome.Fault = "main loop not reached " + std::to_string(MainLoopPasses) + " times; pc " +
                            std::to_string(result.Pc);
        outcome.Ports = result.Ports;
        return outcome;
    }
    TCoreRunRequest request;
    request.Pins = levels;
    request.StopAddress = stop;
    request.StopPasses = MainLoopPasses;
    request.MaxCycles = MaxCycles;
    const TCoreRun run = RunCore(assembly, request);
    if (!run.Fault.empty())
        outcome.Fault = run.Fault;
    else if (!run.ReachedStop)
        outcome.Fault = "main loop not reached " + std::to_string(MainLoopPasses) + " times";
    for (const auto& [port, value] : run.Ports)
        outcome.Ports[port] = value;
    return outcome;
}

// What is wrong on the loaded device, empty when both plans run right.
std::string PlanFaults(const std::string& device, bool inGpsim)
{
    std::string faults;
    std::vector<TPlanPort> pins;
    for (bool gates : {false, true}) {
        TSourceProject project(device);
        SetDefaultConfigWords();
        if (!gates)
            pins = SweepPins(device);
        if (gates)
            AddGates(pins);
        TRecordingSink sink;
        TTempDir dir;
        const std::string source = CompilePlanSource(dir.File("run.asm"));
        const std::string plan = gates ? "gate plan" : "empty plan";
        if (source.empty()) {
            std::string refusals;
            for (const auto& message : sink.Messages)
                refusals += "  " + message.Heading + ": " + message.Text + "\n";
            return plan + ": no source\n" + refusals;
        }
        TPicSim sim;
        const TAssembly assembly = sim.Assemble(source);
        if (!assembly.Ok)
            return plan + ": " + assembly.Errors;
        for (bool odd : {false, true}) {
            const std::vector<TPinLevel> levels = gates ? Levels(pins, odd) : std::vector<TPinLevel>{};
            const TRunOutcome outcome = RunProgram(sim, assembly, levels, inGpsim);
            if (!outcome.Fault.empty())
                return faults + plan + ": " + outcome.Fault + "\n";
            for (size_t k = 0; gates && k + 1 < pins.size(); k += 2) {
                const auto port = outcome.Ports.find(pins[k + 1].Port());
                const bool level = port != outcome.Ports.end() && ((port->second >> pins[k + 1].Bit()) & 1);
                if (level != levels[k].High)
                    faults += pins[k + 1].Signal + " does not follow " + pins[k].Signal + " at " +
                              (levels[k].High ? "1" : "0") + "\n";
            }
            if (!gates)
                break;
        }
    }
    return faults;
}

// How the device is run: "gpsim" or "core".
std::string RunnerOf(const std::string& device)
{
    return GpsimModels(device) ? "gpsim" : "core";
}

const char* ExpectedFault(const std::string& device)
{
    for (const TExpectedFault& row : expectedFaults)
        if (device == row.Device)
            return row.Reason;
    return nullptr;
}

class RunSweep : public ::testing::TestWithParam<int> {};

TEST_P(RunSweep, EveryDeviceRunsAnEmptyAndAGatePlanFromReset)
{
    const std::vector<std::string> devices = OfferedDevices();
    ASSERT_GT(devices.size(), 100u);
    for (size_t i = static_cast<size_t>(GetParam()); i < devices.size(); i += Shards) {
        const std::string& device = devices[i];
        const std::string runner = RunnerOf(device);
        std::printf("RUNSWEEP %s %s\n", runner.c_str(), device.c_str());
        const std::string faults = PlanFaults(device, runner == "gpsim");
        if (const char* expected = ExpectedFault(device)) {
            EXPECT_NE(faults, "") << device << " runs right now (" << expected << "): delete its row";
            continue;
        }
        EXPECT_EQ(faults, "") << device << " (" << runner << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Shard, RunSweep, ::testing::Range(0, Shards));

} // namespace
