// A byte handed back in W from a routine, run in gpsim on every core: the
// baseline RETURN is RETLW 0, so a plain call loses the byte there, and
// GenCallForW / GenReturnW bring it to the caller on all cores alike. The
// copy lies in another bank than the caller's result where the device has
// banks, so the bank tracking after the call is exercised as well.

#include "EmitterProgram.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

namespace {

constexpr uint8_t Handed = 0xA5;

struct TReturnRow {
    TCoreProfile Profile; // only the device and its header lines are used
    uint32_t Copy;        // the routine's copy of W
    uint32_t Kept;        // what the caller stores after GenCallForW
    uint32_t Plain;       // what the caller stores after a plain call
};

TCoreProfile HeaderOnly(const char* device, const char* header)
{
    return {device, header, 0, 0, {0, 0}, {0, 0}, 0, 0, 0};
}

const TReturnRow rows[] = {
    {HeaderOnly("PIC10F200", "\tPROCESSOR 10F200\r\n\tINCLUDE \"p10f200.inc\"\r\n"
                             "\t__CONFIG _MCLRE_OFF & _CP_OFF & _WDT_OFF\r\n"),
     0x10, 0x11, 0x12},
    {HeaderOnly("PIC12F508", "\tPROCESSOR 12F508\r\n\tINCLUDE \"p12f508.inc\"\r\n"
                             "\t__CONFIG _MCLRE_OFF & _CP_OFF & _WDT_OFF & _IntRC_OSC\r\n"),
     0x10, 0x11, 0x12},
    {BaselineProfile, 0x30, 0x10, 0x11},
    {HeaderOnly("PIC16F505", "\tPROCESSOR 16F505\r\n\tINCLUDE \"p16f505.inc\"\r\n"
                             "\t__CONFIG _MCLRE_OFF & _CP_OFF & _WDT_OFF & _IntRC_OSC_RB4EN\r\n"),
     0x50, 0x10, 0x11},
    {MidRangeProfile, 0xA0, 0x20, 0x21},
    {EnhancedProfile, 0xA0, 0x20, 0x21},
    {Pic18Profile, 0x100, 0x20, 0x21},
};

class ByteReturnedInW : public ::testing::TestWithParam<TReturnRow> {};

TEST_P(ByteReturnedInW, ReachesTheCallerThroughCallForWOnEveryCore)
{
    const TReturnRow& row = GetParam();
    for (const bool optimize : {true, false}) {
        TEmitterDevice device(row.Profile.Device, optimize);
        ASSERT_TRUE(device.Loaded()) << row.Profile.Device;
        TRecordingSink sink;
        device.PlaceVariable("COPY", row.Copy);
        device.PlaceVariable("KEPT", row.Kept);
        device.PlaceVariable("PLAIN", row.Plain);
        const auto routine = [] {
            CurBank = -1;
            GenLabel("GIVE");
            GenMovlw(Handed, 0);
            GenReturnW("COPY");
        };
        const auto body = [] {
            GenCall("GIVE");
            GenMovwf("PLAIN", 0);
            GenCallForW("GIVE", "COPY");
            GenMovwf("KEPT", 0);
        };
        const std::string source = BuildProgram(device, row.Profile, routine, body);
        ASSERT_TRUE(sink.Messages.empty()) << sink.Messages.front().Text;
        TPicSim sim;
        const TAssembly assembly = sim.Assemble(source);
        ASSERT_TRUE(assembly.Ok) << assembly.Errors;

        TSimRequest request;
        request.Processor = GpsimProcessor(row.Profile.Device);
        request.Ram = {{row.Kept, 0x11}, {row.Plain, 0x22}};
        request.StopAddress = static_cast<uint32_t>(GenFindLabel("TEST_END"));
        request.ReadRam = {row.Kept, row.Plain};
        const TSimResult result = sim.Run(request);
        const std::string where = std::string(row.Profile.Device) + (optimize ? " optimize on" : " optimize off");
        ASSERT_TRUE(result.ReachedStop) << where << "\n" << result.Log;
        EXPECT_FALSE(result.InvalidAccess) << where;
        EXPECT_EQ(result.Ram.at(row.Kept), Handed) << where;
        EXPECT_EQ(result.Ram.at(row.Plain), Core12Bit ? 0 : Handed) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, ByteReturnedInW, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.Profile.Device); });

} // namespace
