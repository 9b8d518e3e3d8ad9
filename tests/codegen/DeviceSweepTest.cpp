// Every device the generated PIC.DAT offers builds: an empty plan and a small
// logic plan, each with the device's default configuration, assemble with
// gpasm to an empty error file, without any message of the build. The
// generator works on globals, so the devices are shared out to one child
// process per core.

#include "DeviceSweep.h"
#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/logic/OGatter.h"
#include "blocks/logic/OKnoten.h"
#include "blocks/logic/ORSFF.h"
#include "model/ConfigPins.h"
#include "model/DeviceConfig.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "support/FileText.h"
#include "support/FreeConfigPins.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

namespace {

// An AND gate of two input pins drives an RS flip-flop whose output is a pin.
void AddLogicPlan()
{
    CurrentPage = 0;
    auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 100, 100));
    gate->Function = gfAnd;
    gate->InputCount = 2;
    gate->Layout();
    gate->Inputs[0]->SetSignalName(PinOfFirstPort(0));
    gate->Inputs[1]->SetSignalName(PinOfFirstPort(1));
    auto* flipFlop = static_cast<TORSFF*>(CreateObjectByType(otRSFF, 300, 100));
    auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 200, 120));
    NodeConnect(node, gate->Output);
    NodeConnect(node, flipFlop->Lower);
    flipFlop->Upper->SetSignalName(PinOfFirstPort(1));
    flipFlop->Output->SetSignalName(PinOfFirstPort(2));
    TidyProject();
}

// What is wrong with one plan on the device: the messages of the build and
// the assembler's error file; empty when it built cleanly.
std::string BuildFaults(const std::string& plan)
{
    TRecordingSink sink;
    TTempDir dir;
    const std::string source = CompilePlanSource(dir.File("sweep.asm"));
    std::string faults;
    for (const auto& m : sink.Messages)
        faults += m.Text + "\n";
    if (source.empty())
        return faults + "no source\n";
    const TAssembly assembly = TPicSim().Assemble(source);
    if (!assembly.Ok)
        faults += assembly.Errors;
    return faults.empty() ? faults : plan + ":\n" + faults;
}

std::string DeviceFaults(const std::string& device)
{
    TSourceProject project(device);
    if (!project.Loaded())
        return "not loaded\n";
    SetDefaultConfigWords();
    std::string faults = BuildFaults("empty plan");
    // The logic plan uses the first pins of the device, MCLR and oscillator
    // pins among them: the configuration leaves them to the ports.
    FreeConfigurationPins();
    AddLogicPlan();
    return faults + BuildFaults("logic plan");
}

// Runs fn(i) for i < count in one child process per core (the generator
// works on globals, so processes rather than threads) and returns each
// result text by index.
std::vector<std::string> InChildProcesses(size_t count, const std::function<std::string(size_t)>& fn)
{
    TTempDir dir;
    const unsigned children = std::max(2u, std::thread::hardware_concurrency());
    std::vector<pid_t> pids;
    for (unsigned c = 0; c < children; ++c) {
        const pid_t pid = fork();
        if (pid == 0) {
            for (size_t i = c; i < count; i += children)
                std::ofstream(dir.File(std::to_string(i))) << fn(i);
            std::_Exit(0);
        }
        pids.push_back(pid);
    }
    for (pid_t pid : pids)
        waitpid(pid, nullptr, 0);
    std::vector<std::string> results;
    for (size_t i = 0; i < count; ++i)
        results.push_back(std::filesystem::exists(dir.File(std::to_string(i))) ? FileText(dir.File(std::to_string(i)))
                                                                                 : "no result\n");
    return results;
}

} // namespace

TEST(DeviceSweep, EveryOfferedDeviceAssemblesAnEmptyAndALogicPlanWithoutAnyMessage)
{
    const std::vector<std::string> devices = OfferedDevices();
    ASSERT_GT(devices.size(), 100u);
    const std::vector<std::string> faults =
        InChildProcesses(devices.size(), [&](size_t i) { return DeviceFaults(devices[i]); });
    for (size_t i = 0; i < devices.size(); ++i)
        EXPECT_EQ(faults[i], "") << devices[i];
}

// Where MCLR can be turned off, one of its options leaves the pin to the
// port, however the header puts it ("MCLR pin function is digital input",
// "RB3/MCLR Functions as RB3", "MCLR tied to VDD, (Internally)" on the
// 12C508/509 family, "MCLR pin is alternate function").
TEST(DeviceSweep, EveryMclrSettingOfTwoOptionsCanLeaveThePinToThePort)
{
    for (const std::string& device : OfferedDevices()) {
        TSourceProject project(device);
        ASSERT_TRUE(project.Loaded()) << device;
        std::map<int, std::vector<std::string>> groups; // MCLR options by group
        for (const TDeviceOption& option : DeviceOptions)
            if (option.Key.starts_with("CF") && option.Group > 0 &&
                (option.RegisterName == "MCLRE" || option.RegisterName == "MCLR"))
                groups[option.Group].push_back(option.OptionText);
        for (const auto& [group, texts] : groups)
            EXPECT_TRUE(texts.size() < 2 || std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
                            return PinsTakenBy(text).empty();
                        }))
                << device << ": " << texts.front() << " / " << texts.back();
    }
}
