#include "model/Timing.h"

#include "model/ProjectHeaders.h"

#include <gtest/gtest.h>

namespace {

class Timing : public ::testing::Test {
protected:
    void TearDown() override { ProjectSettings = TProjectSettings{}; }
    static void Fosc(uint32_t hz) { ProjectSettings.OscFrequency = hz; }
};

// Wide: the device has the 16-bit generator (BRG16, FOSC / 4 per step).
TEST_F(Timing, BaudRateSettingsNearestTheWantedRate)
{
    const struct {
        uint32_t Fosc;
        int Index;
        bool Wide;
        bool Brg16;
        bool Brgh;
        int Spbrg;
        int64_t Actual;
        double Error;
    } rows[] = {
        {4000000, 2, false, false, true, 25, 9615, 0.15625},        // 9600
        {4000000, 2, true, false, true, 25, 9615, 0.15625},         // as near as BRG16 gets: the 8-bit one
        {4000000, 6, false, false, true, 1, 125000, 8.50694},       // 115200 on the older USART: the best there is
        {4000000, 6, true, true, true, 8, 111111, -3.54948},        // nearer, still too far
        {4000000, 5, false, false, true, 3, 62500, 8.50694},        // 57600
        {4000000, 5, true, true, true, 16, 58824, 2.125},           // within 2.5 % only with BRG16
        {64000000, 0, false, false, false, 255, 3906, 62.75},       // 2400: SPBRG clamped at the top
        {64000000, 0, true, true, true, 6666, 2400, 0.0},           // 64000000 / 26668 = 2399.88
        {20000000, 6, true, true, true, 42, 116279, 0.93663},       // 115200
        {20000000, 4, false, false, true, 32, 37879, -1.35681},     // 38400
        {32768, 2, true, true, true, 0, 8192, -14.66667},           // 9600 at a watch crystal: nothing lower
        {32768, 0, false, false, true, 0, 2048, -14.66667},         // 2400: SPBRG cannot go lower
        {20000000, 99, false, false, false, 255, 1221, 1.75},       // any other index: 1200 baud, low speed at its limit
        {4915200, 2, true, false, true, 31, 9600, 0.0},             // all exact: high speed, 8 bits
        {979200, 0, false, false, true, 24, 2448, 2.0},             // 979200 / 2400 / 16 - 1 = 24.5 rounds to even
    };
    for (const auto& row : rows) {
        Fosc(row.Fosc);
        const TBaudSetting s = CalcBaudRate(row.Index, row.Wide);
        EXPECT_EQ(s.Brg16, row.Brg16) << row.Fosc << " " << row.Index;
        EXPECT_EQ(s.Brgh, row.Brgh) << row.Fosc << " " << row.Index;
        EXPECT_EQ(s.Spbrg, row.Spbrg) << row.Fosc << " " << row.Index;
        EXPECT_EQ(s.ActualBaud, row.Actual) << row.Fosc << " " << row.Index;
        EXPECT_NEAR(s.ErrorPercent, row.Error, 1e-4) << row.Fosc << " " << row.Index;
    }
}

TEST_F(Timing, RtuGapIsThreeAndAHalfCharactersButAtLeastTwoMilliseconds)
{
    Fosc(4000000); // 1000 cycles per ms: 4 ticks of 250 cycles
    EXPECT_EQ(RtuGapLoops(6), 8);    // 115200: 0.3 ms, raised to 2 ms
    EXPECT_EQ(RtuGapLoops(5), 8);    // 57600: 0.61 ms
    EXPECT_EQ(RtuGapLoops(2), 16);   // 9600: 3.65 ms -> 4 ms
    EXPECT_EQ(RtuGapLoops(0), 60);   // 2400: 14.58 ms -> 15 ms
    EXPECT_EQ(RtuGapLoops(-1), 468); // 300: 116.67 ms -> 117 ms
}

TEST_F(Timing, MillisecondsToLoopsRoundHalvesAwayFromZero)
{
    Fosc(4000000);
    EXPECT_EQ(MsToLoops(1, 400), 3);   // 2.5
    EXPECT_EQ(MsToLoops(1, 80), 13);   // 12.5
    EXPECT_EQ(MsToLoops(1, 2000), 1);  // 0.5
    EXPECT_EQ(MsToLoops(3, 1000), 3);
    EXPECT_EQ(MsToLoops(1, 0), 0);
    Fosc(0);
    EXPECT_EQ(MsToLoops(100, 250), 0);
}

TEST_F(Timing, LoopsToMillisecondsKeepsProductsBeyond32Bits)
{
    Fosc(4000000);
    EXPECT_EQ(LoopsToMs(10000000, 1000), 10000000); // 10^10 cycles
    EXPECT_EQ(LoopsToMs(5, 250), 1);                // 1.25 ms
    EXPECT_EQ(LoopsToMs(2, 250), 1);                // 0.5 ms
    Fosc(0);
    EXPECT_EQ(LoopsToMs(5, 250), 0);
}

TEST_F(Timing, InstructionClockIsAQuarterOfTheOscillator)
{
    Fosc(4000000);
    EXPECT_EQ(InstructionClockText(), "1000000");
    Fosc(10000002);
    EXPECT_EQ(InstructionClockText(), "2500001"); // 2500000.5
}

} // namespace
