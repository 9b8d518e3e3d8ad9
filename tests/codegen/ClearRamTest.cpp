// RAM clearing (gpsim models all of the 16F1823 RAM, not of the 16F1825):
// gpsim starts with garbage in RAM, runs the clearing code, and
// every general-purpose byte of every range is 0 while everything else keeps
// what a run without the clearing code leaves.

#include <gtest/gtest.h>

#include "EmitterText.h"
#include "codegen/ClearRam.h"
#include "codegen/GEN.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "support/EmitterDevice.h"
#include "support/PicCoreRun.h"
#include "support/PicSim.h"
#include "support/TestProgram.h"

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Registers the clearing loops themselves use, and free-running ones.
bool UsedByTheLoops(const std::string& names)
{
    // Cells bearing any of these names are neither seeded nor read, because the clearing code or
    // the free-running timer changes them, so neither the zero check nor the reference comparison
    // would hold.
    static const std::set<std::string> used = {"STATUS", "FSR", "FSR0L", "FSR0H", "FSR0", "INDF", "INDF0",
                                               "PCL", "PCLATH", "PCLATU", "BSR", "WREG", "POSTINC0",
                                               "POSTDEC0", "PREINC0", "PLUSW0", "TMR0", "TMR0L"};
    // Names holds one or more register names separated by semicolons; a match on any one of them
    // excludes the cell.
    std::istringstream in(names);
    for (std::string name; std::getline(in, name, ';');)
        if (used.count(name))
            return true;
    return false;
}

// Seed value for each general-purpose byte; the final OR with 1 keeps it odd, so it is never 0 and
// a zero read back can only come from the clearing code. For 0x10: 0x10 * 37 + 0x5B = 0x2AB, whose
// low byte is 0xAB.
uint8_t Garbage(uint32_t address) { return static_cast<uint8_t>((address * 37 + 0x5B) | 1); }

struct TClearCase {
    const char* Device;
    const char* What;
    // Changes the loaded RAM map before the code is written.
    std::function<void()> EditMap;
};

void PrintTo(const TClearCase& c, std::ostream* os) { *os << c.Device << " " << c.What; }

// `address` alone in a range of its own; the rest of [first, last] is left out of the clearing.
constexpr int32_t SingleRange = 99;
// Since only Range >= 1 is cleared, SingleAddressRange(0x1F, 0x10, 0x1F) on the 12F509 means 0x1F
// must read 0 while 0x10 to 0x1E must still match the reference run.
std::function<void()> SingleAddressRange(uint32_t address, uint32_t first, uint32_t last)
{
    // The map is edited when the test body calls EditMap after loading the device, not when the
    // instance list is built.
    return [=] {
        for (uint32_t a = first; a <= last; ++a)
            RamMap[a].Range = a == address ? SingleRange : 0;
    };
}

class ClearRam : public ::testing::TestWithParam<TClearCase> {};

TEST_P(ClearRam, ClearsEveryRangeByteAndNothingElse)
{
    const TClearCase& c = GetParam();
    TEmitterDevice device(c.Device, true);
    ASSERT_TRUE(device.Loaded());
    if (c.EditMap)
        c.EditMap();
    TPicSim sim;
    TSimRequest request;
    request.Processor = GpsimProcessor(c.Device);
    std::vector<uint32_t> cleared;
    for (uint32_t a = 0; a <= LastRamMapIndex(); ++a) {
        const TRamMapEntry& cell = RamMap[a];
        if (cell.BankMask < 0 && cell.Names.empty())
            continue; // not implemented
        if (cell.Special && UsedByTheLoops(cell.Names))
            continue;
        // Special registers are read but not seeded, so they are checked only against the
        // reference run; plain RAM gets its garbage so both runs start from the same bytes.
        if (!cell.Special)
            request.Ram.push_back({a, Garbage(a)});
        request.ReadRam.push_back(a);
        if (!cell.Special && cell.Range >= 1)
            cleared.push_back(a);
    }
    ASSERT_FALSE(cleared.empty());

    // With the clearing code, until it ends.
    const TAssembly assembly = sim.Assemble(BuildTestProgram({nullptr, nullptr, WriteClearRam}));
    ASSERT_TRUE(assembly.Ok) << assembly.Errors;
    // The run stops at TEST_END, past the clearing code; its cycle count then sizes the reference
    // run.
    request.StopAddress = static_cast<uint32_t>(assembly.Symbols.at("TEST_END"));
    request.MaxCycles = 100000;
    const TSimResult clearedRun = sim.Run(request);
    ASSERT_TRUE(clearedRun.ReachedStop) << clearedRun.Log;
    EXPECT_FALSE(clearedRun.InvalidAccess) << clearedRun.Log;

    // The same number of cycles without it.
    TPicSim reference;
    ASSERT_TRUE(reference.Assemble(BuildTestProgram({nullptr, nullptr, nullptr})).Ok);
    // The reference has no stop address and runs exactly as many cycles as the clearing run,
    // reusing the same request and thus the same seeded garbage.
    request.StopAddress.reset();
    request.MaxCycles = clearedRun.Cycles;
    const TSimResult referenceRun = reference.Run(request);
    ASSERT_TRUE(referenceRun.Ran) << referenceRun.Log;

    const std::set<uint32_t> toClear(cleared.begin(), cleared.end());
    for (const uint32_t a : request.ReadRam) {
        ASSERT_TRUE(clearedRun.Ram.count(a) && referenceRun.Ram.count(a)) << std::hex << a;
        if (toClear.count(a))
            EXPECT_EQ(clearedRun.Ram.at(a), 0) << c.What << ": address 0x" << std::hex << a;
        else
            EXPECT_EQ(clearedRun.Ram.at(a), referenceRun.Ram.at(a))
                << c.What << ": " << RamMap[a].Names << " at 0x" << std::hex << a;
    }
}

// Names come from the index because What contains spaces, which gtest does not accept in a test
// name.
INSTANTIATE_TEST_SUITE_P(
    Devices, ClearRam,
    ::testing::Values(TClearCase{"PIC12F509", "baseline", nullptr}, TClearCase{"PIC16F887", "mid-range", nullptr},
                      TClearCase{"PIC16F1823", "enhanced", nullptr}, TClearCase{"PIC18F4520", "PIC18", nullptr},
                      TClearCase{"PIC12F509", "baseline single address", SingleAddressRange(0x10, 0x10, 0x1F)},
                      TClearCase{"PIC12F509", "baseline last byte alone", SingleAddressRange(0x1F, 0x10, 0x1F)},
                      TClearCase{"PIC16F887", "mid-range single address", SingleAddressRange(0x20, 0x20, 0x6F)},
                      TClearCase{"PIC16F1823", "enhanced single address", SingleAddressRange(0xA0, 0xA0, 0xBF)},
                      TClearCase{"PIC18F4520", "PIC18 single address", SingleAddressRange(0x1FF, 0x100, 0x1FF)}),
    [](const ::testing::TestParamInfo<TClearCase>& info) { return "Case" + std::to_string(info.index); });

// The 12-bit devices gpsim lacks whose RAM lies in several banks: the core
// run clears every range byte and reaches the end (no bank selection inside
// a loop moves its pointer).
TEST(ClearRamCore, BankedTwelveBitDevicesClearEveryRangeAndEnd)
{
    for (const char* name :
         {"PIC16F59", "PIC16F526", "PIC12F519", "PIC12F520", "PIC16F570", "PIC12F529T39A", "PIC12F529T48A"}) {
        TEmitterDevice device(name, true);
        ASSERT_TRUE(device.Loaded()) << name;
        // The loop relies on each device having RAM in more than one bank; this stops at once if
        // the loaded description disagrees.
        ASSERT_GT(PicDevice.RamBanks, 1) << name;
        TPicSim sim;
        const TAssembly assembly = sim.Assemble(BuildTestProgram({nullptr, nullptr, WriteClearRam}));
        ASSERT_TRUE(assembly.Ok) << assembly.Errors;
        TCoreRunRequest request;
        request.Start = 0;
        request.StopAddress = static_cast<uint32_t>(assembly.Symbols.at("TEST_END"));
        request.MaxCycles = 100000;
        // RunCore executes the assembled program without gpsim, starting at address 0; a fault or
        // a missed TEST_END fails the case and prints the listing.
        const TCoreRun run = RunCore(assembly, request);
        ASSERT_TRUE(run.Fault.empty() && run.ReachedStop) << name << ": " << run.Fault << "\n" << assembly.Listing;
        int cleared = 0;
        // Only non-special bytes with Range >= 1 are checked, and each must be present in the
        // run's RAM and read 0.
        for (uint32_t a = 0; a <= LastRamMapIndex(); ++a) {
            if (RamMap[a].Special || RamMap[a].Range < 1)
                continue;
            const auto byte = run.Ram.find(a);
            EXPECT_TRUE(byte != run.Ram.end() && byte->second == 0) << name << " 0x" << std::hex << a;
            ++cleared;
        }
        // A count of 32 or fewer fails, so a map with almost no range bytes cannot pass with
        // nothing checked.
        EXPECT_GT(cleared, 32) << name;
    }
}

// ---- Text ----

std::string Joined()
{
    // Each emitted line is ended by a newline so the tests can search for instruction sequences
    // spanning several lines.
    std::string text;
    for (const std::string& line : TextLines())
        text += line + "\n";
    return text;
}

TEST(ClearRamText, MidRangeRangesAboveTheFirst256BytesSetIrpAndCompareTheLowByte)
{
    TEmitterDevice device("PIC16F887", true);
    ASSERT_TRUE(device.Loaded());
    StartEmitterPass();
    // This range lies above 0x100: its FSR load is the low byte (0x110 gives 16) with IRP set, and
    // its end test compares with the low byte of 0x16F + 1, which is 0x70 = 112.
    WriteClearRange(0x20, 0x7F, 1);
    WriteClearRange(0x110, 0x16F, 2);
    const std::string text = Joined();
    EXPECT_NE(text.find("; Clear from $020 to $07F\n\tMOVLW 32\n\tMOVWF FSR\n\tBCF STATUS,IRP"), std::string::npos) << text;
    EXPECT_NE(text.find("SYSClearRAM1:"), std::string::npos);
    EXPECT_NE(text.find("; Clear from $110 to $16F\n\tMOVLW 16\n\tMOVWF FSR\n\tBSF STATUS,IRP"), std::string::npos);
    EXPECT_NE(text.find("MOVLW 112\n\tSUBWF FSR,W"), std::string::npos);
}

TEST(ClearRamText, WatchdogIsClearedOncePerLoopOnTheMidRangeAndEveryRoundElsewhere)
{
    // The watchdog setting is global, so it is saved here and restored after both devices.
    const uint8_t saved = ProjectSettings.Watchdog;
    ProjectSettings.Watchdog = 1;
    for (const char* name : {"PIC16F887", "PIC18F4520"}) {
        TEmitterDevice device(name, true);
        StartEmitterPass();
        WriteClearRange(0x20, 0x6F, 1);
        const std::string text = Joined();
        const size_t label = text.find("SYSClearRAM1:");
        const size_t clrwdt = text.find("CLRWDT");
        ASSERT_NE(clrwdt, std::string::npos) << name;
        // Inside the loop on PIC18, after its last GOTO on the mid-range core.
        EXPECT_EQ(clrwdt < text.rfind("GOTO SYSClearRAM1"), Core16Bit) << name;
        EXPECT_GT(clrwdt, label);
    }
    ProjectSettings.Watchdog = saved;
}

TEST(ClearRamText, ExplicitRangeOnTheEnhancedCoreAddsTheCommonRamAsLoopTwo)
{
    TEmitterDevice device("PIC16F1825", true);
    // The end of the explicit range is given as a decimal number: 9199 is 0x23EF, the end expected
    // in the emitted comment.
    PicDevice.HasClearRange = true;
    PicDevice.ClearRangeStart = "$2000";
    PicDevice.ClearRangeEnd = "9199";
    StartEmitterPass();
    WriteClearRam();
    const std::string text = Joined();
    EXPECT_NE(text.find("; Clear from $2000 to $23EF"), std::string::npos) << text;
    EXPECT_NE(text.find("; Clear from $070 to $07F"), std::string::npos);
    EXPECT_NE(text.find("SYSClearRAM2:"), std::string::npos);
    EXPECT_EQ(text.find("SYSClearRAM3:"), std::string::npos);
}

} // namespace
