// The generated source's fixed text, line by line.

#include <gtest/gtest.h>

#include "SourceProject.h"
#include "codegen/GEN.h"
#include "codegen/UQText.h"
#include "model/DeviceConfig.h"
#include "model/DFehler.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "model/Requirements.h"
#include "support/ScopedEnv.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

using Lines = std::vector<std::string>;

// A semicolon followed by 78 dashes, the separator line the tests expect around sections such as
// the program start and the main loop.
const std::string Separator = ";" + std::string(78, '-');

// Matches whole lines only, so an expected line that carries a trailing comment must include that
// comment.
bool Contains(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The lines from first up to the first empty line after it.
Lines Block(const std::string& first) { return TSourceProject::Section(first, ""); }

TEST(SourceHeader, ShowsVersionTimeProjectAndItsTimeStamps)
{
    // UTC and the C locale make the time stamp text the same on every machine, and tzset applies
    // the changed TZ before the project is built.
    TScopedEnv env;
    env.Set("TZ", "UTC");
    env.Set("LC_ALL", "C");
    tzset();
    TSourceProject project("PIC16F887");
    ProjectSettings.VersionMajor = 2;
    ProjectSettings.VersionMinor = 5;
    ProjectSettings.VersionBuild = 17;
    // Stamps count days, with the time of day as the fraction: seconds since 1970 divided by 86400
    // are added to 25569.0, the stamp the next line gives for the start of 1970.
    ProjectSettings.Created = 25569.0 + 1704164645.0 / 86400.0; // 2024-01-02 03:04:05
    ProjectSettings.LastChange = 25569.0;                        // 1970-01-01 00:00:00
    OpenSourceFile();
    // The version and time texts are passed in as they should appear, so only the project file,
    // version and stamps come from the settings above.
    WriteSourceHeader("4.0.0.0", "today");
    EXPECT_EQ(TSourceProject::Lines(), (Lines{
        "; Source created with Tovira Version 4.0.0.0", "",
        "; Time            : today", "", "",
        "; Project File    : /projects/demo.pic", "",
        "; Project Version : 2.5.17", "",
        "; Created         : 01/02/24 03:04:05", "",
        "; Last change     : 01/01/70 00:00:00", ""}));
    // TZ is removed and tzset is called again, so tests that follow do not run with the UTC
    // setting.
    env.Unset("TZ");
    tzset();
}

TEST(SourceHeader, TimeStampsOutsideTheCalendarShowNothing)
{
    // A stamp before day zero, one far beyond any calendar date, and NaN each yield an empty text
    // instead of a date.
    EXPECT_EQ(SourceDateTimeText(-1.0), "");
    EXPECT_EQ(SourceDateTimeText(1e300), "");
    EXPECT_EQ(SourceDateTimeText(std::nan("")), "");
}

TEST(SourceProcessor, NameIsTheDeviceNameUpToABlankWithoutItsPrefix)
{
    // The PIC prefix is dropped, the second case shows that text after the first blank is cut off,
    // and a bare prefix leaves nothing.
    EXPECT_EQ(ProcessorNameOf("PIC16F887"), "16F887");
    EXPECT_EQ(ProcessorNameOf("PIC18F4520 (rev A)"), "18F4520");
    EXPECT_EQ(ProcessorNameOf("PIC"), "");
}

struct TProcessorRow {
    const char* Device;
    Lines Expected;
};

TEST(SourceProcessor, LinesNameTheProcessorAndItsLowerCaseHeader)
{
    const TProcessorRow rows[] = {
        {"PIC12F509", {"\tPROCESSOR 12F509", "\tINCLUDE \"p12f509.inc\"", "\tRADIX DEC"}},
        {"PIC18F4520", {"\tPROCESSOR 18F4520", "\tINCLUDE \"p18f4520.inc\"", "\tRADIX DEC"}},
    };
    for (const TProcessorRow& row : rows) {
        TSourceProject project(row.Device);
        ASSERT_TRUE(project.Loaded());
        project.Generate();
        // Section stops before its end line, so the RADIX line, used here as that end, is left out
        // of the expected lines on the next line.
        const Lines lines = TSourceProject::Section(row.Expected[0], "\tRADIX DEC");
        EXPECT_EQ(Lines(lines.begin(), lines.end()), Lines(row.Expected.begin(), row.Expected.end() - 1)) << row.Device;
        // Generation also sets SourceProcessorName to the same short name that ProcessorNameOf
        // gives.
        EXPECT_EQ(SourceProcessorName, ProcessorNameOf(row.Device));
    }
}

TEST(SourceProcessor, VersionBecomesTheIdLocations)
{
    {
        TSourceProject project("PIC16F887");
        // With VersionAsUserId set, major 1 and minor 10 pack into one word, major byte 01 then
        // minor 0A, giving H'010A'.
        ProjectInfo.VersionAsUserId = 1;
        ProjectSettings.VersionMajor = 1;
        ProjectSettings.VersionMinor = 10;
        project.Generate();
        EXPECT_TRUE(Contains(TSourceProject::Lines(), "\t__IDLOCS H'010A'"));
    }
    {
        // On the PIC18, major 3, minor 0 and build 255 each get their own location, written as
        // H'03', H'00' and H'FF'.
        TSourceProject project("PIC18F4520");
        ProjectInfo.VersionAsUserId = 1;
        ProjectSettings.VersionMajor = 3;
        ProjectSettings.VersionMinor = 0;
        ProjectSettings.VersionBuild = 255;
        project.Generate();
        const Lines lines = TSourceProject::Lines();
        EXPECT_TRUE(Contains(lines, "\t__IDLOCS _IDLOC0,H'03'"));
        EXPECT_TRUE(Contains(lines, "\t__IDLOCS _IDLOC1,H'00'"));
        EXPECT_TRUE(Contains(lines, "\t__IDLOCS _IDLOC2,H'FF'"));
    }
    {
        // Without VersionAsUserId, no __IDLOCS line is written anywhere in the source.
        TSourceProject project("PIC16F887");
        project.Generate();
        EXPECT_EQ(AsmFile.find("__IDLOCS"), std::string::npos);
    }
}

TEST(SourceConfiguration, OneWordDeviceWritesOneLineWithoutName)
{
    TSourceProject project("PIC12F509");
    // The single word is written in hex with its decimal value after the semicolon; 0x0FEA is
    // 4074.
    SetConfigWord(1, 0x0FEA);
    project.Generate();
    EXPECT_EQ(Block("\tRADIX DEC"), (Lines{"\tRADIX DEC", "\t__CONFIG H'0FEA';4074"}));
}

TEST(SourceConfiguration, MidRangeWritesNumberedWordsUpToFive)
{
    TSourceProject project("PIC16F887");
    SetConfigWord(1, 0x20F4);
    SetConfigWord(2, 0x3FFF);
    project.Generate();
    EXPECT_EQ(Block("\tRADIX DEC"),
              (Lines{"\tRADIX DEC", "\t__CONFIG _CONFIG1,H'20F4';8436", "\t__CONFIG _CONFIG2,H'3FFF';16383"}));

    // A device with seven words writes the first five.
    for (int n = 1; n <= 7; ++n)
        SetConfigWord(n, static_cast<uint16_t>(n));
    // Reopening the file and writing only the prologue regenerates the configuration with the word
    // count forced to seven, so the block holds the RADIX line plus five words, the last being
    // word 5.
    OpenSourceFile();
    PicDevice.ConfigWordCount = 7;
    WriteSourcePrologue();
    const Lines lines = Block("\tRADIX DEC");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[5], "\t__CONFIG _CONFIG5,H'0005';5");
}

TEST(SourceConfiguration, Pic18WritesBytePairsInsideAnErrorlevelBracketLeavingOutUnusedWords)
{
    TSourceProject project("PIC18F4520");
    SetConfigWord(-1, 0xFFFF);
    SetConfigWord(2, 0x08);  // _CONFIG1H
    SetConfigWord(3, 0x1F);  // _CONFIG2L
    SetConfigWord(6, 0x81);  // _CONFIG3H
    SetConfigWord(14, 0x40); // _CONFIG7H
    project.Generate();
    // The two ERRORLEVEL suppressions open the bracket and are restored in reverse order after the
    // last word.
    EXPECT_EQ(Block("\tRADIX DEC"), (Lines{
        "\tRADIX DEC",
        "\tERRORLEVEL -230",
        "\tERRORLEVEL -212",
        "\t__CONFIG _CONFIG1H,H'08';8",
        "\t__CONFIG _CONFIG2L,H'1F';31",
        "\t__CONFIG _CONFIG3H,H'81';129",
        "\t__CONFIG _CONFIG7H,H'40';64",
        "\tERRORLEVEL +212",
        "\tERRORLEVEL +230"}));
}

TEST(SourceConstants, FlagsAndInstructionClockStandInTheFirstColumn)
{
    TSourceProject project("PIC16F887");
    // SYSTICKS is a quarter of the oscillator frequency: 20000000 / 4 = 5000000.
    ProjectSettings.OscFrequency = 20000000;
    project.Generate();
    EXPECT_EQ(TSourceProject::Section("; missing constants", "; variable"),
              (Lines{"; missing constants", "", "ZERO\tEQU Z\t; ZERO-Flag", "CARRY\tEQU C\t; CARRY-Flag",
                     "SYSTICKS\tEQU\t5000000", ""}));
}

TEST(SourceConstants, BaselineDefinesReturnAsRetlw)
{
    TSourceProject project("PIC12F509");
    project.Generate();
    const Lines lines = TSourceProject::Section("; missing constants", "; variable");
    ASSERT_FALSE(lines.empty());
    // The section ends with an empty line, so the RETURN define is the last line before it.
    EXPECT_EQ(lines[lines.size() - 2], "\t#DEFINE RETURN RETLW 0");
}

struct TBankRow {
    const char* Device;
    const char* Line;
};

TEST(SourceVariables, EveryRamMapNameGetsAnEquWithItsBanks)
{
    const TBankRow rows[] = {
        {"PIC12F509", "GPIO\tEQU 6\t; located in BANK 0, 1"},
        {"PIC16F887", "STATUS\tEQU 3\t; located in BANK 0, 1, 2, 3"},
        {"PIC16F887", "OPTION_REG\tEQU 129\t; located in BANK 1"},
        {"PIC16F1825", "ANSELA\tEQU 396\t; located in BANK 3"},
        {"PIC18F4520", "ADCON0\tEQU 4034\t; located in ACCESS BANK"},
    };
    for (const TBankRow& row : rows) {
        TSourceProject project(row.Device);
        // A two-byte variable is added so that allocated names appear alongside the RAM map names.
        AddElement("COUNT", 2);
        project.Generate();
        const Lines lines = TSourceProject::Lines();
        EXPECT_TRUE(Contains(lines, row.Line)) << row.Device << ": " << row.Line;
        // Allocated variables stand there as well, byte by byte.
        const auto count = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.starts_with("COUNT\tEQU ");
        });
        ASSERT_NE(count, lines.end()) << row.Device;
        // count[1] is the line right after COUNT's, so the second byte must be listed directly
        // after the first.
        EXPECT_TRUE(count[1].starts_with("COUNT_1\tEQU ")) << row.Device;
    }
}

TEST(SourceVariables, EnhancedCommonRamIsNamedSo)
{
    // On the enhanced mid-range core, a register mirrored in every bank is labelled as common
    // memory instead of with a list of banks.
    TSourceProject project("PIC16F1825");
    project.Generate();
    EXPECT_TRUE(Contains(TSourceProject::Lines(), "STATUS\tEQU 3\t; located in COMMON/CORE BANK"));
}

struct TTimerRow {
    const char* Device;
    bool PullUps;
    Lines Expected;
};

TEST(SourceInitialisation, Timer0OptionValueFollowsCoreAndPullUps)
{
    const TTimerRow rows[] = {
        {"PIC12F509", false, {"; Timer 0", "\tMOVLW 79", "\tOPTION"}},
        {"PIC12F509", true, {"; Timer 0", "\tMOVLW 15", "\tOPTION"}},
        {"PIC16F887", false, {"; Timer 0", "\tMOVLW 143", "\tMOVWF OPTION_REG"}},
        {"PIC16F887", true, {"; Timer 0", "\tMOVLW 15", "\tMOVWF OPTION_REG"}},
        {"PIC16F1825", false, {"; Timer 0", "\tMOVLW 143", "\tMOVWF OPTION_REG"}},
        {"PIC18F4520", true, {"; PORTB pull up on", "\tBCF INTCON2,RBPU,A"}},
    };
    for (const TTimerRow& row : rows) {
        TSourceProject project(row.Device);
        // With pull-ups, the expected OPTION value drops by 128 on the mid-range (143 to 15) and
        // by 64 on the baseline (79 to 15). The baseline loads it with OPTION and the others store
        // it to OPTION_REG, while the PIC18 clears RBPU in INTCON2 instead.
        ProjectSettings.PortBPullUps = row.PullUps;
        project.Generate();
        EXPECT_EQ(Block(row.Expected[0]), row.Expected) << row.Device << " " << row.PullUps;
    }
}

TEST(SourceInitialisation, Pic18WithoutTimerUserSetsNoTimer)
{
    TSourceProject project("PIC18F4520");
    project.Generate();
    // With no element needing the timer, the register initialisation holds only blank lines and
    // the separator.
    EXPECT_EQ(TSourceProject::Section("; init some registers", "; Clear RAM"),
              (Lines{"; init some registers", "", "", Separator}));
}

TEST(SourceInitialisation, DeclaredPortsAndVariablesGetTheirInitialValuesBeforeTheirDirections)
{
    TSourceProject project("PIC16F887");
    // RB.0 is an output starting high, RB.7 is an output starting low, and FLAGS.2 is a variable
    // bit starting set.
    AddElement("RB.0", 1, true, otOutput);
    AddElement("RB.7", 1, false, otOutput);
    AddElement("FLAGS.2", 1, true, 0);
    project.Generate();
    // Both outputs clear their TRISB bits 0 and 7, giving B'01111110', and only RB.0 starts high,
    // giving B'00000001' for PORTB.
    const Lines direction = TSourceProject::Section("\tMOVLW B'01111110'", "");
    ASSERT_FALSE(direction.empty());
    EXPECT_EQ(direction.back(), "\tMOVWF TRISB");
    const Lines output = TSourceProject::Section("\tMOVLW B'00000001'", "");
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(output.back(), "\tMOVWF PORTB");
    // FLAGS.2 set gives B'00000100', and both bank bits are cleared before FLAGS is written.
    EXPECT_EQ(TSourceProject::Section("; init vars", "; enable interrupts"),
              (Lines{"; init vars", "", "\tMOVLW B'00000100'", "\tBCF STATUS,RP0\t; Bank 0", "\tBCF STATUS,RP1\t; Bank 0",
                     "\tMOVWF FLAGS", ""}));
}

TEST(SourceInitialisation, InternalOscillatorIsSetFromTheProjectsChoice)
{
    TSourceProject project("PIC16F887");
    // The expected code reads OSCCON, keeps the mask bits (0x8F is ANDLW 143), and sets IORLW 96,
    // which is the value times the multiplier, 6 * 16.
    ProjectInfo.InternalOsc = 1;
    ProjectInfo.InternalOscRegister = "OSCCON";
    ProjectInfo.InternalOscMask = 0x8F;
    ProjectInfo.InternalOscValue = 6;
    ProjectInfo.InternalOscMultiplier = 16;
    project.Generate();
    EXPECT_EQ(Block("; Set internal oscillator"),
              (Lines{"; Set internal oscillator", "\tBSF STATUS,RP0\t; Bank 1", "\tBCF STATUS,RP1\t; Bank 1",
                     "\tMOVF OSCCON,W", "\tANDLW 143", "\tIORLW 96", "\tMOVWF OSCCON"}));
}

TEST(SourceInitialisation, TimerTickIsEnabledWithTheInterrupts)
{
    TSourceProject project("PIC16F887");
    // The requirements callback sets both flags, which makes the timer interrupt enable, the
    // interrupt enable and the TMR0 clear appear in the source.
    AddElement("T").Requirements = [] {
        NeedTimerInt = true;
        NeedInterrupt = true;
    };
    project.Generate();
    const Lines timer = Block("; Timer 0");
    ASSERT_FALSE(timer.empty());
    // Clearing T0IF before setting GIE keeps an earlier overflow from raising an interrupt as soon
    // as interrupts are enabled.
    EXPECT_EQ(timer.back(), "\tBSF INTCON,T0IE");
    EXPECT_EQ(Block("; enable interrupts"),
              (Lines{"; enable interrupts", "\tBCF INTCON,T0IF", "\tBSF INTCON,GIE"}));
    EXPECT_TRUE(Contains(TSourceProject::Lines(), "\tCLRF TMR0\t; 0 -> f"));
}

TEST(SourceMainBody, BaselinePollsTheTimerAfterEveryElementThatTakesTime)
{
    TSourceProject project("PIC12F509");
    TDeclaringElement& gate = AddElement("G");
    // G needs the timer and emits code, while D is a data element; exactly one poll call is
    // expected, and it comes after G's NOP.
    gate.Requirements = [] { NeedTimerInt = true; };
    gate.MainCode = [] { GenNop(); };
    AddElement("D").Typ = otData;
    project.Generate();
    const Lines body = TSourceProject::Section("MAIN:", "\tEND");
    EXPECT_EQ(std::count(body.begin(), body.end(), "\tCALL SYS_INTERRUPT"), 1);
    const auto nop = std::find(body.begin(), body.end(), "\tNOP");
    const auto call = std::find(body.begin(), body.end(), "\tCALL SYS_INTERRUPT");
    EXPECT_LT(nop, call);
}

TEST(SourceProgramStart, MidRangeWithoutInterruptUserHasOnlyReturnAtTheVector)
{
    TSourceProject project("PIC16F887");
    // Generate returns 2 here, while the PIC18 start test below expects 1.
    EXPECT_EQ(project.Generate(), 2);
    EXPECT_EQ(TSourceProject::Section("; Program start", "; Subroutines"),
              (Lines{"; Program start", Separator, "\tORG 0", "", "\tNOP", "\tBCF PCLATH,3\t; Page 0", "\tBCF PCLATH,4\t; Page 0",
                     "\tGOTO SYS_INIT", "", "\tRETURN",
                     Separator}));
    // No GIE appears anywhere, as nothing in this plan asks for interrupts.
    EXPECT_EQ(AsmFile.find("GIE"), std::string::npos);
}

TEST(SourceProgramStart, BaselineClearsTheBankBitsAndLoadsTheCalibration)
{
    TSourceProject project("PIC12F509");
    project.Generate();
    EXPECT_EQ(Block("\tORG 0"), (Lines{"\tORG 0"}));
    // The four lines from CLRF FSR are checked by position: the calibration store is second and
    // the jump to SYS_INIT is last.
    const Lines start = TSourceProject::Section("\tCLRF FSR\t; 0 -> f", "");
    ASSERT_EQ(start.size(), 4u);
    EXPECT_EQ(start[1], "\tMOVWF OSCCAL");
    EXPECT_EQ(start[3], "\tGOTO SYS_INIT");
    // The calibration block is placed with ORG 1023, with warning 220 suppressed around it and
    // restored after it.
    EXPECT_EQ(TSourceProject::Section("; OSCCAL", "\tEND"),
              (Lines{"; OSCCAL", "\tERRORLEVEL -220", "\tORG 1023", "", "", "CALIBRATION_VALUE:", "", "", "\tMOVLW 0",
                     "\tERRORLEVEL +220", ""}));
}

TEST(SourceProgramStart, Pic18JumpsWithATwoWordGotoAndNeedsNoSecondPass)
{
    TSourceProject project("PIC18F4520");
    EXPECT_EQ(project.Generate(), 1);
    EXPECT_EQ(Block("\tORG 0"), (Lines{"\tORG 0"}));
    EXPECT_TRUE(Contains(TSourceProject::Lines(), "\tGOTO SYS_INIT"));
}

TEST(SourceFrame, EmptyPlanWritesTheWholeFrameEndingWithTheMainLoop)
{
    TSourceProject project("PIC16F887");
    project.Generate();
    const Lines lines = TSourceProject::Lines();
    // Each marker is searched from where the previous one was found, so the loop checks their
    // order as well as their presence.
    const char* const order[] = {"\tPROCESSOR 16F887", "; missing constants", "; variable", "\tERRORLEVEL -302",
                                 "; Program start", "; Subroutines", "; Initialisation", "SYS_INIT:",
                                 "; Main program", "MAIN:", "\tGOTO MAIN", "\tEND"};
    auto at = lines.begin();
    for (const char* line : order) {
        at = std::find(at, lines.end(), line);
        ASSERT_NE(at, lines.end()) << line;
    }
    EXPECT_EQ(TSourceProject::Section("MAIN:", "\tEND"),
              (Lines{"MAIN:", "", Separator, "\tGOTO MAIN", Separator, "", ""}));
}

TEST(SourceFrame, EepromDataFillsTheDeviceEeprom)
{
    TSourceProject project("PIC16F887");
    AddElement("X").Requirements = [] { NeedEepromData = true; };
    project.Generate();
    // One ORG line opens the data, and each DE line holds sixteen zeros, so the count of such
    // lines is the EEPROM size divided by 16.
    const Lines eeprom = Block("\tORG H'2100'");
    ASSERT_EQ(eeprom.size(), 1u);
    const Lines data = TSourceProject::Section("\tDE 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0", "");
    EXPECT_EQ(data.size(), PicDevice.EepromSize / 16);
}

TEST(SourceMainBody, AbortStopsAfterTheElementThatCausedIt)
{
    TSourceProject project("PIC16F887");
    AddElement("A").MainCode = [] { GenNop(); };
    // B sets BuildAborted from its main code, so WriteMainBody returns false before running C and
    // writes no jump back to MAIN.
    AddElement("B").MainCode = [] { BuildAborted = 1; };
    TDeclaringElement& c = AddElement("C");
    bool cRan = false;
    c.MainCode = [&cRan] { cRan = true; };
    OpenSourceFile();
    WriteSourcePrologue();
    EXPECT_FALSE(WriteMainBody());
    EXPECT_FALSE(cRan);
    EXPECT_EQ(AsmFile.find("GOTO MAIN"), std::string::npos);
}

TEST(SourceMainBody, EveryPhaseRecordsTheRomPageItReached)
{
    TSourceProject project("PIC16F887");
    TDeclaringElement& element = AddElement("A");
    // Code that runs past the first page of 2048 words.
    element.MainCode = [] {
        // 2100 NOPs run past the 2048-word first page, so the page recorded for the element must
        // become 1.
        for (int i = 0; i < 2100; ++i)
            GenNop();
    };
    // PageMain starts at 7 and LabelsMoved at 0, so the expected values can only come from this
    // run.
    element.PageMain = 7;
    OpenSourceFile();
    LabelsMoved = 0;
    WriteSourcePrologue();
    ASSERT_TRUE(WriteMainBody());
    EXPECT_EQ(element.PageMain, 1u);
    EXPECT_EQ(element.PageMainStart, 0u);
    EXPECT_TRUE(LabelsMoved);
}

TEST(SourceAdc, ConverterlessDeviceReportsTheSourceInvalidAndCallsNoReadRoutine)
{
    TSourceProject project("PIC12F509");
    AddAdcUser(0, 1);
    project.Generate();
    EXPECT_TRUE(project.Shown(38));
    EXPECT_EQ(AsmFile.find("READ_AN0"), std::string::npos);
}

} // namespace
