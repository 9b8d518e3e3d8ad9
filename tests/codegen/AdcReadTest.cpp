// The A/D read routines: their text and, in gpsim, the value they read.

#include <gtest/gtest.h>

#include "SourceProject.h"
#include "codegen/AdcRead.h"
#include "codegen/GEN.h"
#include "codegen/SysRoutines.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "support/PicSim.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

using Lines = std::vector<std::string>;

// Semicolon and 78 dashes. The non-empty section from such a line to "READ_AN0:" shows that a
// separator line is written somewhere before the routine.
const std::string Separator = ";" + std::string(78, '-');

// The routine of channel n: from its label to its RETURN.
Lines Routine(int n) { return TSourceProject::Section("READ_AN" + std::to_string(n) + ":", "\tRETURN"); }

// The expected counts fit 20 us split into rounds of three instruction cycles of 4/Fosc each,
// rounded to the nearest whole round: 6.67 gives 7, 33.3 gives 33, and 0.05 at 32768 Hz gives 0.
TEST(AdcRead, AcquisitionLoopCountsTwentyMicrosecondsInThreeCycleRounds)
{
    struct TRow {
        uint32_t Fosc;
        uint32_t Loops;
    };
    for (const TRow row : {TRow{4000000, 7}, TRow{20000000, 33}, TRow{32768, 0}}) {
        ProjectSettings.OscFrequency = row.Fosc;
        // Streaming the frequency names the row that failed.
        EXPECT_EQ(AcquisitionLoopCount(), row.Loops) << row.Fosc;
    }
    // ProjectSettings is global, so the changed oscillator frequency would otherwise carry into
    // later tests.
    ProjectSettings = TProjectSettings{};
}

// At 4 MHz the converter runs at Fosc/8 (ADCS 01: TAD 2 us, the smallest
// divider at or above 1.6 us).
TEST(AdcRead, MidRangeRoutineSelectsWaitsConvertsAndStoresRightJustified)
{
    TSourceProject project("PIC16F887");
    // The second argument is the variable's byte length: 2 gives the two bytes ADC0 and ADC0_1
    // stored below.
    AddAdcUser(0, 2);
    project.Generate();
    EXPECT_EQ(TSourceProject::Section(Separator, "READ_AN0:").size() > 0, true);
    // The routine makes the pin analog (ANSEL in bank 3), loads ADCON0 with the clock select and
    // converter on, sets ADFM, and waits seven acquisition rounds. It then sets GO, polls until
    // the hardware clears it, and stores ADRESL in ADC0 and ADRESH in ADC0_1. The 7 is the 4 MHz
    // count of the first test.
    EXPECT_EQ(Routine(0), (Lines{
        "READ_AN0:", "",
        "\tBSF STATUS,RP0\t; Bank 3", "\tBSF STATUS,RP1\t; Bank 3", "\tBSF ANSEL,0", "",
        "\tMOVLW B'01000001'", "\tBCF STATUS,RP0\t; Bank 0", "\tBCF STATUS,RP1\t; Bank 0", "\tMOVWF ADCON0", "",
        "; Right Justified", "\tBSF STATUS,RP0\t; Bank 1", "\tBSF ADCON1,ADFM", "", "",
        "\tMOVLW 7", "\tBCF STATUS,RP0\t; Bank 0", "\tMOVWF SYS_TMP1", "",
        "SYS_ADC0_0:", "",
        "\tDECFSZ SYS_TMP1,F\t; f - 1 -> f", "\tGOTO SYS_ADC0_0", "",
        "; start convert", "\tBSF ADCON0,GO", "",
        "SYS_ADC1_0:", "",
        "\tBTFSC ADCON0,GO", "\tGOTO SYS_ADC1_0", "",
        "\tBSF STATUS,RP0\t; Bank 1", "\tMOVF ADRESL,W", "\tBCF STATUS,RP0\t; Bank 0", "\tMOVWF ADC0",
        "\tMOVF ADRESH,W", "\tMOVWF ADC0_1", "",
        "; Shut-off", "\tCLRF ADCON0\t; 0 -> f", ""}));
    const Lines lines = TSourceProject::Lines();
    // The comment line has two blanks and lies outside the routine's section, so it is searched in
    // the whole listing.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "; Read  -> AN0"), lines.end());
}

TEST(AdcRead, ByteResultTakesTheUpperBitsAndClearsTheJustificationAgain)
{
    TSourceProject project("PIC16F887");
    // Two channels of different widths in one project show that each routine is shaped by its own
    // variable.
    AddAdcUser(3, 2);
    AddAdcUser(5, 1);
    project.Generate();
    const Lines wide = Routine(3);
    const Lines narrow = Routine(5);
    EXPECT_NE(std::find(wide.begin(), wide.end(), "\tBSF ADCON1,ADFM"), wide.end());
    // A one-byte read clears ADFM so the result is left-justified, and only ADRESH is read. ADRESL
    // is never touched.
    EXPECT_NE(std::find(narrow.begin(), narrow.end(), "\tBCF ADCON1,ADFM"), narrow.end());
    EXPECT_NE(std::find(narrow.begin(), narrow.end(), "\tMOVF ADRESH,W"), narrow.end());
    EXPECT_EQ(std::find(narrow.begin(), narrow.end(), "\tMOVF ADRESL,W"), narrow.end());
    // Each routine has loops of its own.
    EXPECT_NE(std::find(wide.begin(), wide.end(), "SYS_ADC0_3:"), wide.end());
    // Loop labels carry the loop's role, then the channel: SYS_ADC0_ is the acquisition wait and
    // SYS_ADC1_ the GO poll, so two routines never share a label.
    EXPECT_NE(std::find(narrow.begin(), narrow.end(), "SYS_ADC1_5:"), narrow.end());
}

TEST(AdcRead, WiderVariablesAreZeroExtended)
{
    TSourceProject project("PIC16F887");
    AddAdcUser(1, 4);
    project.Generate();
    const Lines lines = Routine(1);
    // With four bytes asked for, the two bytes beyond the converter's result are cleared.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\tCLRF ADC1_2\t; 0 -> f"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\tCLRF ADC1_3\t; 0 -> f"), lines.end());
}

TEST(AdcRead, SlowClockWaitsWithANop)
{
    TSourceProject project("PIC16F887");
    // At 32768 Hz the loop count is 0, so a single NOP replaces the acquisition loop.
    ProjectSettings.OscFrequency = 32768;
    AddAdcUser(0, 1);
    project.Generate();
    const Lines lines = Routine(0);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\tNOP"), lines.end());
    // The label is searched in the whole source, so no loop is written anywhere.
    EXPECT_EQ(AsmFile.find("SYS_ADC0_0"), std::string::npos);
}

// At 4 MHz the 18F4520 converts at Fosc/4 (ADCS 100: TAD 1 us).
TEST(AdcRead, Pic18SetsItsConversionRegistersPerChannelAndSwitchesThePinsDigitalAfterwards)
{
    TSourceProject project("PIC18F4520");
    AddAdcUser(0, 2);
    project.Generate();
    const Lines lines = Routine(0);
    // On the PIC18, ADCON1 and ADCON2 are loaded inside each routine. The low three bits 100 of
    // ADCON2 are the ADCS of the comment above. The ",A" suffix addresses the access bank instead
    // of setting bank bits.
    const Lines expectedStart = {"READ_AN0:", "", "\tMOVLW B'00001110'", "\tMOVWF ADCON1,A", "\tMOVLW B'00010100'",
                                 "\tMOVWF ADCON2,A", "", "\tMOVLW B'00000001'", "\tMOVWF ADCON0,A"};
    ASSERT_GE(lines.size(), expectedStart.size());
    // Only the opening lines are compared. The cast gives the iterator offset a signed type.
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(expectedStart.size())), expectedStart);
    const Lines shutOff = TSourceProject::Section("; Shut-off", "");
    // After the converter is cleared, 15 is written back to ADCON1; this is the switch to digital
    // pins that the test name gives.
    EXPECT_EQ(shutOff, (Lines{"; Shut-off", "\tCLRF ADCON0,A\t; 0 -> f", "\tMOVLW 15", "\tMOVWF ADCON1,A"}));
}

TEST(AdcRead, ChannelTheDeviceLacksIsReportedAndStillWritten)
{
    TSourceProject project("PIC16F887");
    AddAdcUser(20, 1);
    project.Generate();
    // Message 75 is shown for the missing channel, yet the routine is still written.
    EXPECT_TRUE(project.Shown(75));
    EXPECT_FALSE(Routine(20).empty());
}

TEST(AdcRead, NothingOnADeviceWithoutConverter)
{
    TSourceProject project("PIC12F509");
    AddAdcUser(0, 1);
    project.Generate();
    // Clearing the output after Generate leaves only what WriteReadAn writes to be judged.
    AsmFile.clear();
    WriteReadAn(7);
    EXPECT_EQ(AsmFile, "");
}

// Runs the assembled program with an analogue voltage on RA0/AN0 (a gpsim
// stimulus) and gives the bytes at the addresses.
std::vector<uint32_t> ReadWithVoltage(const std::string& codFile, double volts, const std::vector<int64_t>& addresses)
{
    std::ostringstream script;
    // An analogue stimulus holds the voltage from cycle 0 and through cycle 100 on porta0. The run
    // breaks after 20000 cycles, and RESULTS marks where the register values begin.
    script << "p16f887.BreakOnInvalidRegisterRead = true\n"
           << "p16f887.BreakOnInvalidRegisterWrite = true\n"
           << "stimulus asynchronous_stimulus\n"
           << "initial_state " << volts << "\n"
           << "start_cycle 0\n"
           << "analog\n"
           << "{ 100, " << volts << " }\n"
           << "name vin\n"
           << "end\n"
           << "node nan0\n"
           << "attach nan0 vin porta0\n"
           << "break c 20000\n"
           << "run\n"
           << "echo RESULTS\n";
    for (const int64_t address : addresses)
        script << "reg(" << address << ")\n";
    const std::string log = RunGpsim(codFile, script.str());
    // A read or write of a register the device lacks stops gpsim with this text. The empty result
    // then fails the caller's size check.
    if (log.find("invalid file register") != std::string::npos)
        return {};
    return GpsimValues(log);
}

TEST(AdcRead, ReadsTheVoltageOnAn0InGpsim)
{
    TSourceProject project("PIC16F887");
    AddAdcUser(0, 2);
    project.Generate();
    TPicSim sim;
    const TAssembly assembly = sim.Assemble(AsmFile);
    ASSERT_TRUE(assembly.Ok) << assembly.Errors;
    const int64_t low = assembly.Symbols.at("ADC0");
    const int64_t high = assembly.Symbols.at("ADC0_1");
    for (const double volts : {1.0, 2.5, 4.2}) {
        const std::vector<uint32_t> bytes = ReadWithVoltage(assembly.CodFile, volts, {low, high});
        ASSERT_EQ(bytes.size(), 2u) << volts;
        // The result is right-justified, so the high byte weighs 256.
        const double value = bytes[0] + 256.0 * bytes[1];
        // VDD is 5 V and the full scale is 1023 at 10 bits. For example, 2.5 V expects 511.5, so a
        // read of 511 or 512 passes.
        const double expected = volts / 5.0 * 1023.0;
        EXPECT_LE(std::abs(value - expected), 1.0) << volts << " V read as " << value;
    }
}

} // namespace
