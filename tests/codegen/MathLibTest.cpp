// The multiplication and division routines, run in gpsim on one device of
// each core family against C++ arithmetic.

#include <gtest/gtest.h>

#include "codegen/GEN.h"
#include "codegen/MathLib.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"
#include "model/Requirements.h"
#include "support/EmitterDevice.h"
#include "support/PicSim.h"
#include "support/TestProgram.h"
#include "EmitterText.h"

#include <string>
#include <vector>

namespace {

// One operand pair; for division A is the dividend and B the divisor.
struct TCase {
    uint64_t A;
    uint64_t B;
};

std::string Tmp(int n) { return "SYS_TMP" + std::to_string(n); }

// Eight bytes take their own branch because shifting 1ull by 64 is undefined.
uint64_t Max(int bytes) { return bytes == 8 ? ~0ull : (1ull << (8 * bytes)) - 1; }

// Byte k counted from the least significant, the order the scratch registers hold them in.
uint32_t Byte(uint64_t value, int k) { return static_cast<uint32_t>((value >> (8 * k)) & 0xFF); }

// 0, 1, maximum values, powers of two, mixed values and division by 0.
std::vector<TCase> Cases(int bytes)
{
    const uint64_t max = Max(bytes);
    // Only the width's highest bit set, e.g. 0x8000 for 2 bytes.
    const uint64_t top = 1ull << (8 * bytes - 1);
    const uint64_t mixedA = 0xB7E15163ull & max;
    const uint64_t mixedB = 0x9E3779B9ull & max;
    // The last case divides by a half-width power of two, e.g. 1u << 8 = 256 for 2 bytes.
    return {{0, 7},           {0, 0},        {200 & max, 0}, {max, 0},      {1, max},
            {max, 1},         {max, max},    {top, 2},       {top, top},    {max, top},
            {mixedA, mixedB}, {mixedB, 3},   {5, mixedA},    {mixedA, 1u << (bytes * 4)}};
}

void LoadOperands(const TCase& c, int bytes)
{
    // A goes low byte first to SYS_TMP1 onwards and B to the registers after it: for 2 bytes A
    // fills SYS_TMP1-2 and B SYS_TMP3-4.
    for (int k = 0; k < bytes; ++k) {
        GenMovlw(Byte(c.A, k), 0);
        GenMovwf(Tmp(1 + k), 0);
    }
    for (int k = 0; k < bytes; ++k) {
        GenMovlw(Byte(c.B, k), 0);
        GenMovwf(Tmp(bytes + 1 + k), 0);
    }
}

void ExpectBytes(uint64_t value, int first, int count)
{
    for (int k = 0; k < count; ++k)
        GenExpectByte(Tmp(first + k), Byte(value, k));
}

// The program runs every case; a wrong byte stops it in TEST_FAIL with the
// case number in TEST_CASE.
void WriteCaseRunner(const std::vector<TCase>& cases, bool division, int bytes)
{
    const std::string routine = (division ? "SYSDIV" : "SYSMUL") + std::to_string(8 * bytes);
    for (size_t i = 0; i < cases.size(); ++i) {
        const TCase& c = cases[i];
        // TEST_CASE is set before the call, so a failing check leaves this case's index there.
        GenMovlw(static_cast<uint32_t>(i), 0);
        GenMovwf("TEST_CASE", 0);
        LoadOperands(c, bytes);
        GenCall(routine);
        if (division) {
            // Quotient from SYS_TMP(2*bytes+1), remainder over the dividend's registers; a zero
            // divisor expects an all-ones quotient and the dividend back, e.g. 200 / 0 on 1 byte
            // gives 0xFF and 200.
            ExpectBytes(c.B ? c.A / c.B : Max(bytes), 2 * bytes + 1, bytes);
            ExpectBytes(c.B ? c.A % c.B : c.A, 1, bytes);
        } else {
            // The product takes twice the width, from the register after B; with 4 bytes it still
            // fits in 64 bits.
            ExpectBytes(c.A * c.B, 2 * bytes + 1, 2 * bytes);
        }
    }
}

int Address(const std::string& name)
{
    // -1 when FindRegister knows no such name.
    int address = 0;
    int mask = 0;
    return FindRegister(name, address, mask) ? address : -1;
}

struct TRoutine {
    bool Division;
    int Bytes;
};

const char* const CoreDevices[] = {"PIC12F509", "PIC16F887", "PIC16F1825", "PIC18F4520"};

class MathLibrary : public ::testing::TestWithParam<const char*> {};

// Runs one routine's table on the device; the failing case is named in the message.
void RunRoutine(const std::string& device, const TRoutine& r)
{
    SCOPED_TRACE(device + (r.Division ? " SYSDIV" : " SYSMUL") + std::to_string(8 * r.Bytes));
    AllocateRam();
    // Room for the highest register the runner checks, 4*bytes for a product or 3*bytes for a
    // quotient, plus one; SYSMUL32 thus needs 17.
    const int scratch = r.Division ? 3 * r.Bytes + 1 : 4 * r.Bytes + 1;
    AllocateVariable("SYS_TMP", scratch);
    AllocateVariable("TEST_CASE", 1);
    ASSERT_GE(Address("TEST_CASE"), 0);
    ClearRequirements();
    // Division adds 4 to the index, e.g. SYSDIV24 picks flags[4 + 3 - 1], NeedDiv24.
    bool* flags[] = {&NeedMul8, &NeedMul16, &NeedMul24, &NeedMul32, &NeedDiv8, &NeedDiv16, &NeedDiv24, &NeedDiv32};
    *flags[(r.Division ? 4 : 0) + r.Bytes - 1] = true;

    const std::vector<TCase> cases = Cases(r.Bytes);
    const std::string source = BuildTestProgram({nullptr, WriteMathLibrary, [&] { WriteCaseRunner(cases, r.Division, r.Bytes); }});
    // The flags are global; clearing them again keeps this routine out of the next program.
    ClearRequirements();
    TPicSim sim;
    const TAssembly assembly = sim.Assemble(source);
    ASSERT_TRUE(assembly.Ok) << assembly.Errors;
    TSimRequest request;
    request.Processor = GpsimProcessor(device);
    request.StopAddress = static_cast<uint32_t>(assembly.Symbols.at("TEST_END"));
    // Bounds a run that never reaches TEST_END.
    request.MaxCycles = 400000;
    request.ReadRam.push_back(static_cast<uint32_t>(Address("TEST_CASE")));
    const TSimResult result = sim.Run(request);
    ASSERT_TRUE(result.Ran) << result.Log;
    EXPECT_FALSE(result.InvalidAccess) << result.Log;
    if (!result.ReachedStop) {
        // 255 marks a TEST_CASE that was not read back; an index past the table reports the zero
        // pair.
        const uint8_t failed = result.Ram.count(request.ReadRam[0]) ? result.Ram.at(request.ReadRam[0]) : 255;
        const TCase c = failed < cases.size() ? cases[failed] : TCase{};
        ADD_FAILURE() << "case " << int(failed) << ": " << c.A << (r.Division ? " / " : " * ") << c.B
                      << " gave a wrong result (pc " << result.Pc << ")";
    }
}

TEST_P(MathLibrary, EveryWidthAgreesWithCppArithmetic)
{
    TEmitterDevice device(GetParam(), true);
    ASSERT_TRUE(device.Loaded());
    // Each width runs both routines, each with fresh RAM allocation and flags.
    for (int bytes = 1; bytes <= 4; ++bytes) {
        // 17 scratch bytes of SYSMUL32 exceed a baseline bank of 16.
        if (!(Core12Bit && bytes == 4))
            RunRoutine(GetParam(), {false, bytes});
        RunRoutine(GetParam(), {true, bytes});
    }
}

INSTANTIATE_TEST_SUITE_P(CoreFamilies, MathLibrary, ::testing::ValuesIn(CoreDevices));

// ---- Text ----

class MathLibraryText : public ::testing::Test {
protected:
    // Requirement flags are global, so each test starts and ends with none set.
    void SetUp() override { ClearRequirements(); }
    void TearDown() override { ClearRequirements(); }
    std::vector<std::string> Written()
    {
        StartEmitterPass();
        WriteMathLibrary();
        return TextLines();
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& text)
    {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(MathLibraryText, OnlyFlaggedRoutinesAreWrittenMultiplicationsFirst)
{
    TEmitterDevice device("PIC16F887", true);
    NeedDiv8 = true;
    NeedMul16 = true;
    const std::vector<std::string> lines = Written();
    std::vector<std::string> labels;
    // Keeps entry labels only: inner labels contain an underscore, e.g. SYSMUL8_1.
    for (const std::string& line : lines)
        if (line.starts_with("SYS") && line.back() == ':' && line.find('_') == std::string::npos)
            labels.push_back(line);
    EXPECT_EQ(labels, (std::vector<std::string>{"SYSMUL16:", "SYSDIV8:"}));
}

TEST_F(MathLibraryText, Pic18Mul8UsesTheHardwareMultiplierInSevenInstructions)
{
    TEmitterDevice device("PIC18F4520", true);
    AllocateRam();
    AllocateVariable("SYS_TMP", 5);
    NeedMul8 = true;
    const std::vector<std::string> lines = Written();
    // ProgramCounter counts bytes on PIC18, two per instruction.
    EXPECT_EQ(ProgramCounter, 7 * 2);
    EXPECT_TRUE(Has(lines, "MULWF SYS_TMP2"));
    // No SYSMUL8_1 label means no loop was written.
    EXPECT_FALSE(Has(lines, "SYSMUL8_1"));
}

TEST_F(MathLibraryText, CarryChainsFollowTheCore)
{
    {
        // The mid-range core carries the borrow with INCFSZ; the enhanced core uses SUBWFB and
        // ADDWFC instead.
        TEmitterDevice device("PIC16F887", true);
        NeedDiv16 = true;
        const std::vector<std::string> lines = Written();
        EXPECT_TRUE(Has(lines, "INCFSZ SYS_TMP4,W"));
        EXPECT_FALSE(Has(lines, "SUBWFB"));
    }
    {
        TEmitterDevice device("PIC16F1825", true);
        NeedDiv16 = true;
        const std::vector<std::string> lines = Written();
        EXPECT_TRUE(Has(lines, "SUBWFB SYS_TMP2,F"));
        EXPECT_TRUE(Has(lines, "ADDWFC SYS_TMP2,F"));
        EXPECT_FALSE(Has(lines, "INCFSZ"));
    }
}

} // namespace
