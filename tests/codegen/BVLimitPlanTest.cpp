// Plans with bit dispatchers and limiters compiled by the compile driver,
// assembled by gpasm and run in gpsim: after every stretch of input steps
// the packed values, the spread bits, the clamped values and their flags
// equal the elements' own simulation.

#include "StepPlan.h"

#include "blocks/logic/OBV.h"
#include "blocks/logic/OLimit.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "codegen/GEN.h"
#include "model/Settings.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Running y position for new blocks. AddDispatcher moves it on by 400 and AddLimiter by 100, so
// every block gets its own place, and each plan builder resets it to 100 so a layout repeats from
// one run to the next.
int nextY = 100;

// One wired channel of a dispatcher. Index is the channel's slot, Signal is the bit it is joined
// to, and Inverted asks for that pin's inversion.
struct TChannel {
    int Index;
    std::string Signal;
    bool Inverted = false;
};

// Layout() runs before any pin is named, because the common pin and the channels are reached only
// after it. Channels that are not listed keep no signal.
void AddDispatcher(uint8_t function, uint8_t count, const std::string& common, const std::vector<TChannel>& channels)
{
    auto* block = static_cast<TOBV*>(CreateObjectByType(otBV, 600, nextY += 400));
    block->Function = function;
    block->Count = count;
    block->Layout();
    block->Common->SetSignalName(common);
    for (const TChannel& channel : channels) {
        block->Channels[channel.Index]->Inverted = channel.Inverted ? 1 : 0;
        block->Channels[channel.Index]->SetSignalName(channel.Signal);
    }
}

// UpperLimit and LowerLimit are strings, so a limit can be a number or a signal such as UP16. The
// top flag goes on bit `bit` of `flags` and the bottom flag on the next bit: bit 2 gives FLG.2 and
// FLG.3.
void AddLimiter(uint8_t width, const std::string& in, const std::string& out, const std::string& upper,
                const std::string& lower, const std::string& flags, int bit, bool invertedTop = false)
{
    auto* block = static_cast<TOLimit*>(CreateObjectByType(otLimit, 900, nextY += 100));
    block->DataWidth = width;
    block->UpperLimit = upper;
    block->LowerLimit = lower;
    block->Layout();
    block->In->SetSignalName(in);
    block->Out->SetSignalName(out);
    block->TopFlag->Inverted = invertedTop ? 1 : 0;
    block->TopFlag->SetSignalName(flags + "." + std::to_string(bit));
    block->BottomFlag->SetSignalName(flags + "." + std::to_string(bit + 1));
}

// Wires channels first.. to consecutive bits of reg. For example, Bits("HIB", 8, 2) gives {8,
// HIB.0} and {9, HIB.1}.
std::vector<TChannel> Bits(const std::string& reg, int first, int count, int firstBit = 0)
{
    std::vector<TChannel> channels;
    for (int k = 0; k < count; ++k)
        channels.push_back({first + k, reg + "." + std::to_string(firstBit + k)});
    return channels;
}

// Open channels keep their bit's place; inverted ones flip their bit.
void BuildDispatcherPlan()
{
    nextY = 100;
    // Erasing element 5 leaves channel 5 unwired. Elements 0 to 4 keep their places, so eight[3]
    // is still channel 3, and that channel is the inverted one.
    std::vector<TChannel> eight = Bits("BITS", 0, 8);
    eight.erase(eight.begin() + 5);
    eight[3].Inverted = true;
    AddDispatcher(bvBitToByte, 8, "PACK8", eight);
    // Channels 8 and 9 carry HIB.0 and HIB.1, so PACK16 gets ten bits. ten[9] is HIB.1, and it is
    // inverted.
    std::vector<TChannel> ten = Bits("BITS", 0, 8);
    for (const TChannel& high : Bits("HIB", 8, 2))
        ten.push_back(high);
    ten[9].Inverted = true;
    AddDispatcher(bvBitToByte, 10, "PACK16", ten);

    // Channel 6 is left out and spread[2] is channel 2, so OUTA.2 comes out inverted.
    std::vector<TChannel> spread = Bits("OUTA", 0, 8);
    spread.erase(spread.begin() + 6);
    spread[2].Inverted = true;
    AddDispatcher(bvByteToBit, 8, "BYTE1", spread);
    // The 12-bit word goes out with gaps: channels 1 to 6 and pins OUTB.2 and OUTB.3 stay unwired,
    // and channel 9 is inverted onto OUTB.5.
    std::vector<TChannel> wide = {{0, "OUTB.0"}, {7, "OUTB.1"}, {8, "OUTB.4"},
                                  {9, "OUTB.5", true}, {10, "OUTB.6"}, {11, "OUTB.7"}};
    AddDispatcher(bvByteToBit, 12, "WORD", wide);
}

void BuildLimiterPlan()
{
    nextY = 100;
    // Widths 0 to 3 are paired with the 1- to 4-byte inputs L8 to L32 given in the limiters kind.
    // The four limiters share FLG, two bits each.
    AddLimiter(0, "L8", "LO8", "200", "10", "FLG", 0);
    AddLimiter(1, "L16", "LO16", "UP16", "300", "FLG", 2, true);
    AddLimiter(2, "L24", "LO24", "16777000", "65536", "FLG", 4);
    AddLimiter(3, "L32", "LO32", "4000000000", "70000", "FLG", 6);
    AddLimiter(0, "L8", "LOX", "10", "200", "FLX", 0); // crossed: the upper limit wins
}

// Describes one family of plans. Inputs are the step variables with their byte counts.
// ValuesOfInterest holds one list per input, in the same order, for RandomWalkRows. ByteOutputs
// are compared whole. BitRegisters are read as one byte and compared bit by bit. Build adds the
// elements.
struct TPlanKind {
    std::vector<TStepVariable> Inputs;
    std::vector<std::vector<uint32_t>> ValuesOfInterest;
    std::vector<TStepVariable> ByteOutputs;
    std::vector<std::string> BitRegisters;
    void (*Build)();
};

const TPlanKind dispatchers = {
    {{"BITS", 1}, {"HIB", 1}, {"BYTE1", 1}, {"WORD", 2}},
    {{0, 0xFF, 0xA5, 0x5A, 0x01, 0x80, 0x20}, {0, 1, 2, 3, 0xFE}, {0, 0x81, 0x7E, 0x44, 0xFF}, {0, 0xFFFF, 0x0A5F, 0xF0A0, 0x0100, 0x0E81}},
    {{"PACK8", 1}, {"PACK16", 2}},
    {"OUTA", "OUTB"},
    BuildDispatcherPlan,
};

// The values sit on and around each limit. For L8 that means 9, 10, 11, 199, 200 and 201. For L32
// that means 69999 to 70001 and 4000000000 to 4000000001. UP16 moves the 16-bit upper limit
// itself.
const TPlanKind limiters = {
    {{"L8", 1}, {"L16", 2}, {"UP16", 2}, {"L24", 3}, {"L32", 4}},
    {{0, 5, 9, 10, 11, 100, 199, 200, 201, 255},
     {0, 299, 300, 301, 0x0301, 0x03FF, 0x0400, 0xFFFF, 1000, 1001},
     {1000, 0x0300, 0x0400, 65535, 0},
     {0, 65535, 65536, 65537, 16777000, 16777001, 0xFFFFFF, 0xFF0000},
     {0, 69999, 70000, 70001, 4000000000u, 4000000001u, 0xFFFFFFFF, 0x00011170}},
    {{"LO8", 1}, {"LO16", 2}, {"LO24", 3}, {"LO32", 4}, {"LOX", 1}},
    {"FLG", "FLX"},
    BuildLimiterPlan,
};

// One device for each PIC core: the 12-bit, the 14-bit, the enhanced 14-bit and PIC18.
const char* const devices[] = {"PIC12F509", "PIC16F887", "PIC16F1825", "PIC18F4520"};

// The parameters are the device index, the Optimize setting and whether the limiter kind is tested
// instead of the dispatchers.
class BVLimitPlan : public ::testing::TestWithParam<std::tuple<int, bool, bool>> {};

} // namespace

TEST_P(BVLimitPlan, OutputsFollowTheSimulation)
{
    const std::string device = devices[std::get<0>(GetParam())];
    const TPlanKind& kind = std::get<2>(GetParam()) ? limiters : dispatchers;
    TSourceProject project(device);
    ASSERT_TRUE(project.Loaded()) << device;
    EnvSettings.Optimize = std::get<1>(GetParam());
    CurrentPage = 0;
    // The rows are drawn before the elements exist. RandomWalkRows is given 36 rows and 1509, the
    // same arguments in every instance, and 36 rows are enough for the longer run below.
    TStepPlan plan(kind.Inputs, RandomWalkRows(kind.ValuesOfInterest, 36, 1509));
    kind.Build();
    ASSERT_TRUE(plan.Build(project, device));

    // Every bit register is read as a single byte, and its bits are split apart afterwards.
    std::vector<TStepVariable> read = kind.ByteOutputs;
    for (const std::string& reg : kind.BitRegisters)
        read.push_back({reg, 1});
    // Each length is run both on the PIC and in the elements' simulation: 13 steps checks the
    // middle of the walk and 36 checks its end.
    for (size_t steps : {size_t{13}, size_t{36}}) {
        const auto pic = plan.RunOnPic(steps, read);
        plan.RunInSimulation(steps);
        const std::string where = device + " optimize " + std::to_string(EnvSettings.Optimize) + " steps " +
                                  std::to_string(steps) + " ";
        for (const TStepVariable& output : kind.ByteOutputs) {
            const uint32_t* simulated = FindSignal(output.Name);
            ASSERT_NE(simulated, nullptr) << output.Name;
            EXPECT_EQ(pic.at(output.Name), *simulated) << where << output.Name;
        }
        for (const std::string& reg : kind.BitRegisters)
            for (int k = 0; k < 8; ++k) {
                // Bits whose level is negative are skipped, such as OUTA.6 and OUTB.2.
                const int level = TStepPlan::OutputLevel(reg + "." + std::to_string(k));
                if (level >= 0) {
                    EXPECT_EQ(int((pic.at(reg) >> k) & 1), level) << where << reg << "." << k;
                }
            }
    }
}

// Four devices, Optimize off and on, and both plan kinds make 16 instances.
INSTANTIATE_TEST_SUITE_P(Devices, BVLimitPlan,
                         ::testing::Combine(::testing::Range(0, 4), ::testing::Bool(), ::testing::Bool()));

namespace {

// One stretch of passes with steady inputs and the outputs the limiters must
// settle on: 8 bits within 10..200, 16 bits within 300..UP16 with an inverted
// top flag.
struct TLimiterStretch {
    // Up16 is the 16-bit limiter's upper limit, fed as an input. Out and the flags are the values
    // expected once the stretch has settled.
    uint32_t In8, In16, Up16;
    uint32_t Out8, Out16;
    int Top8, Bottom8, Top16, Bottom16;
};

// For example, {250, 1000, 900} clamps 250 to 200 and 1000 to 900, with both top flags set. Inputs
// that equal a limit, such as 200, 300, 10 and 1000, pass through with no flag.
const TLimiterStretch limiterStretches[] = {
    {250, 1000, 900, 200, 900, 1, 0, 1, 0},   {5, 5, 900, 10, 300, 0, 1, 0, 1},
    {100, 512, 900, 100, 512, 0, 0, 0, 0},    {201, 65535, 1000, 200, 1000, 1, 0, 1, 0},
    {9, 299, 1000, 10, 300, 0, 1, 0, 1},      {200, 300, 1000, 200, 300, 0, 0, 0, 0},
    {10, 1000, 1000, 10, 1000, 0, 0, 0, 0},
};
// Three passes with the same inputs make one stretch, so the seven stretches give 21 rows.
constexpr size_t passesPerStretch = 3;

class LimiterWrites : public ::testing::TestWithParam<int> {};

} // namespace

// The clamped values and flags are absolute, and while the input stands still
// the PIC never writes OUT or a flag with anything but its settled value: an
// interrupt or another block reading them between two writes sees no glitch.
TEST_P(LimiterWrites, OutputAndFlagsChangeOnlyWhenTheInputDoes)
{
    const std::string device = devices[GetParam()];
    TSourceProject project(device);
    ASSERT_TRUE(project.Loaded()) << device;
    CurrentPage = 0;
    std::vector<std::vector<uint32_t>> rows;
    for (const TLimiterStretch& stretch : limiterStretches)
        rows.insert(rows.end(), passesPerStretch, {stretch.In8, stretch.In16, stretch.Up16});
    TStepPlan plan({{"L8", 1}, {"L16", 2}, {"UP16", 2}}, rows);
    nextY = 100;
    AddLimiter(0, "L8", "LO8", "200", "10", "FLG", 0);
    AddLimiter(1, "L16", "LO16", "UP16", "300", "FLG", 2, true);
    ASSERT_TRUE(plan.Build(project, device));

    const std::vector<TStepVariable> outputs = {{"LO8", 1}, {"LO16", 2}, {"FLG", 1}};
    for (size_t s = 0; s < std::size(limiterStretches); ++s) {
        const TLimiterStretch& expected = limiterStretches[s];
        // Running (s + 1) * 3 steps ends at the last pass of stretch s; stretch 2 ends after 9
        // steps.
        const auto pic = plan.RunOnPic((s + 1) * passesPerStretch, outputs);
        const uint32_t flags = pic.at("FLG");
        const std::string where = device + " stretch " + std::to_string(s);
        EXPECT_EQ(pic.at("LO8"), expected.Out8) << where;
        EXPECT_EQ(pic.at("LO16"), expected.Out16) << where;
        EXPECT_EQ(int(flags & 1), expected.Top8) << where;
        EXPECT_EQ(int(flags >> 1 & 1), expected.Bottom8) << where;
        EXPECT_EQ(int(flags >> 2 & 1), 1 - expected.Top16) << where; // inverted pin
        EXPECT_EQ(int(flags >> 3 & 1), expected.Bottom16) << where;
    }

    // Each byte and each flag bit may change once per stretch at most.
    const std::vector<TRamWrite> writes = plan.WritesOnPic(rows.size(), outputs);
    ASSERT_FALSE(writes.empty()) << device;
    std::map<uint32_t, size_t> byteChanges;
    size_t flagChanges[4] = {};
    std::set<uint32_t> cleared; // the start-up RAM clearing writes each byte first
    for (const TRamWrite& write : writes) {
        if (cleared.insert(write.Address).second)
            continue;
        // Every write to LO8 after the clearing stays within 10..200, so no reader ever sees an
        // unclamped value in between.
        if (write.Address == plan.Address("LO8")) {
            EXPECT_GE(write.Value, 10) << device;
            EXPECT_LE(write.Value, 200) << device;
        }
        // FLG is counted per bit, because four flags share the byte. For other bytes, a write of
        // an unchanged value is not a change, and each byte of LO16 is counted on its own.
        if (write.Address == plan.Address("FLG")) {
            for (int bit = 0; bit < 4; ++bit)
                flagChanges[bit] += ((write.Value ^ write.Was) >> bit) & 1;
        } else if (write.Value != write.Was) {
            ++byteChanges[write.Address];
        }
    }
    // There are seven stretches, so each byte and each flag bit may change at most seven times.
    for (const auto& [address, changes] : byteChanges)
        EXPECT_LE(changes, std::size(limiterStretches)) << device << " byte at " << address;
    for (int bit = 0; bit < 4; ++bit)
        EXPECT_LE(flagChanges[bit], std::size(limiterStretches)) << device << " FLG." << bit;
}

// Only the device varies here; EnvSettings.Optimize is not set by this test.
INSTANTIATE_TEST_SUITE_P(Devices, LimiterWrites, ::testing::Range(0, 4));

namespace {

// The parameters are the index into the two banked devices and the Optimize setting.
class DispatcherAcrossBanks : public ::testing::TestWithParam<std::tuple<int, bool>> {};

} // namespace

// Bytes in bank 1 spread onto port pins in bank 0: the set path after the
// jump must select the port's bank again, not write the direction register
// of the bank the byte test left (TRISD for PORTD).
TEST_P(DispatcherAcrossBanks, BitsFromAByteBeyondBankZeroReachThePort)
{
    const char* const bankedDevices[] = {"PIC16F887", "PIC16F1825"};
    const std::string device = bankedDevices[std::get<0>(GetParam())];
    const bool enhanced = device == "PIC16F1825";
    TSourceProject project(device);
    ASSERT_TRUE(project.Loaded()) << device;
    EnvSettings.Optimize = std::get<1>(GetParam());
    CurrentPage = 0;
    const auto rows = RandomWalkRows({{0, 0xFF, 0xA5, 0x5A, 0x80, 0x01}}, 12, 7);
    TStepPlan plan({{"BYTE1", 1}}, rows);
    for (int i = 0; i < 100; ++i) // fills bank 0, so the dispatcher's byte lies beyond it
        AddElement("FILL" + std::to_string(i));
    // Each pass FAR takes BYTE1, so the dispatched byte follows the input while it lies in a
    // banked byte.
    AddElement("FAR").MainCode = [] {
        GenMovfW("BYTE1", 0);
        GenMovwf("FAR", 0);
    };
    nextY = 100;
    const std::string port = enhanced ? "RC" : "RD";
    // Only RC.0 to RC.5 are wired on the PIC16F1825, so 6 bits are compared there and 8 on PORTD.
    const int bits = enhanced ? 6 : 8;
    AddDispatcher(bvByteToBit, 8, "FAR", Bits(port, 0, bits));
    ASSERT_TRUE(plan.Build(project, device));
    // 0xA0 is the first general-purpose byte of bank 1 on both devices.
    ASSERT_GE(plan.Address("FAR"), 0xA0u) << "the byte is still in bank 0";

    const std::string portRegister = enhanced ? "PORTC" : "PORTD";
    for (size_t steps : {size_t{3}, size_t{7}, size_t{11}}) {
        const auto pic = plan.RunOnPic(steps, {{portRegister, 1}});
        // After n steps the port holds row n-1's byte, masked to the wired bits: with 6 bits the
        // mask is 0x3F.
        const uint32_t byte = rows[steps - 1][0];
        EXPECT_EQ(pic.at(portRegister) & ((1u << bits) - 1), byte & ((1u << bits) - 1))
            << device << " optimize " << EnvSettings.Optimize << " steps " << steps;
    }
}

// Two devices with Optimize off and on make four instances.
INSTANTIATE_TEST_SUITE_P(Devices, DispatcherAcrossBanks, ::testing::Combine(::testing::Range(0, 2), ::testing::Bool()));
