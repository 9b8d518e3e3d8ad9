// The compound sequences executed in gpsim against C++ arithmetic, with
// Optimize on and off, with breaks on invalid register accesses so that a
// wrong bank fails as well.

#include <gtest/gtest.h>

#include "EmitterProgram.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "support/RecordingSink.h"

#include <array>
#include <tuple>

namespace {

// Assembles emitted programs and runs them in the gpsim simulator for each core profile, comparing
// RAM afterwards with values computed in C++. CompoundsInSimulation fills the profile's two result
// areas with every add and subtract case that fits, emits them all in one program and checks each
// result for six operand pairs. SequencesInSimulation emits an edge loop, bit copies, indirect
// writes, multiply and divide calls to copy stubs, and delays, then runs to chosen labels. Each
// program is built with Optimize on and off, and the labels are checked against the assembler's
// addresses before any run.
constexpr uint32_t Constant = 0x80FF01FF; // 255 bytes take the carry path of a constant

// Which operand is the constant: neither, the second or the first.
enum TOperands { VarVar, VarConst, ConstVar };

// N counts the operand bytes beyond the first, so operands are N + 1 bytes wide and Bytes is the
// result width.
struct TArithCase {
    bool Subtract;
    uint8_t N;
    TOperands Operands;
    std::string Result;
    uint32_t Address;
    int Bytes;
};

// Adds get two bytes more than N unless N is 3, while subtracts get one: add n=1 gives 3 bytes,
// add n=3 gives 4, subtract n=0 gives 1.
int ResultBytes(bool subtract, uint8_t n) { return subtract || n == 3 ? n + 1 : n + 2; }

// Every case that fits into the profile's result areas, first fit.
std::vector<TArithCase> ArithCases(const TCoreProfile& profile)
{
    std::vector<TArithCase> cases;
    // Each case goes into area 0 if it has room, otherwise into area 1, and a case that fits in
    // neither is dropped. Result names follow the count of placed cases, so they run R0, R1 and so
    // on without gaps.
    std::array<uint32_t, 2> next = {profile.Results[0], profile.Results[1]};
    std::array<int, 2> room = {profile.ResultRoom[0], profile.ResultRoom[1]};
    for (uint8_t n = 0; n <= profile.MaxExtraBytes; ++n)
        for (const TOperands operands : {VarVar, VarConst, ConstVar})
            for (const bool subtract : {false, true}) {
                const int bytes = ResultBytes(subtract, n);
                for (int area = 0; area < 2; ++area) {
                    if (room[area] < bytes)
                        continue;
                    cases.push_back({subtract, n, operands, "R" + std::to_string(cases.size()), next[area], bytes});
                    next[area] += static_cast<uint32_t>(bytes);
                    room[area] -= bytes;
                    break;
                }
            }
    return cases;
}

uint64_t Expected(const TArithCase& c, uint32_t a, uint32_t b)
{
    // N = 0 gives a mask of 0xFF, so Constant contributes its low byte 0xFF.
    const uint64_t mask = (uint64_t{1} << (8 * (c.N + 1))) - 1;
    const uint64_t x = (c.Operands == ConstVar ? Constant : a) & mask;
    const uint64_t y = (c.Operands == VarConst ? Constant : b) & mask;
    const uint64_t full = c.Subtract ? (x - y) : (x + y);
    // The uint64 arithmetic wraps, so the mask keeps the borrow bytes. Add with N = 0, 0xFFFFFFFF
    // + 1 gives 0xFF + 1 = 0x100 in 2 bytes, and subtract with N = 0, 0 - 1 gives 0xFF.
    return full & ((uint64_t{1} << (8 * c.Bytes)) - 1);
}

void PokeWord(std::vector<TRamByte>& ram, uint32_t address, uint32_t value)
{
    // Little-endian: byte k of the value goes to address + k.
    for (uint32_t k = 0; k < 4; ++k)
        ram.push_back({address + k, static_cast<uint8_t>(value >> (8 * k))});
}

uint64_t ReadBytes(const TSimResult& result, uint32_t address, int bytes)
{
    uint64_t value = 0;
    // Assembles from the highest address down, reading an address the simulation did not report as
    // 0.
    for (int k = bytes - 1; k >= 0; --k) {
        const auto it = result.Ram.find(address + static_cast<uint32_t>(k));
        value = (value << 8) | (it == result.Ram.end() ? 0 : it->second);
    }
    return value;
}

class CompoundsInSimulation : public ::testing::TestWithParam<const TCoreProfile*> {};

TEST_P(CompoundsInSimulation, MultiByteAddAndSubtractMatchCppArithmetic)
{
    const TCoreProfile& profile = *GetParam();
    const std::vector<std::pair<uint32_t, uint32_t>> values = {
        {0, 0}, {0xFFFFFFFF, 1}, {0x12345678, 0x9ABCDEF0}, {0x00FF00FF, 0xFF01FF01}, {0x7F800001, 0x80FFFFFF},
        {1, 0xFFFFFFFF}};
    for (const bool optimize : {true, false}) {
        TEmitterDevice device(profile.Device, optimize);
        ASSERT_TRUE(device.Loaded());
        TRecordingSink sink;
        PlaceCommonVariables(device, profile);
        device.PlaceVariable("OPA", profile.A, 4);
        device.PlaceVariable("OPB", profile.B, 4);
        const std::vector<TArithCase> cases = ArithCases(profile);
        for (const TArithCase& c : cases)
            device.PlaceVariable(c.Result, c.Address, c.Bytes);
        // Only the test body is emitted here, with no library routines.
        const std::string source = BuildProgram(device, profile, [] {}, [&cases] {
            const std::string constant = std::to_string(Constant);
            for (const TArithCase& c : cases) {
                const std::string a = c.Operands == ConstVar ? constant : "OPA";
                const std::string b = c.Operands == VarConst ? constant : "OPB";
                if (c.Subtract)
                    GenSub(a, b, c.Result, c.N);
                else
                    GenAdd(a, b, c.Result, c.N);
            }
        });
        ASSERT_TRUE(sink.Messages.empty()) << sink.Messages.front().Text;
        TPicSim sim;
        const TAssembly assembly = sim.Assemble(source);
        ASSERT_TRUE(assembly.Ok) << assembly.Errors;
        // Checks that the emitter's counted label addresses agree with the assembler's before any
        // run relies on them.
        ExpectLabelsAtCountedAddresses(assembly);
        for (const auto& [a, b] : values) {
            TSimRequest request;
            request.Processor = GpsimProcessor(profile.Device);
            PokeWord(request.Ram, profile.A, a);
            PokeWord(request.Ram, profile.B, b);
            // The stop address comes from the emitter's label table after the build.
            request.StopAddress = static_cast<uint32_t>(GenFindLabel("TEST_END"));
            for (const TArithCase& c : cases)
                for (int k = 0; k < c.Bytes; ++k)
                    request.ReadRam.push_back(c.Address + static_cast<uint32_t>(k));
            const TSimResult result = sim.Run(request);
            ASSERT_TRUE(result.Ran) << result.Log;
            ASSERT_TRUE(result.ReachedStop) << "pc " << result.Pc << "\n" << result.Log;
            // Accesses break on invalid registers, so a wrong bank selection fails here even when
            // the values come out right.
            EXPECT_FALSE(result.InvalidAccess) << result.Log;
            for (const TArithCase& c : cases)
                EXPECT_EQ(ReadBytes(result, c.Address, c.Bytes), Expected(c, a, b))
                    << profile.Device << (optimize ? " optimize on: " : " optimize off: ") << std::hex << a
                    << (c.Subtract ? " - " : " + ") << b << " n " << int(c.N) << " operands " << c.Operands;
        }
    }
}

// The library routines as stubs that copy their inputs to their outputs, so
// that the calling sequences' data paths show: SYS_TMP<from>.. to SYS_TMP<to>..
void WriteCopyStub(const std::string& name, int from, int to, int count)
{
    // Each stub copies SYS_TMP<from + k> to SYS_TMP<to + k> for k below count, and then returns.
    GenLabel(name);
    for (int k = 0; k < count; ++k) {
        GenMovfW("SYS_TMP" + std::to_string(from + k), 0);
        GenMovwf("SYS_TMP" + std::to_string(to + k), 0);
    }
    GenReturn();
}

void WriteStubsAndDelay()
{
    // SYSMUL8, for example, copies SYS_TMP1 and SYS_TMP2 into SYS_TMP3 and SYS_TMP4.
    WriteCopyStub("SYSMUL8", 1, 3, 2);
    WriteCopyStub("SYSMUL16", 1, 5, 4);
    WriteCopyStub("SYSMUL24", 1, 7, 4);
    WriteCopyStub("SYSMUL32", 1, 9, 4);
    WriteCopyStub("SYSDIV8", 2, 3, 1);
    WriteCopyStub("SYSDIV16", 3, 5, 2);
    WriteCopyStub("SYSDIV24", 4, 7, 3);
    WriteCopyStub("SYSDIV32", 5, 9, 4);
    GenLabel("SYS_DELAY");
    // The delay routine can be entered with any bank selected, so its first access must select
    // one.
    CurBank = -1;
    GenMovwf("SYS_TMP0", 0);
    GenLabel("SYS_DELAY_1");
    GenDecfsz("SYS_TMP0", 0, 1);
    GenGoto("SYS_DELAY_1");
    GenLabel("SYS_DELAY_4");
    GenReturn();
}

// FLAG bit 4 is the edge input; bits 5 and 6 the flags of E1 (active high,
// counts in COUNT) and E2 (active low, sets FLAG bit 7); COUNT_ITER loops.
void WriteEdgeLoop()
{
    // The loop runs three rounds, so the test shows that each edge acts only once.
    GenMovlw(3, 0);
    GenMovwf("ITER", 0);
    // EDGE_LOOP is reached again from the DECFSZ below, so no bank may be assumed there.
    CurBank = -1;
    GenLabel("EDGE_LOOP");
    GenEdgeCheck("E1", "FLAG,4", "FLAG,5", 0, "");
    GenIncf("COUNT", 0, 1);
    GenEdgeExit("E1", "FLAG,4", "FLAG,5", 0);
    GenEdgeCheck("E2", "FLAG,4", "FLAG,6", 1, "");
    GenBsf("FLAG,7");
    GenEdgeExit("E2", "FLAG,4", "FLAG,6", 1);
    GenDecfsz("ITER", 0, 1);
    GenGoto("EDGE_LOOP");
}

void WriteCompoundBody()
{
    WriteEdgeLoop();
    // With 0 the bit is copied, and with 1 it is inverted; bit 11 reads the second byte of SRC.
    GenCopyBit("SRC", 11, "DST,1", 0);
    GenCopyBit("SRC", 3, "DST,2", 1);
    // Each GenIndirectAccess stores W through the pointer and advances it, so BUF gets 0x11, BUF +
    // 1 gets 0x22, and BUF + 2 keeps its preset 0x5A.
    GenSetupIndirect("BUF");
    GenMovlw(0x11, 0);
    GenIndirectAccess();
    GenMovlw(0x22, 0);
    GenIndirectAccess();
    for (uint8_t w = 0; w < 4; ++w) {
        // The w in 0..3 selects the operand width, and the results go to M0..M3 and D0..D3.
        GenMul("OPA", "OPB", "M" + std::to_string(w), w);
        GenDiv("OPA", "OPB", "D" + std::to_string(w), w);
    }
    for (const uint8_t us : {1, 2, 5, 10, 50}) {
        CurBank = -1;
        GenLabel("DLY_" + std::to_string(us));
        GenDelay(us);
        CurBank = -1;
        GenLabel("DLY_END_" + std::to_string(us));
    }
}

struct TEdgeRow {
    uint8_t FlagBefore;
    uint8_t FlagAfter;
    uint8_t Count;
};

// The baseline's RAM has no room for this program.
class SequencesInSimulation : public ::testing::TestWithParam<const TCoreProfile*> {};

TEST_P(SequencesInSimulation, EdgesBitCopyIndirectLibraryCallsAndDelays)
{
    const TCoreProfile& profile = *GetParam();
    const uint32_t a = 0x44332211;
    const uint32_t b = 0x88776655;
    for (const bool optimize : {true, false}) {
        TEmitterDevice device(profile.Device, optimize);
        ASSERT_TRUE(device.Loaded());
        TRecordingSink sink;
        // At 4 MHz one instruction cycle lasts 1 µs, so the measured cycles equal microseconds.
        ProjectSettings.OscFrequency = 4000000;
        PlaceCommonVariables(device, profile);
        device.PlaceVariable("OPA", profile.A, 4);
        device.PlaceVariable("OPB", profile.B, 4);
        // ITER takes the first byte of area 0 and the products follow at 4-byte steps, while the
        // quotients start area 1.
        device.PlaceVariable("ITER", profile.Results[0]);
        for (uint32_t w = 0; w < 4; ++w) {
            device.PlaceVariable("M" + std::to_string(w), profile.Results[0] + 1 + 4 * w, 4);
            device.PlaceVariable("D" + std::to_string(w), profile.Results[1] + 4 * w, 4);
        }
        const std::string source = BuildProgram(device, profile, WriteStubsAndDelay, WriteCompoundBody);
        ASSERT_TRUE(sink.Messages.empty()) << sink.Messages.front().Text;
        TPicSim sim;
        const TAssembly assembly = sim.Assemble(source);
        ASSERT_TRUE(assembly.Ok) << assembly.Errors;
        ExpectLabelsAtCountedAddresses(assembly);
        const std::string where = std::string(profile.Device) + (optimize ? " optimize on" : " optimize off");

        // The misc area holds FLAG, COUNT, then SRC's two bytes at +2 and +3, DST at +4 and BUF
        // from +5.
        const uint32_t flag = profile.Misc;
        const uint32_t count = profile.Misc + 1;
        const uint32_t dst = profile.Misc + 4;
        const uint32_t buf = profile.Misc + 5;
        // Every run restarts the program with OPA and OPB poked and stops at the named label.
        auto request = [&](std::vector<TRamByte> ram, const std::string& stopLabel) {
            TSimRequest r;
            r.Processor = GpsimProcessor(profile.Device);
            r.Ram = std::move(ram);
            PokeWord(r.Ram, profile.A, a);
            PokeWord(r.Ram, profile.B, b);
            r.StopAddress = static_cast<uint32_t>(GenFindLabel(stopLabel));
            return r;
        };
        // Input bit 4 with the flags before, the flags after and the count of E1.
        for (const TEdgeRow& row : {TEdgeRow{0x10, 0x30, 1}, TEdgeRow{0x00, 0xC0, 0}, TEdgeRow{0x30, 0x30, 0},
                                    TEdgeRow{0x60, 0x40, 0}, TEdgeRow{0x50, 0x30, 1}}) {
            // The flags track the input's level, and an action runs only when the input reaches
            // its active level with the flag still showing the other level. At 0x60 the input is
            // low, so bit 5 is cleared, and bit 6 is already set, so E2 does not fire and the
            // result is 0x40. At 0x50, E1 counts once and bit 6 is cleared, giving 0x30.
            TSimRequest r = request({{flag, row.FlagBefore}, {count, 0}}, "DLY_1");
            r.ReadRam = {flag, count};
            const TSimResult result = sim.Run(r);
            ASSERT_TRUE(result.ReachedStop) << where << "\n" << result.Log;
            EXPECT_FALSE(result.InvalidAccess) << where;
            EXPECT_EQ(result.Ram.at(flag), row.FlagAfter) << where << " flags before " << int(row.FlagBefore);
            EXPECT_EQ(result.Ram.at(count), row.Count) << where << " flags before " << int(row.FlagBefore);
        }
        // Bit 11 of SRC to DST bit 1, bit 3 inverted to DST bit 2.
        for (const auto& [src, expected] : {std::pair<uint16_t, uint8_t>{0x0800, 0x06}, {0x0008, 0x00},
                                            {0x0808, 0x02}, {0x0000, 0x04}}) {
            // Example: SRC 0x0800 has bit 11 set and bit 3 clear, so with the inversion DST gains
            // bits 1 and 2, and 0xF9 | 0x06 = 0xFF.
            TSimRequest r = request({{profile.Misc + 2, static_cast<uint8_t>(src)},
                                     {profile.Misc + 3, static_cast<uint8_t>(src >> 8)},
                                     {dst, 0xF9},
                                     {buf + 2, 0x5A}},
                                    "DLY_1");
            r.ReadRam = {dst, buf, buf + 1, buf + 2};
            for (uint32_t w = 0; w < 4; ++w)
                for (uint32_t k = 0; k < 4; ++k)
                    r.ReadRam.insert(r.ReadRam.end(), {profile.Results[0] + 1 + 4 * w + k, profile.Results[1] + 4 * w + k});
            const TSimResult result = sim.Run(r);
            ASSERT_TRUE(result.ReachedStop) << where << "\n" << result.Log;
            EXPECT_FALSE(result.InvalidAccess) << where;
            EXPECT_EQ(result.Ram.at(dst), 0xF9 | expected) << where << " src " << src;
            EXPECT_EQ(ReadBytes(result, buf, 3), 0x5A2211u) << where;
            // Copy stubs: products carry the operand bytes, quotients the divisor bytes.
            const uint64_t products[4] = {0x5511, 0x66552211, 0x55332211, 0x44332211};
            const uint64_t quotients[4] = {0x55, 0x6655, 0x776655, 0x88776655};
            for (uint32_t w = 0; w < 4; ++w) {
                // Only M0 is read as 2 bytes, matching the two bytes its stub copies.
                EXPECT_EQ(ReadBytes(result, profile.Results[0] + 1 + 4 * w, w == 0 ? 2 : 4), products[w]) << where << " w " << w;
                EXPECT_EQ(ReadBytes(result, profile.Results[1] + 4 * w, static_cast<int>(w) + 1), quotients[w]) << where << " w " << w;
            }
        }
        // Delays at 4 MHz: exact for short ones, the loop's granularity above.
        for (const auto& [us, low, high] : {std::tuple{1, 1, 1}, {2, 2, 2}, {5, 4, 4}, {10, 10, 16}, {50, 50, 56}}) {
            // The delay's length is the cycle difference between two runs, one stopping before it
            // and one after.
            const TSimResult start = sim.Run(request({}, "DLY_" + std::to_string(us)));
            const TSimResult end = sim.Run(request({}, "DLY_END_" + std::to_string(us)));
            ASSERT_TRUE(start.ReachedStop && end.ReachedStop) << where;
            const auto cycles = static_cast<int>(end.Cycles - start.Cycles);
            EXPECT_GE(cycles, low) << where << " " << us << " us";
            // Without Optimize the delay loop itself selects its bank each round.
            if (optimize) {
                EXPECT_LE(cycles, high) << where << " " << us << " us";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cores, CompoundsInSimulation,
                         ::testing::Values(&BaselineProfile, &MidRangeProfile, &EnhancedProfile, &Pic18Profile),
                         [](const auto& info) { return std::string(info.param->Device); });

// The baseline profile is left out here and kept only for the add and subtract cases.
INSTANTIATE_TEST_SUITE_P(Cores, SequencesInSimulation,
                         ::testing::Values(&MidRangeProfile, &EnhancedProfile, &Pic18Profile),
                         [](const auto& info) { return std::string(info.param->Device); });

} // namespace
