// Text of the compound sequences, and the fixture's pin inputs.

#include <gtest/gtest.h>

#include "EmitterProgram.h"
#include "EmitterText.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "support/RecordingSink.h"

#include <algorithm>

namespace {

using TLines = std::vector<std::string>;

// Checks whether one whole line appears anywhere in the emitted text.
bool Contains(const TLines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class CompoundText : public ::testing::Test {
protected:
    TEmitterDevice device_{"PIC16F887", true};
    TRecordingSink sink_;
    void SetUp() override
    {
        ASSERT_TRUE(device_.Loaded());
        PlaceCommonVariables(device_, MidRangeProfile);
        // Names are unique in the RAM map: these take the profile's places in bank 0.
        for (uint32_t a = MidRangeProfile.Misc; a < MidRangeProfile.Misc + 8; ++a)
            RamMap[a].Names.clear();
        // These variables lie in bank 0; X and Y are four bytes each and SUM is five.
        device_.PlaceVariable("FLAG", 0x20);
        device_.PlaceVariable("DST", 0x21);
        device_.PlaceVariable("X", 0x30, 4);
        device_.PlaceVariable("Y", 0x40, 4);
        device_.PlaceVariable("SUM", 0x50, 5);
        GenClearLabels();
        ProjectSettings.OscFrequency = 4000000;
        Restart();
    }
    // A new pass in bank 0 and page 0.
    static void Restart()
    {
        StartEmitterPass();
        GenUpdatePage(0);
        // Value 1 is the mask of bank 0, so bank-0 variables need no selection until something
        // makes the bank unknown.
        GenSetBank(1);
    }
    // Every fixture test also fails if the emitter reported any message.
    void TearDown() override { EXPECT_TRUE(sink_.Messages.empty()); }
};

TEST_F(CompoundText, EdgeCheckJumpsToTheGivenSuffix)
{
    // Jumps to the prefix plus "_" plus the suffix when FLAG,5 is already set or FLAG,4 is clear;
    // otherwise it sets FLAG,5.
    GenEdgeCheck("E1", "FLAG,4", "FLAG,5", 0, "CHKTIME");
    EXPECT_EQ(TextLines(), (TLines{"; check positive edge", "\tBTFSC FLAG,5", "\tGOTO E1_CHKTIME", "\tBTFSS FLAG,4",
                                   "\tGOTO E1_CHKTIME", "\tBSF FLAG,5"}));
}

TEST_F(CompoundText, InvertedEdgeTestsTheOtherLevel)
{
    // The inverted check tests FLAG,4 with BTFSC instead of BTFSS; an empty suffix makes the jump
    // target E1_SETFD, which the exit writes as a label, and the exit clears FLAG,5 only when
    // FLAG,4 is set.
    GenEdgeCheck("E1", "FLAG,4", "FLAG,5", 1, "");
    GenEdgeExit("E1", "FLAG,4", "FLAG,5", 1);
    EXPECT_EQ(TextLines(), (TLines{"; check negative edge", "\tBTFSC FLAG,5", "\tGOTO E1_SETFD", "\tBTFSC FLAG,4",
                                   "\tGOTO E1_SETFD", "\tBSF FLAG,5", "E1_SETFD:", "; check positive",
                                   "\tBCF STATUS,RP0\t; Bank 0", "\tBCF STATUS,RP1\t; Bank 0", "\tBTFSS FLAG,4", "\tGOTO E1_EXIT", "\tBCF FLAG,5", "E1_EXIT:"}));
    EXPECT_EQ(CurBank, -1);
}

TEST_F(CompoundText, CopyOfBit11TestsTheSecondByte)
{
    // Bit 11 lies in byte 11 / 8 = 1 at bit 11 % 8 = 3, hence X_1,3; the two labels carry the bit
    // number 11.
    GenCopyBit("X", 11, "DST,1", 0);
    EXPECT_EQ(TextLines(), (TLines{";" + std::string(78, '-'), "\tBTFSS X_1,3", "\tGOTO X_CR_11", "\tBSF DST,1",
                                   "\tGOTO X_CN_11", "X_CR_11:", "\tBCF DST,1", "X_CN_11:"}));
}

TEST_F(CompoundText, AddWritesTheCarryByteOnlyBelowFourBytes)
{
    // At width 3 no carry byte SUM_4 is written; at width 0 the carry goes into SUM_1, which is
    // cleared and then incremented when STATUS,CARRY is set.
    GenAdd("X", "Y", "SUM", 3);
    EXPECT_FALSE(Contains(TextLines(), "\tCLRF SUM_4\t; 0 -> f"));
    Restart();
    GenAdd("X", "Y", "SUM", 0);
    EXPECT_EQ(TextLines(), (TLines{"\tMOVF X,W", "\tADDWF Y,W\t; W + f -> W", "\tMOVWF SUM", "\tCLRF SUM_1\t; 0 -> f",
                                   "\tBTFSC STATUS,CARRY", "\tINCF SUM_1,F\t; f + 1 -> f"}));
}

TEST_F(CompoundText, AddOfTwoConstantsIsNotFolded)
{
    // 511 has low byte 255 and high byte 1; 255 has high byte 0. The low bytes are added with
    // MOVLW and ADDLW. SUM_1 gets 0, then W becomes 1, or 2 on a carry; ANDLW 255 sets Z from W,
    // and W is added only when it is not zero. The carry of that add goes to SUM_2.
    GenAdd("511", "255", "SUM", 1);
    EXPECT_EQ(TextLines(), (TLines{"\tMOVLW 255", "\tADDLW 255\t; k + W -> W", "\tMOVWF SUM", "\tMOVLW 0",
                                   "\tMOVWF SUM_1", "\tMOVLW 1", "\tBTFSC STATUS,CARRY", "\tMOVLW 2", "\tANDLW 255",
                                   "\tBTFSS STATUS,ZERO", "\tADDWF SUM_1,F\t; W + f -> f", "\tCLRF SUM_2\t; 0 -> f",
                                   "\tBTFSC STATUS,CARRY", "\tINCF SUM_2,F\t; f + 1 -> f"}));
}

TEST_F(CompoundText, SubtractOfAConstantUsesSublw)
{
    // 1000 = 3 * 256 + 232, so SUBLW 232 works on the low byte, and the high byte is subtracted
    // into SUM_1.
    GenSub("1000", "X", "SUM", 1);
    const TLines lines = TextLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "\tMOVF X,W");
    EXPECT_EQ(lines[1], "\tSUBLW 232\t; k - W -> W");
    EXPECT_TRUE(Contains(lines, "\tSUBWF SUM_1,F\t; f - W -> f"));
}

TEST_F(CompoundText, MultiplyOf32BitsCopiesFourResultBytes)
{
    // At width 3 the result is copied from SYS_TMP9 through SYS_TMP12 into SUM through SUM_3, and
    // SYS_TMP13 is not read.
    GenMul("X", "Y", "SUM", 3);
    const TLines lines = TextLines();
    EXPECT_TRUE(Contains(lines, "\tMOVWF SYS_TMP8"));
    EXPECT_TRUE(Contains(lines, "\tCALL SYSMUL32"));
    EXPECT_TRUE(Contains(lines, "\tMOVF SYS_TMP9,W"));
    EXPECT_TRUE(Contains(lines, "\tMOVF SYS_TMP12,W"));
    EXPECT_FALSE(Contains(lines, "\tMOVF SYS_TMP13,W"));
    EXPECT_TRUE(Contains(lines, "\tMOVWF SUM_3"));
}

TEST_F(CompoundText, DivideOf8BitsCopiesOneResultByte)
{
    // X goes to SYS_TMP1 and 7 to SYS_TMP2, and the quotient is read from SYS_TMP3; after the call
    // the bank is not known, so bank 0 is selected in full before the store to SUM.
    GenDiv("X", "7", "SUM", 0);
    EXPECT_EQ(TextLines(), (TLines{"\tMOVF X,W", "\tMOVWF SYS_TMP1", "\tMOVLW 7", "\tMOVWF SYS_TMP2", "\tCALL SYSDIV8",
                                   "\tMOVF SYS_TMP3,W", "\tBCF STATUS,RP0\t; Bank 0", "\tBCF STATUS,RP1\t; Bank 0",
                                   "\tMOVWF SUM"}));
}

TEST_F(CompoundText, IndirectSetupOnFourBanksSelectsTheIndirectBank)
{
    // On a four-bank device BANKISEL sets the indirect bank for BUF; ERRORLEVEL -312 and +312 turn
    // gpasm's message 312 off and on again around it.
    GenSetupIndirect("BUF");
    GenIndirectAccess();
    EXPECT_EQ(TextLines(), (TLines{"; setup indirect address", "\tMOVLW LOW BUF", "\tMOVWF FSR", "\tERRORLEVEL -312",
                                   "\tBANKISEL BUF", "\tERRORLEVEL +312", "\tMOVWF INDF", "\tINCF FSR,F\t; f + 1 -> f"}));
}

TEST_F(CompoundText, DelaysFollowTheOscillator)
{
    struct TRow {
        uint32_t Fosc;
        uint8_t Us;
        TLines Expected;
    };
    // Each microsecond takes Fosc / 4 / 1000000 cycles. At 4 MHz that is one cycle, so 0 µs writes
    // nothing. At 2 MHz, 3 µs is 1.5 cycles, 5 µs is 2.5 and 7 µs is 3.5; the halves go to the
    // even count, giving 2, 2 and 4.
    for (const TRow& row : {TRow{4000000, 0, {}}, TRow{4000000, 1, {"\tNOP"}}, TRow{4000000, 2, {"\tGOTO $+1"}},
                            TRow{4000000, 5, {"\tCALL SYS_DELAY_4"}},
                            TRow{4000000, 10, {"\tMOVLW 3", "\tCALL SYS_DELAY"}},
                            TRow{2000000, 3, {"\tGOTO $+1"}}, // 1.5 cycles: halves go to the even 2
                            TRow{2000000, 5, {"\tGOTO $+1"}},          // 2.5 cycles: the even 2
                            TRow{2000000, 7, {"\tCALL SYS_DELAY_4"}},  // 3.5 cycles: the even 4
                            TRow{20000000, 200, {"\tMOVLW 77", "\tCALL SYS_DELAY"}}}) {
        ProjectSettings.OscFrequency = row.Fosc;
        // The routine labels are recorded before each pass, because the delays call them by name.
        GenLabel("SYS_DELAY");
        GenLabel("SYS_DELAY_4");
        Restart();
        GenDelay(row.Us);
        EXPECT_EQ(TextLines(), row.Expected) << row.Fosc << " Hz " << int(row.Us) << " us";
    }
}

// The loop routine takes 3 x W + 5 cycles, its bare return 4: never fewer
// cycles than asked, and the fewest loops that make them.
TEST_F(CompoundText, DelaysOfAtLeastACycleCountNeverFallShort)
{
    struct TRow {
        int64_t Cycles;
        TLines Expected;
    };
    // Traced with 3 x W + 5: W = 1 gives 8 cycles for 6, W = 2 gives 11 for 9 (W = 1 would give
    // only 8), W = 24 gives 77 for 75 (W = 23 would give 74), and W = 255 gives exactly 770. Below
    // 6 cycles the bare return's 4 cycles are used, with one NOP added for 5.
    for (const TRow& row : {TRow{0, {}}, TRow{1, {"\tNOP"}}, TRow{2, {"\tGOTO $+1"}}, TRow{3, {"\tCALL SYS_DELAY_4"}},
                            TRow{4, {"\tCALL SYS_DELAY_4"}}, TRow{5, {"\tCALL SYS_DELAY_4", "\tNOP"}},
                            TRow{6, {"\tMOVLW 1", "\tCALL SYS_DELAY"}}, TRow{9, {"\tMOVLW 2", "\tCALL SYS_DELAY"}},
                            TRow{75, {"\tMOVLW 24", "\tCALL SYS_DELAY"}},
                            TRow{770, {"\tMOVLW 255", "\tCALL SYS_DELAY"}}}) {
        GenLabel("SYS_DELAY");
        GenLabel("SYS_DELAY_4");
        Restart();
        GenDelayAtLeast(row.Cycles);
        EXPECT_EQ(TextLines(), row.Expected) << row.Cycles << " cycles";
    }
}

// "GOTO $+1" jumps with the page bits: on a page's last word, or with the
// page not known, two NOPs wait the two cycles instead.
TEST_F(CompoundText, TwoCycleDelayJumpsOnlyWithinTheSelectedPage)
{
    struct TRow {
        int32_t Counter;
        bool PageKnown;
        TLines Expected;
    };
    // At 2047, the last word of page 0, $+1 is 2048 on page 1, which the selected page bits would
    // not reach; with the page unknown the jump could not be trusted either.
    for (const TRow& row : {TRow{100, true, {"\tGOTO $+1"}}, TRow{2046, true, {"\tGOTO $+1"}},
                            TRow{2047, true, {"\tNOP", "\tNOP"}}, TRow{100, false, {"\tNOP", "\tNOP"}}}) {
        Restart();
        ProgramCounter = row.Counter;
        if (!row.PageKnown)
            GenForgetPage();
        GenDelayAtLeast(2);
        EXPECT_EQ(TextLines(), row.Expected) << row.Counter;
    }
}

TEST_F(CompoundText, LongDelayLeavesTheBankOfItsCounter)
{
    GenDelay(10);
    // SYS_TMP0 now takes its address from the test: the name is cleared at the profile's place,
    // because names are unique in the map, and put at 0xA0 in bank 1 (mask 2), which leaves RP0 at
    // 1 and RP1 at 0 after the delay.
    EXPECT_EQ(CurBank, -1); // SYS_TMP0 lies in RAM common to all banks
    device_.PlaceVariable("SYS_TMP0", 0xA0);
    RamMap[0xA0].BankMask = 2;
    RamMap[MidRangeProfile.Scratch + 1].Names.clear();
    Restart();
    GenDelay(10);
    EXPECT_EQ(CurBank, 2);
    EXPECT_EQ(CurRP0, 1);
    EXPECT_EQ(CurRP1, 0);
}

TEST_F(CompoundText, ShortDelayKeepsTheBank)
{
    GenSetBank(4);
    // At 4 MHz, 4 µs is a call to SYS_DELAY_4 with no counter variable, so the tracked bank is
    // kept.
    GenDelay(4);
    EXPECT_EQ(CurBank, 4);
}

TEST(PicSimFixture, PinLevelsReachThePortAndRam)
{
    TEmitterDevice device("PIC16F887", true);
    ASSERT_TRUE(device.Loaded());
    device.PlaceVariable("SEEN", 0x20);
    const std::string source = BuildProgram(device, MidRangeProfile, [] {}, [] {
        GenClrf("ANSELH", 0); // PORTB pins digital
        GenMovfW("PORTB", 0);
        GenMovwf("SEEN", 0);
    });
    TPicSim sim;
    ASSERT_TRUE(sim.Assemble(source).Ok);
    for (const bool high : {false, true}) {
        TSimRequest request;
        request.Processor = GpsimProcessor("PIC16F887");
        // The two pins are set to opposite levels; mask 0x09 keeps bits 0 and 3, so the expected
        // value is 0x01 when portb0 is high and 0x08 when it is low.
        request.Pins = {{"portb0", high}, {"portb3", !high}};
        // The run stops at TEST_END, after SEEN has been written, and RAM 0x20 and the port are
        // read there.
        request.StopAddress = static_cast<uint32_t>(GenFindLabel("TEST_END"));
        request.ReadRam = {0x20};
        request.ReadPorts = {"portb"};
        const TSimResult result = sim.Run(request);
        ASSERT_TRUE(result.ReachedStop) << result.Log;
        const uint8_t expected = high ? 0x01 : 0x08;
        EXPECT_EQ(result.Ram.at(0x20) & 0x09, expected);
        EXPECT_EQ(result.Ports.at("portb") & 0x09, expected);
        EXPECT_GT(result.Cycles, 0u);
    }
}

} // namespace
