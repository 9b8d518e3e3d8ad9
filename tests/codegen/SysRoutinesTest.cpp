// Parity and Modbus CRC routines run in gpsim on each core family; the
// section's text; the port-change part's flag names and input chain.

#include <gtest/gtest.h>

#include "EmitterText.h"
#include "codegen/GEN.h"
#include "codegen/SysRoutines.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"
#include "model/Requirements.h"
#include "support/EmitterDevice.h"
#include "support/PicSim.h"
#include "support/TestProgram.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One device of each core family the routines are checked on (12-bit, 14-bit, enhanced 14-bit and
// 18F cores, going by the Core12Bit branch and the test names); each TEST_P of SystemRoutines runs
// once per entry.
const char* const CoreDevices[] = {"PIC12F509", "PIC16F887", "PIC16F1825", "PIC18F4520"};

// Reference CRC computed on the host: starts at 0xFFFF, XORs each byte into the low end, then for
// each of its 8 bits shifts right and XORs 0xA001 when the bit shifted out was 1. The test at 202
// pins the first frame to 0x0A84.
uint16_t ModbusCrc(const std::vector<uint8_t>& frame)
{
    uint16_t crc = 0xFFFF;
    for (const uint8_t byte : frame) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

// Host-side parity: 1 when the number of set bits is odd, e.g. 0x07 has three set bits and gives
// 1, 0x96 has four and gives 0.
int Parity(uint8_t value) { return __builtin_popcount(value) & 1; }

// RAM address of a register or allocated variable, or -1 when FindRegister does not know the name;
// the bit mask it also fills is ignored.
int Address(const std::string& name)
{
    int address = 0;
    int mask = 0;
    return FindRegister(name, address, mask) ? address : -1;
}

// Assembles and runs the program until TEST_END; TEST_CASE names a failing case.
void ExpectRunsToEnd(const std::string& device, const std::string& source)
{
    // Each call builds its own simulator, so runs share no state; Symbols.at throws if the program
    // has no TEST_END label.
    TPicSim sim;
    const TAssembly assembly = sim.Assemble(source);
    ASSERT_TRUE(assembly.Ok) << assembly.Errors;
    TSimRequest request;
    request.Processor = GpsimProcessor(device);
    request.StopAddress = static_cast<uint32_t>(assembly.Symbols.at("TEST_END"));
    request.ReadRam.push_back(static_cast<uint32_t>(Address("TEST_CASE")));
    const TSimResult result = sim.Run(request);
    ASSERT_TRUE(result.Ran) << result.Log;
    EXPECT_FALSE(result.InvalidAccess) << result.Log;
    // When the stop was not reached, TEST_CASE holds the index of the last case started, which
    // names the failing one; 255 is printed only when the run returned no value for that address.
    EXPECT_TRUE(result.ReachedStop) << "failing case " << int(result.Ram.count(request.ReadRam[0]) ? result.Ram.at(request.ReadRam[0]) : 255);
}

// Loads i into W and stores it in TEST_CASE before each case, so the case index must fit the byte
// TEST_CASE is given.
void MarkCase(size_t i)
{
    GenMovlw(static_cast<uint32_t>(i), 0);
    GenMovwf("TEST_CASE", 0);
}

class SystemRoutines : public ::testing::TestWithParam<const char*> {
protected:
    // device_ is constructed from the parameter before SetUp runs, so SetUp can check it loaded,
    // then give every test fresh RAM and no requirement flags.
    void SetUp() override
    {
        ASSERT_TRUE(device_.Loaded());
        AllocateRam();
        ClearRequirements();
    }
    // Requirement flags such as NeedParity are shared state, so clearing them after each test
    // keeps them from reaching the next test's output.
    void TearDown() override { ClearRequirements(); }
    TEmitterDevice device_{GetParam(), true};
};

TEST_P(SystemRoutines, ParityBitZeroIsTheXorOfAllBits)
{
    AllocateVariable("SYS_PARITY", 1);
    AllocateVariable("TEST_CASE", 1);
    AllocateVariable("TEST_RESULT", 1);
    // Setting the flag before the program is built is what makes WriteSubroutines emit
    // SYS_CALC_PARITY.
    NeedParity = true;
    const std::vector<uint8_t> values = {0x00, 0x01, 0x03, 0x07, 0x80, 0xFF, 0xFE, 0x5A, 0xA5, 0x96, 0x69, 0x10};
    // The second callback writes the subroutines and the third the cases; the first is left empty.
    const std::string source = BuildTestProgram({nullptr, [] { WriteSubroutines(); }, [&] {
        for (size_t i = 0; i < values.size(); ++i) {
            MarkCase(i);
            GenMovlw(values[i], 0);
            GenCall("SYS_CALC_PARITY");
            if (Core12Bit) // RETLW 0 returns no W
                GenMovfW("SYS_PARITY", 0);
            // Keeps bit 0 only, so whatever the routine leaves in the upper bits does not matter.
            GenAndlw(1, 0);
            GenMovwf("TEST_RESULT", 0);
            GenExpectByte("TEST_RESULT", static_cast<uint32_t>(Parity(values[i])));
        }
    }});
    ExpectRunsToEnd(GetParam(), source);
}

TEST_P(SystemRoutines, RtuCrcEqualsTheModbusCrcOfEachFrame)
{
    const std::vector<std::vector<uint8_t>> frames = {
        {0x01, 0x03, 0x00, 0x00, 0x00, 0x01},
        {0x11, 0x03, 0x00, 0x6B, 0x00, 0x03},
        {0xFF},
        {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07},
    };
    // SYS_TMP is four bytes because the routine is addressed through SYS_TMP1 to SYS_TMP3; BUF has
    // room for the longest frame, 8 bytes.
    AllocateVariable("SYS_TMP", 4);
    AllocateVariable("TEST_CASE", 1);
    AllocateVariable("BUF", 8);
    // Fails here rather than in the generated code when BUF got no address.
    ASSERT_GE(Address("BUF"), 0);
    NeedRtuCrc = true;
    ASSERT_EQ(ModbusCrc(frames[0]), 0x0A84); // sent as 0x84, 0x0A
    const std::string source = BuildTestProgram({nullptr, [] { WriteSubroutines(); }, [&] {
        for (size_t i = 0; i < frames.size(); ++i) {
            MarkCase(i);
            for (size_t k = 0; k < frames[i].size(); ++k) {
                GenMovlw(frames[i][k], 0);
                GenMovwf("BUF", static_cast<uint8_t>(k));
            }
            // The routine reads the frame through the indirect pointer set to BUF, with the byte
            // count in SYS_TMP1.
            GenSetupIndirect("BUF");
            GenMovlw(static_cast<uint32_t>(frames[i].size()), 0);
            GenMovwf("SYS_TMP1", 0);
            GenCall("SYS_CALC_RTU_CRC");
            const uint16_t crc = ModbusCrc(frames[i]);
            // Low CRC byte in SYS_TMP2, high in SYS_TMP3: for the first frame 0x84 and 0x0A.
            GenExpectByte("SYS_TMP2", crc & 0xFF);
            GenExpectByte("SYS_TMP3", crc >> 8);
        }
    }});
    ExpectRunsToEnd(GetParam(), source);
}

INSTANTIATE_TEST_SUITE_P(CoreFamilies, SystemRoutines, ::testing::ValuesIn(CoreDevices));

// Every pulse input in use, so every capture path must assemble; devices of
// each core family and each spelling of the port-change flag.
class PortChangePart : public SystemRoutines {};

TEST_P(PortChangePart, AssemblesWithTheDevicesOwnFlagNames)
{
    // GPIO devices name pins GP with pulse inputs from bit 0; others use port B from bit 4, giving
    // e.g. RB4STARTTIME up to RB7CAPTURE.
    const std::string p = PicDevice.GpioPorts ? "GP" : "RB";
    const int first = PicDevice.GpioPorts ? 0 : 4;
    for (const char* name : {"TMP", "STATUS", "CHANGED"})
        AllocateVariable(p + name, 1);
    for (int i = 0; i < PulseInputCount; ++i) {
        AllocateVariable(p + std::to_string(first + i) + "STARTTIME", 2);
        AllocateVariable(p + std::to_string(first + i) + "CAPTURE", 2);
    }
    AllocateVariable("TMR0_H", 1);
    AllocateVariable(Timer0HighNow, 1);
    // With all inputs used and a 16-bit Timer 0, every capture path and the high timer byte are
    // emitted.
    Timer0Is16Bit = true;
    PulseInputUsed = {true, true, true, true};
    PulseInputLevel = {false, true, false, true};
    // Only the first callback, the port-change interrupt, is written; the test assembles the text
    // and does not run it.
    const std::string source = BuildTestProgram({[] { WritePortChangeInterrupt(); }, nullptr, nullptr});
    TPicSim sim;
    const TAssembly assembly = sim.Assemble(source);
    EXPECT_TRUE(assembly.Ok) << assembly.Errors;
}

INSTANTIATE_TEST_SUITE_P(FlagSpellings, PortChangePart,
                         ::testing::Values("PIC12F509", "PIC16F887", "PIC16F1827", "PIC18F4520", "PIC12F629",
                                           "PIC16F690", "PIC18F25K50"));

// ---- Text ----

bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
    // Substring match, so a test can look for an instruction regardless of what else is on the
    // line.
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// The line after the first one that contains text.
std::string LineAfter(const std::vector<std::string>& lines, const std::string& text)
{
    // The bound i + 1 < size also holds for an empty vector; an empty string comes back when the
    // text is absent or only on the last line.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos)
            return lines[i + 1];
    return {};
}

class SystemRoutinesText : public ::testing::Test {
protected:
    void TearDown() override { ClearRequirements(); }
};

TEST_F(SystemRoutinesText, WithoutFlagsOnlyTheSectionHeaderIsWritten)
{
    TEmitterDevice device("PIC16F887", true);
    ClearRequirements();
    StartEmitterPass();
    WriteSubroutines();
    // The header is a line of 78 dashes, the title, and the same dashes again.
    EXPECT_EQ(TextLines(), (std::vector<std::string>{";" + std::string(78, '-'), "; Subroutines", ";" + std::string(78, '-')}));
}

TEST_F(SystemRoutinesText, AcquisitionWaitIsTwentyMicrosecondsOfThreeCycleLoops)
{
    TEmitterDevice device("PIC16F887", true);
    uint32_t received = 0;
    StartEmitterPass();
    // The callback records the loop count the emitter reports, to compare it with
    // AcquisitionLoopCount.
    WriteSubroutines([&](uint32_t loops) { received = loops; });
    EXPECT_EQ(received, AcquisitionLoopCount());
    EXPECT_EQ(AcquisitionLoopCount(), 7u); // 4 MHz: 20 cycles / 3, rounded
}

TEST_F(SystemRoutinesText, UnusedPulseInputsAreJumpedOver)
{
    TEmitterDevice device("PIC16F887", true);
    ClearRequirements();
    Timer0Is16Bit = true;
    // Inputs 1 and 3 are used, bits 5 and 7 of port B; the tests for bits 4 and 6 must not appear.
    PulseInputUsed = {false, true, false, true};
    StartEmitterPass();
    WritePortChangeInterrupt();
    const std::vector<std::string> lines = TextLines();
    // Either a tab or a space may separate mnemonic and operand.
    EXPECT_TRUE(Contains(lines, "BTFSS\tINTCON,RBIF") || Contains(lines, "BTFSS INTCON,RBIF"));
    // After the test of bit 5 the code skips straight to bit 7's test, and after bit 7 it goes to
    // the exit.
    EXPECT_NE(LineAfter(lines, "RBCHANGED,5").find("GOTO RBTEST7"), std::string::npos);
    EXPECT_NE(LineAfter(lines, "RBCHANGED,7").find("GOTO EXITRBIFINTERRUPT"), std::string::npos);
    EXPECT_FALSE(Contains(lines, "RBTEST4"));
}

TEST_F(SystemRoutinesText, EnhancedCoreNeitherStopsTheTimerNorClearsTheReadOnlyFlag)
{
    TEmitterDevice device("PIC16F1827", true);
    ASSERT_TRUE(device.Loaded());
    ClearRequirements();
    Timer0Is16Bit = true;
    PulseInputUsed = {true, false, false, false};
    StartEmitterPass();
    WritePortChangeInterrupt();
    const std::vector<std::string> lines = TextLines();
    EXPECT_TRUE(Contains(lines, "BTFSS INTCON,IOCIF"));
    EXPECT_TRUE(Contains(lines, "CLRF IOCBF"));
    EXPECT_FALSE(Contains(lines, "T0CS"));
    EXPECT_FALSE(Contains(lines, "BCF INTCON,IOCIF"));
}

// The names the generated source uses must be symbols of the device's own header.
TEST(PortChangeFlags, EveryDeviceWithInterruptsNamesBitsItsHeaderDefines)
{
    std::vector<std::string> names;
    std::string current;
    {
        TEmitterDevice device("PIC16F887", true);
        // The device list is read while a device is loaded; the scope ends that device before the
        // loop loads each one in turn.
        FillDeviceList(names, current);
    }
    int checked = 0;
    for (const std::string& name : names) {
        TEmitterDevice device(name, true);
        // Only devices with interrupts and with port index 1 or GPIO have a port-change flag to
        // check.
        if (!device.Loaded() || !PicDevice.HasInterrupts || !(PicDevice.PortPresent[1] || PicDevice.GpioPorts))
            continue;
        // Without an include file from the device data the name is built from the device name,
        // e.g. PIC16F887 gives p16f887.inc after lowercasing.
        std::string header = PicDevice.IncludeFile.empty() ? "p" + name.substr(3) + ".inc" : PicDevice.IncludeFile;
        std::transform(header.begin(), header.end(), header.begin(), [](unsigned char c) { return std::tolower(c); });
        std::ifstream in("/usr/share/gputils/header/" + header);
        // Devices whose header is not installed are skipped, so the count at 352 guards against
        // skipping almost all of them.
        if (!in)
            continue;
        std::ostringstream text;
        text << in.rdbuf();
        for (const std::string& bit : {PortChangeFlagBit(), PortChangeEnableBit()}) {
            ASSERT_FALSE(bit.empty()) << name;
            // The bit name after the comma, e.g. RBIF from INTCON,RBIF; with no comma find gives
            // npos, +1 wraps to 0 and the whole string is used.
            const std::string symbol = bit.substr(bit.find(',') + 1);
            // Matched at a line start with a space after it, so a longer symbol that merely begins
            // with the name does not count.
            EXPECT_NE(text.str().find("\n" + symbol + " "), std::string::npos) << name << ": " << symbol;
        }
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

} // namespace
