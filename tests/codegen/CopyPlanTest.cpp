// Copy blocks compiled by the compile driver, assembled by gpasm and run in
// gpsim on every core: values copied once at start-up, on every pass and on
// a clock edge, and a text whose codes (with CR and end mark) reach targets
// scattered through RAM, one per row, without touching the bytes between.

#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/periph/OUniCopy.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/Settings.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

struct TCopyDevice {
    const char* Device;
    const char* Clock; // the CLK input's signal and gpsim pin
    const char* ClockPin;
    uint16_t Config1;
};

const TCopyDevice devices[] = {
    {"PIC12F509", "GP.3", "gpio3", 0x0FEA},
    {"PIC16F887", "RB.0", "portb0", 0},
    {"PIC16F1825", "RA.3", "porta3", 0x3FA4},
    {"PIC18F4520", "RB.0", "portb0", 0},
};

TOUniCopy* AddCopy(uint8_t mode, std::vector<TCopyEntry> entries)
{
    auto* copy = static_cast<TOUniCopy*>(CreateObjectByType(otUNICOPY, 100, 100));
    copy->Mode = mode;
    copy->Entries = std::move(entries);
    copy->Layout();
    return copy;
}

// Variables, in allocation order: the text's targets have bystanders between them.
const char* const variables[] = {"SRC", "ONCE5", "ONCE0", "EVERY", "CLR", "LIT", "EDGE",
                                 "T0",  "GAP1",  "T1",    "GAP2",  "T2",  "T3"};

void BuildPlan(const TCopyDevice& d)
{
    for (const char* name : variables)
        AddElement(name);
    // SRC counts the passes; CLR is set before the copy that clears it.
    AddElement("SYSX").MainCode = [] {
        GenIncf("SRC", 0, 1);
        GenMovlw(255, 0);
        GenMovwf("CLR", 0);
        GenMovwf("ONCE0", 0);
    };
    AddCopy(cmEndOfInit, {{"%101", "ONCE5"}, {"SRC", "ONCE0"}});
    AddCopy(cmAlways, {{"SRC", "EVERY"}, {"0", "CLR"}, {"200", "LIT"}});
    TOUniCopy* clocked = AddCopy(cmOnClock, {{"SRC", "EDGE"}});
    clocked->Clk->SetSignalName(d.Clock);
    TOUniCopy* text = AddCopy(cmAlways, {});
    text->CopyText = true;
    text->Text = "A\u00E4"; // typed "Aä": the PIC gets Windows-1252 228, not UTF-8
    text->WithCR = true;
    const std::string bytes = CopyTextBytes(text->Text, true, false, true);
    const char* const targets[] = {"T0", "T1", "T2", "T3"};
    for (size_t i = 0; i < bytes.size(); ++i)
        text->AddEntry(std::to_string(static_cast<uint8_t>(bytes[i])), targets[i]);
}

class CopyPlan : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(CopyPlan, CopiesRunAtStartAlwaysAndOnTheEdgeIntoEachRowsOwnTarget)
{
    const TCopyDevice& d = devices[GetParam()];
    TSourceProject project(d.Device);
    ASSERT_TRUE(project.Loaded()) << d.Device;
    if (d.Config1)
        ProjectSettings.ConfigWords[0] = d.Config1;
    CurrentPage = 0;
    BuildPlan(d);
    TTempDir dir;
    TPicSim sim;
    TAssembly assembly;
    ASSERT_TRUE(BuildPlanProgram(project.Sink, dir.File("plan.asm"), sim, assembly));
    auto address = [&](const std::string& name) { return static_cast<uint32_t>(assembly.Symbols.at(name)); };

    for (const bool clockHigh : {false, true}) {
        TSimRequest request;
        request.Processor = GpsimProcessor(d.Device);
        request.Pins.push_back({d.ClockPin, clockHigh});
        request.MaxCycles = 50000;
        request.BreakOnInvalidAccess = std::string(d.Device) != "PIC16F1825";
        for (const char* name : variables)
            request.ReadRam.push_back(address(name));
        request.LogWrites = {address("GAP1"), address("GAP2"), address("CLR"), address("ONCE0")};
        const TSimResult result = sim.Run(request);
        ASSERT_TRUE(result.Ran) << result.Log;
        EXPECT_FALSE(request.BreakOnInvalidAccess && result.InvalidAccess) << result.Log;
        auto ram = [&](const char* name) { return static_cast<int>(result.Ram.at(address(name))); };
        const int passes = ram("SRC");
        ASSERT_GT(passes, 3) << d.Device;
        EXPECT_EQ(ram("ONCE5"), 5) << d.Device << ": \"%101\" once at start-up";
        EXPECT_EQ(ram("LIT"), 200) << d.Device;
        EXPECT_TRUE(ram("EVERY") == passes || ram("EVERY") == passes - 1) << d.Device << " " << ram("EVERY");
        EXPECT_EQ(ram("EDGE"), clockHigh ? 1 : 0) << d.Device << ": one edge, in the first pass";
        EXPECT_EQ(ram("T0"), 'A') << d.Device;
        EXPECT_EQ(ram("T1"), 228) << d.Device;
        EXPECT_EQ(ram("T2"), 13) << d.Device;
        EXPECT_EQ(ram("T3"), 0) << d.Device;
        // The main code sets CLR and ONCE0 to 255 on every pass: the copy
        // that runs always clears CLR after it, the start-up copy never again
        // writes ONCE0.
        int clrSet = 0;
        int clrCleared = 0;
        for (const TRamWrite& write : result.Writes) {
            if (write.Address == address("CLR")) {
                clrSet += write.Value == 255;
                clrCleared += write.Value == 0 && write.Was == 255;
            } else if (write.Address == address("ONCE0")) {
                EXPECT_TRUE(write.Value == 255 || write.Value == 0) << d.Device << ": ONCE0 := " << +write.Value;
            } else {
                EXPECT_EQ(write.Value, 0) << d.Device << ": a copy wrote into a bystander at " << write.Address;
            }
        }
        EXPECT_GT(clrSet, 3) << d.Device;
        EXPECT_GE(clrCleared, clrSet - 1) << d.Device;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, CopyPlan, ::testing::Range(0, 4));
