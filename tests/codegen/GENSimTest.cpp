// The compound sequences executed in gpsim against C++ arithmetic, with
// Optimize on and off, with breaks on invalid register accesses so that a
// wrong bank fails as well.

#include <gtest/gtest.h>

#include "EmitterProgram.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "support/RecordingSink.h"

#include <array>

namespace {

constexpr uint32_t Constant = 0x80FF01FF; // 255 bytes take the carry path of a constant

enum TOperands { VarVar, VarConst, ConstVar };

struct TArithCase {
    bool Subtract;
    uint8_t N;
    TOperands Operands;
    std::string Result;
    uint32_t Address;
    int Bytes;
};

int ResultBytes(bool subtract, uint8_t n) { return subtract || n == 3 ? n + 1 : n + 2; }

// Every case that fits into the profile's result areas, first fit.
std::vector<TArithCase> ArithCases(const TCoreProfile& profile)
{
    std::vector<TArithCase> cases;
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
    const uint64_t mask = (uint64_t{1} << (8 * (c.N + 1))) - 1;
    const uint64_t x = (c.Operands == ConstVar ? Constant : a) & mask;
    const uint64_t y = (c.Operands == VarConst ? Constant : b) & mask;
    const uint64_t full = c.Subtract ? (x - y) : (x + y);
    return full & ((uint64_t{1} << (8 * c.Bytes)) - 1);
}

void PokeWord(std::vector<TRamByte>& ram, uint32_t address, uint32_t value)
{
    for (uint32_t k = 0; k < 4; ++k)
        ram.push_back({address + k, static_cast<uint8_t>(value >> (8 * k))});
}

uint64_t ReadBytes(const TSimResult& result, uint32_t address, int bytes)
{
    uint64_t value = 0;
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
        ExpectLabelsAtCountedAddresses(assembly);
        for (const auto& [a, b] : values) {
            TSimRequest request;
            request.Processor = GpsimProcessor(profile.Device);
            PokeWord(request.Ram, profile.A, a);
            PokeWord(request.Ram, profile.B, b);
            request.StopAddress = static_cast<uint32_t>(GenFindLabel("TEST_END"));
            for (const TArithCase& c : cases)
                for (int k = 0; k < c.Bytes; ++k)
                    request.ReadRam.push_back(c.Address + static_cast<uint32_t>(k));
            const TSimResult result = sim.Run(request);
            ASSERT_TRUE(result.Ran) << result.Log;
            ASSERT_TRUE(result.ReachedStop) << "pc " << result.Pc << "\n" << result.Log;
            EXPECT_FALSE(result.InvalidAccess) << result.Log;
            for (const TArithCase& c : cases)
                EXPECT_EQ(ReadBytes(result, c.Address, c.Bytes), Expected(c, a, b))
                    << profile.Device << (optimize ? " optimize on: " : " optimize off: ") << std::hex << a
                    << (c.Subtract ? " - " : " + ") << b << " n " << int(c.N) << " operands " << c.Operands;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cores, CompoundsInSimulation,
                         ::testing::Values(&BaselineProfile, &MidRangeProfile, &EnhancedProfile, &Pic18Profile),
                         [](const auto& info) { return std::string(info.param->Device); });

} // namespace
