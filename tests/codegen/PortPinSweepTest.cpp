// Every pin a device has can be used: each port bit that the device's
// gputils header names as a pin ("RB3", "GP2", or with its register behind
// it as the PIC18 CAN devices spell RB0 and RB1: "RB0_PORTB") is accepted by
// Check on every device of the generated PIC.DAT, and a gate on the pins
// spelled the odd way assembles. Pins a header names but no package of the
// device has are refused.

#include "DeviceSweep.h"
#include "SourceProject.h"

#include "blocks/logic/OGatter.h"
#include "model/DeviceLacks.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

namespace {

const std::string HeaderDir = "/usr/share/gputils/header/";

// The 40-pin 18FXX39 parts have RE0-RE2 only (their TRISE<7:4> are the
// parallel slave port's bits), though the header names RE3-RE7.
const std::set<std::string> absentPins = {
    "PIC18F4439 RE.3", "PIC18F4439 RE.4", "PIC18F4439 RE.5", "PIC18F4439 RE.6", "PIC18F4439 RE.7",
    "PIC18F4539 RE.3", "PIC18F4539 RE.4", "PIC18F4539 RE.5", "PIC18F4539 RE.6", "PIC18F4539 RE.7",
};

struct THeaderPin {
    std::string Signal; // "RB.0", "GP.2"
    bool OddSpelling;   // named with a suffix, e.g. "RB0_PORTB"
};

// The pins the header's "PORTx Bits" sections name, or its "GPIO Bits" on a
// device whose ports are named GPIO (some headers name the same port both
// ways: GPIO and PORTB of the 12F519 are one register; the plan names the
// pins as the device does).
std::vector<THeaderPin> HeaderPins(const std::string& includeFile, bool gpio)
{
    std::ifstream in(HeaderDir + includeFile);
    const std::regex section(gpio ? R"(^;-----\s*GPIO Bits)" : R"(^;-----\s*PORT([A-J]) Bits)");
    std::string port; // "GP" or "RB": the pin names of the section being read
    std::vector<THeaderPin> pins;
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(";-----")) {
            port = !std::regex_search(line, m, section) ? "" : gpio ? "GP" : "R" + m[1].str();
        } else if (!port.empty() && std::regex_search(line, m, std::regex("^" + port + R"(([0-7])(_\w+)?\s+EQU\s)"))) {
            pins.push_back({port + "." + m[1].str(), m[2].matched});
        }
    }
    return pins;
}

} // namespace

TEST(PortPinSweep, EveryPinTheHeaderNamesIsAcceptedOnEveryDevice)
{
    size_t devices = 0, pins = 0, odd = 0;
    for (const std::string& device : OfferedDevices()) {
        TSourceProject project(device);
        ASSERT_TRUE(project.Loaded()) << device;
        ++devices;
        for (const THeaderPin& pin : HeaderPins(PicDevice.IncludeFile, PicDevice.GpioPorts)) {
            ++pins;
            odd += pin.OddSpelling;
            const std::string name = device + " " + pin.Signal;
            EXPECT_EQ(DeviceLacksPort(pin.Signal), absentPins.contains(name)) << name;
        }
    }
    EXPECT_GT(devices, 500u);
    EXPECT_GE(odd, 64u); // RB0 and RB1 of 32 CAN devices
    std::printf("%zu devices, %zu header pins, %zu spelled with their register\n", devices, pins, odd);
}

// A gate from each odd pin to the next pin of the device passes Check and
// assembles: the pin becomes PORTB,0 in the source, whatever the header
// calls the bit.
TEST(PortPinSweep, GateOnAPinSpelledWithItsRegisterBuildsClean)
{
    size_t built = 0;
    for (const std::string& device : OfferedDevices()) {
        std::vector<THeaderPin> pins;
        {
            TSourceProject project(device);
            ASSERT_TRUE(project.Loaded()) << device;
            pins = HeaderPins(PicDevice.IncludeFile, PicDevice.GpioPorts);
        }
        for (const THeaderPin& pin : pins) {
            if (!pin.OddSpelling)
                continue;
            TSourceProject project(device);
            CurrentPage = 0;
            auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 100, 100));
            gate->Function = gfAnd;
            gate->InputCount = 1;
            gate->Layout();
            gate->Inputs[0]->SetSignalName(pin.Signal);
            gate->Output->SetSignalName(pin.Signal == "RB.0" ? "RB.1" : "RB.0");
            const TBuildOutcome outcome = BuildOutcome();
            EXPECT_EQ(outcome.Result, brClean) << device << " " << pin.Signal << "\n" << outcome.Faults;
            ++built;
        }
    }
    EXPECT_GE(built, 64u);
}
