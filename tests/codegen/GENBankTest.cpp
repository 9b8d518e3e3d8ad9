// Bank and page selection, and the rule that nothing is written between a
// skip and the instruction it guards.

#include <gtest/gtest.h>

#include "EmitterText.h"
#include "model/PicDevice.h"
#include "support/EmitterDevice.h"
#include "support/RecordingSink.h"

#include <algorithm>
#include <functional>

namespace {

using TLines = std::vector<std::string>;

struct TSelectionRow {
    const char* Case;
    const char* Device;
    bool Optimize;
    std::function<void()> Write;
    TLines Expected;
};

// Names a RAM address with the given bank value (a mask, or a bank number).
void Place(const std::string& name, uint32_t address, int32_t bankValue)
{
    // The emitter looks operands up in this map by name to find their bank.
    RamMap[address].Names = name;
    RamMap[address].BankMask = bankValue;
}

// Each row gets a fresh device, cleared labels and a new pass with page 0 selected, so every
// expected text starts from the same state; a row also fails if any message was reported.
void RunRows(const std::vector<TSelectionRow>& rows)
{
    for (const TSelectionRow& row : rows) {
        TEmitterDevice device(row.Device, row.Optimize);
        ASSERT_TRUE(device.Loaded()) << row.Device;
        TRecordingSink sink;
        GenClearLabels();
        StartEmitterPass();
        // Records page 0 as selected, so jumps to page-0 targets need no page bits.
        GenUpdatePage(0);
        row.Write();
        EXPECT_EQ(TextLines(), row.Expected) << row.Case;
        EXPECT_TRUE(sink.Messages.empty()) << row.Case;
    }
}

TEST(BankSelection, WritesOnlyTheSelectionsThatChangeSomething)
{
    // On mid-range devices the bank value is a mask with one bit per bank. For example,
    // GenSetBank(2) means bank 1, so TRISB needs nothing and PORTB clears RP0. Mask 15 covers all
    // four banks. GenSetBank(4) means bank 2, which lies inside mask 5, yet the lowest bank 0 is
    // selected, so only RP1 changes. For IN_BANK3 (mask 8) RP1 is known to be 1 and RP0 is
    // unknown, so only RP0 is written.
    RunRows({
        {"one bank: nothing looked up", "PIC12F508", false, [] { GenIncf("NOT_THERE", 0, 1); },
         {"\tINCF NOT_THERE,F\t; f + 1 -> f"}},
        {"operand with ? is never looked up", "PIC16F887", false, [] { GenClrf("?X", 0); }, {"\tCLRF ?X\t; 0 -> f"}},
        {"2 banks, optimize off: bank 1 every time", "PIC16F84A", false,
         [] { GenMovwf("TRISB", 0); GenMovwf("TRISB", 0); },
         {"\tBSF STATUS,RP0\t; Bank 1", "\tMOVWF TRISB", "\tBSF STATUS,RP0\t; Bank 1", "\tMOVWF TRISB"}},
        {"2 banks, optimize off: mirrored register needs nothing", "PIC16F84A", false,
         [] { GenMovwf("STATUS", 0); }, {"\tMOVWF STATUS"}},
        {"2 banks, optimize on: nothing while the bank is right", "PIC16F84A", true,
         [] { GenSetBank(2); GenMovwf("TRISB", 0); GenMovwf("PORTB", 0); },
         {"\tMOVWF TRISB", "\tBCF STATUS,RP0\t; Bank 0", "\tMOVWF PORTB"}},
        {"4 banks, optimize off: mask 15 writes bank 0", "PIC16F887", false, [] { GenClrf("STATUS", 0); },
         {"\tBCF STATUS,RP0\t; Bank 0", "\tBCF STATUS,RP1\t; Bank 0", "\tCLRF STATUS\t; 0 -> f"}},
        {"4 banks, optimize on: mask 15 writes nothing", "PIC16F887", true, [] { GenClrf("STATUS", 0); },
         {"\tCLRF STATUS\t; 0 -> f"}},
        {"4 banks: from bank 2 to the lowest bank of mask 5", "PIC16F887", true,
         [] { Place("MIRRORED", 0x7F, 5); GenSetBank(4); GenClrf("MIRRORED", 0); },
         {"\tBCF STATUS,RP1\t; Bank 0", "\tCLRF MIRRORED\t; 0 -> f"}},
        {"4 banks: an undetermined bit is written although the bank is known", "PIC16F887", true,
         [] { Place("IN_BANK3", 0x1A0, 8); CurBank = 4; CurRP0 = -1; CurRP1 = 1; GenClrf("IN_BANK3", 0); },
         {"\tBSF STATUS,RP0\t; Bank 3", "\tCLRF IN_BANK3\t; 0 -> f"}},
        {"baseline bank bits are FSR bits", "PIC12F509", true,
         [] { Place("B1", 0x30, 2); Place("B0", 0x10, 1); GenClrf("B1", 0); GenClrf("B0", 0); },
         {"\tBSF FSR,5\t; Bank 1", "\tCLRF B1\t; 0 -> f", "\tBCF FSR,5\t; Bank 0", "\tCLRF B0\t; 0 -> f"}},
        // The bank bits are part of the pointer: a selection in front of an
        // indirect access would move it.
        {"baseline 4 banks, optimize off: FSR and INDF keep the pointer", "PIC16F505", false,
         [] { GenIncf("FSR", 0, 1); GenClrf("INDF", 0); GenMovwf("PORTC", 0); },
         {"\tINCF FSR,F\t; f + 1 -> f", "\tCLRF INDF\t; 0 -> f", "\tMOVWF PORTC"}},
        {"baseline 4 banks, optimize off: a bank-1 register still selects", "PIC16F505", false,
         [] { Place("B1", 0x30, 2); GenClrf("B1", 0); },
         {"\tBSF FSR,5\t; Bank 1", "\tBCF FSR,6\t; Bank 1", "\tCLRF B1\t; 0 -> f"}},
        {"enhanced: common RAM needs nothing, a bank MOVLB once", "PIC16F1825", true,
         [] { Place("COMMON", 0x70, 64); Place("E1", 0xA0, 1); GenClrf("COMMON", 0); GenClrf("E1", 0); GenClrf("E1", 0); },
         {"\tCLRF COMMON\t; 0 -> f", "\tMOVLB 1\t; bank 1", "\tCLRF E1\t; 0 -> f", "\tCLRF E1\t; 0 -> f"}},
        {"PIC18 access bank: suffix ,A and no MOVLB", "PIC18F4520", false,
         [] { GenIncf("PORTB", 0, 1); GenBsf("LATB,2"); },
         {"\tINCF PORTB,F,A\t; f + 1 -> f", "\tBSF LATB,2,A"}},
        {"PIC18 optimize off: MOVLB before every banked access", "PIC18F4520", false,
         [] { Place("P1_2", 0x102, 1); GenDecf("P1", 2, 0); GenDecf("P1", 2, 0); },
         {"\tMOVLB 1\t; bank 1", "\tDECF P1_2,W\t; f - 1 -> w", "\tMOVLB 1\t; bank 1", "\tDECF P1_2,W\t; f - 1 -> w"}},
    });
}

TEST(BankSelection, AccessBankLeavesTheTrackedBank)
{
    // PORTB is in the PIC18 access bank: writing it adds ",A" and leaves the tracked bank at 3, so
    // a later banked access in bank 3 needs no MOVLB.
    TEmitterDevice device("PIC18F4520", true);
    ASSERT_TRUE(device.Loaded());
    StartEmitterPass();
    GenSetBank(3);
    GenMovwf("PORTB", 0);
    EXPECT_EQ(CurBank, 3);
    EXPECT_TRUE(AccessSuffix);
    EXPECT_EQ(AccessSuffixText, ",A");
}

TEST(BankSelection, UnknownRegisterIsReportedAndSelectsNothing)
{
    TEmitterDevice device("PIC16F887", false);
    ASSERT_TRUE(device.Loaded());
    TRecordingSink sink;
    StartEmitterPass();
    // An operand that is not in the RAM map is written as given, with no selection, and is
    // reported once, as message 76.
    GenClrf("MISSING", 0);
    EXPECT_EQ(TextLines(), TLines{"\tCLRF MISSING\t; 0 -> f"});
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_NE((sink.Messages[0].Heading + sink.Messages[0].Text).find("76"), std::string::npos);
    EXPECT_NE(sink.Messages[0].Text.find("MISSING"), std::string::npos);
}

TEST(BankSelection, BankOfVariableComparesTheWholeEntry)
{
    TEmitterDevice device("PIC16F887", true);
    ASSERT_TRUE(device.Loaded());
    Place("SYS_TMP0", 0xA5, 2);
    // Looks the name up as a whole, returning the stored bank value, 2; "SYS_TMP" is only a prefix
    // of SYS_TMP0, so it is not found and gives -1.
    EXPECT_EQ(GenBankOfVariable("SYS_TMP0"), 2);
    EXPECT_EQ(GenBankOfVariable("SYS_TMP"), -1);
}

TEST(PageSelection, WritesThePageBitsThatDiffer)
{
    // On mid-range devices a page is 0x800 words and PCLATH bits 3 and 4 select it. 0x1000 is page
    // 2, and from an unknown page both bits are written; 0x800 is page 1 and differs from page 0
    // only in bit 3. On the baseline device 0x200 is page 1 through PA0. On the enhanced device
    // MOVLP takes address >> 8: 0x900 gives 9, and 0x9FF has the same high byte, so nothing more
    // is written. 0x2000 would be page 4, beyond the two bits, so nothing is written.
    RunRows({
        {"4 pages from undetermined", "PIC16F887", true, [] { CurPage = -1; GenPageSelect(0x1000); },
         {"\tBCF PCLATH,3\t; Page 2", "\tBSF PCLATH,4\t; Page 2"}},
        {"4 pages from page 0", "PIC16F887", true, [] { GenPageSelect(0x800); }, {"\tBSF PCLATH,3\t; Page 1"}},
        {"same page writes nothing", "PIC16F887", true, [] { GenPageSelect(0x7FF); }, {}},
        {"baseline page bit", "PIC12F509", true, [] { GenPageSelect(0x200); }, {"\tBSF STATUS,PA0\t; Page 1"}},
        {"enhanced MOVLP once", "PIC16F1825", true, [] { GenPageSelect(0x900); GenPageSelect(0x9FF); },
         {"\tMOVLP 9"}},
        {"page above 3 writes nothing", "PIC16F887", true, [] { CurPage = -1; PageSwitching = true; GenPageSelect(0x2000); },
         {}},
    });
}

// CALL and GOTO reach all of a PIC18's program memory, and every computed jump
// sets PCLATU itself: a selection of PCLATU, in front of a call or behind a
// table read, would only overwrite the W passed or returned.
TEST(PageSelection, Pic18GotoAndCallNeedNoPageBits)
{
    TEmitterDevice device("PIC18F8722", false);
    ASSERT_TRUE(device.Loaded());
    // Page switching is on for this device, so the empty output below shows that PIC18 calls and
    // jumps skip selection anyway.
    ASSERT_TRUE(PageSwitching); // two 64 KB pages
    // The lambda is run in repeated passes, so the forward labels FAR and NEAR have addresses when
    // the calls to them are written.
    GenerateUntilSettled([] {
        GenMovlw(7, 0);
        // Asks for the second 64 KB page in front of the call; the expected text shows that
        // nothing is written, so W still holds 7 at the CALL.
        GenPageSelect(0x10000);
        GenCall("FAR");
        GenGoto("FAR");
        ProgramCounter = 0x10000;
        GenLabel("FAR");
        GenCall("NEAR");
        // With the page forgotten, a selection for the current counter still writes nothing, and
        // the MOVWF to PCLATH stays the only write.
        GenForgetPage();
        GenPageSelect(ProgramCounter);
        GenMovwf("PCLATH", 0);
        GenGoto("NEAR");
        ProgramCounter = 0x20;
        GenLabel("NEAR");
    });
    EXPECT_EQ(TextLines(), (TLines{"\tMOVLW 7", "\tCALL FAR", "\tGOTO FAR", "FAR:", "\tCALL NEAR",
                                   "\tMOVWF PCLATH,A", "\tGOTO NEAR", "NEAR:"}));
}

TEST(PageStart, FillsUpToThePageAndJumpsOverLongGaps)
{
    TEmitterDevice device("PIC16F887", true);
    ASSERT_TRUE(device.Loaded());
    GenClearLabels();
    StartEmitterPass();
    GenUpdatePage(0);
    // Page 0 is not above the tracked page, so nothing is written and the counter does not move.
    GenPageStart(0);
    EXPECT_TRUE(AsmFile.empty()); // not above the tracked page
    // From counter 0 the gap to 2048 is long, so the emitter jumps over it with GOTO START_PAGE_1
    // and then continues at 2048 with page 1 tracked.
    GenPageStart(1);
    EXPECT_EQ(ProgramCounter, 2048);
    EXPECT_EQ(CurPage, 1);
    EXPECT_NE(AsmFile.find("\tGOTO START_PAGE_1\r\n"), std::string::npos);
    EXPECT_EQ(GenFindLabel("START_PAGE_1"), 2048);

    StartEmitterPass();
    GenUpdatePage(0);
    // At 2046 the page bits take word 2046 and one NOP fills 2047, which puts START_PAGE_1 at 2048
    // without a jump.
    ProgramCounter = 2046;
    GenPageStart(1); // too close to jump: page bits, then NOPs
    EXPECT_EQ(TextLines(), (TLines{"\tBSF PCLATH,3\t; Page 1", "\tNOP", "START_PAGE_1:"}));
}

TEST(PageStart, RunningOnIntoAPageSetsItsBitsOnEveryPageCount)
{
    TEmitterDevice device("PIC16F1788", true); // enhanced core, 8 pages
    ASSERT_TRUE(device.Loaded());
    ASSERT_EQ(PicDevice.RomPages, 8);
    GenClearLabels();
    StartEmitterPass();
    // Counter 6143 is the last word of page 2; MOVLP 24 (6144 >> 8) fills it, so code running on
    // into page 3 has its page selected.
    ProgramCounter = 3 * 2048 - 1;
    GenUpdatePage(ProgramCounter);
    GenPageStart(3);
    EXPECT_EQ(TextLines(), (TLines{"\tMOVLP 24", "START_PAGE_3:"}));
    EXPECT_EQ(CurPage, 3);

    GenerateUntilSettled([] {
        // At 10230, ten words short of page 5, a jump is written; MOVLP 40 (10240 >> 8) comes in
        // front of the GOTO, and the counter ends at 10240.
        ProgramCounter = 5 * 2048 - 10;
        GenUpdatePage(ProgramCounter);
        GenPageStart(5);
    });
    EXPECT_EQ(TextLines().front(), "\tMOVLP 40"); // the jump over the gap selects the page
    EXPECT_EQ(TextLines()[1], "\tGOTO START_PAGE_5");
    EXPECT_EQ(ProgramCounter, 5 * 2048);
}

// Where paths meet at a label the bank is what all of them had, else the
// next access selects it in full.
TEST(BankSelection, PathsMeetingAtALabelKeepOnlyTheBankTheyAgreeOn)
{
    // B0 lies in bank 0 (mask 1) and B1 in bank 1 (mask 2).
    auto place = [] {
        Place("B0", 0x20, 1);
        Place("B1", 0xA0, 2);
    };
    // Row one: the GOTO leaves in bank 0 and the fall-through arrives in bank 1, so at L both bank
    // bits are written again. Row two: both paths are in bank 1, so nothing is written. Row three:
    // code after RETURN never reaches L, so only the GOTO's bank 1 counts. Row four: nothing jumps
    // to SUB or runs into it, so its bank is unknown and MOVLB 2 is repeated.
    RunRows({
        {"a jump and the code before the label in different banks", "PIC16F887", true,
         [place] { place(); GenClrf("B0", 0); GenBtfss("STATUS,ZERO"); GenGoto("L"); GenClrf("B1", 0);
                   GenLabel("L"); GenClrf("B0", 0); },
         {"\tBCF STATUS,RP0\t; Bank 0", "\tBCF STATUS,RP1\t; Bank 0", "\tCLRF B0\t; 0 -> f",
          "\tBTFSS STATUS,ZERO", "\tGOTO L", "\tBSF STATUS,RP0\t; Bank 1", "\tCLRF B1\t; 0 -> f", "L:",
          "\tBCF STATUS,RP0\t; Bank 0", "\tBCF STATUS,RP1\t; Bank 0", "\tCLRF B0\t; 0 -> f"}},
        {"both paths in the same bank", "PIC16F887", true,
         [place] { place(); GenClrf("B1", 0); GenBtfss("STATUS,ZERO"); GenGoto("L"); GenClrf("B1", 0);
                   GenLabel("L"); GenClrf("B1", 0); },
         {"\tBSF STATUS,RP0\t; Bank 1", "\tBCF STATUS,RP1\t; Bank 1", "\tCLRF B1\t; 0 -> f",
          "\tBTFSS STATUS,ZERO", "\tGOTO L", "\tCLRF B1\t; 0 -> f", "L:", "\tCLRF B1\t; 0 -> f"}},
        {"after a return only the jumps count", "PIC16F887", true,
         [place] { place(); GenClrf("B1", 0); GenGoto("L"); GenClrf("B0", 0); GenReturn(); GenLabel("L");
                   GenClrf("B1", 0); },
         {"\tBSF STATUS,RP0\t; Bank 1", "\tBCF STATUS,RP1\t; Bank 1", "\tCLRF B1\t; 0 -> f", "\tGOTO L",
          "\tBCF STATUS,RP0\t; Bank 0", "\tCLRF B0\t; 0 -> f", "\tRETURN", "L:", "\tCLRF B1\t; 0 -> f"}},
        {"a label nothing jumps to and nothing runs into (a called routine)", "PIC16F1825", true,
         [] { Place("E2", 0x120, 2); GenClrf("E2", 0); GenReturn(); GenLabel("SUB"); GenClrf("E2", 0); },
         {"\tMOVLB 2\t; bank 2", "\tCLRF E2\t; 0 -> f", "\tRETURN", "SUB:", "\tMOVLB 2\t; bank 2",
          "\tCLRF E2\t; 0 -> f"}},
    });
}

TEST(BankSelection, AJumpBackInAnotherBankMakesTheLabelForgetItsBank)
{
    TEmitterDevice device("PIC16F887", true);
    ASSERT_TRUE(device.Loaded());
    Place("B0", 0x20, 1);
    Place("B1", 0xA0, 2);
    GenClearLabels();
    // LOOP is entered in bank 0 by the code running into it, but the jump back to it comes from
    // bank 1, after B1; a later pass must then select bank 0 in full after the label. At most
    // three passes are allowed for this to settle.
    const int passes = GenerateUntilSettled([] {
        GenClrf("B0", 0);
        GenLabel("LOOP");
        GenClrf("B0", 0);
        GenClrf("B1", 0);
        GenBtfss("STATUS,ZERO");
        GenGoto("LOOP");
    });
    EXPECT_LE(passes, 3);
    const TLines lines = TextLines();
    const auto label = std::find(lines.begin(), lines.end(), "LOOP:");
    ASSERT_NE(label, lines.end());
    EXPECT_EQ(*(label + 1), "\tBCF STATUS,RP0\t; Bank 0");
    EXPECT_EQ(*(label + 2), "\tBCF STATUS,RP1\t; Bank 0");
}

TEST(PageStart, PageTheDeviceLacksIsNeverStarted)
{
    TEmitterDevice device("PIC16F887", true);
    ASSERT_TRUE(device.Loaded());
    StartEmitterPass();
    // The device has four pages, so page 9 writes nothing and leaves the counter at 0.
    GenPageStart(9);
    EXPECT_TRUE(AsmFile.empty());
    EXPECT_EQ(ProgramCounter, 0);
}

TEST(SkipGuard, SelectionsGoInFrontOfTheSkip)
{
    // A selection written between a skip and the instruction it guards would itself be the
    // instruction skipped, so selections for the guarded access, and for the skip's own operand,
    // go in front of the skip, and in front of a whole chain of skips. For a guarded jump the page
    // bits go in front too, ahead of the bank bits.
    RunRows({
        {"mid-range optimize off: the guarded register's bank before the skip", "PIC16F887", false,
         [] { Place("R1", 0xA0, 2); GenBtfsc("STATUS,CARRY"); GenIncf("R1", 0, 1); },
         {"\tBSF STATUS,RP0\t; Bank 1", "\tBCF STATUS,RP1\t; Bank 1", "\tBTFSC STATUS,CARRY",
          "\tINCF R1,F\t; f + 1 -> f"}},
        {"mid-range optimize on: bank change moved in front", "PIC16F887", true,
         [] { Place("R1", 0xA0, 2); GenSetBank(1); GenBtfss("STATUS,ZERO"); GenAddwf("R1", 0, 1); },
         {"\tBSF STATUS,RP0\t; Bank 1", "\tBTFSS STATUS,ZERO", "\tADDWF R1,F\t; W + f -> f"}},
        {"a chain of skips stays together", "PIC16F887", false,
         [] {
             Place("F0", 0x21, 1);
             Place("R1", 0xA0, 2);
             GenBtfsc("STATUS,CARRY");
             GenBtfss("STATUS,ZERO");
             GenIncf("R1", 0, 1);
         },
         {"\tBSF STATUS,RP0\t; Bank 1", "\tBCF STATUS,RP1\t; Bank 1", "\tBTFSC STATUS,CARRY", "\tBTFSS STATUS,ZERO",
          "\tINCF R1,F\t; f + 1 -> f"}},
        {"PIC18 optimize off: MOVLB before the skip", "PIC18F4520", false,
         [] { Place("P1", 0x100, 1); GenBtfsc("STATUS,C"); GenIncf("P1", 0, 1); },
         {"\tMOVLB 1\t; bank 1", "\tBTFSC STATUS,C,A", "\tINCF P1,F\t; f + 1 -> f"}},
        {"PIC18 compare skip guards too", "PIC18F4520", false,
         [] { Place("P1", 0x100, 1); Place("P2", 0x101, 1); GenCpfseq("P1", 0); GenClrf("P2", 0); },
         {"\tMOVLB 1\t; bank 1", "\tCPFSEQ P1", "\tCLRF P2\t; 0 -> f"}},
        {"enhanced: guarded jump gets MOVLP in front", "PIC16F1825", true,
         [] {
             ProgramCounter = 0x900;
             // Records FAR at the given address and then resets the counter, so the jump targets a
             // known far label without code being written there.
             GenRecordLabel("FAR");
             ProgramCounter = 0;
             GenBtfsc("STATUS,Z");
             GenGoto("FAR");
         },
         {"\tMOVLP 9", "\tBTFSC STATUS,Z", "\tGOTO FAR"}},
        {"mid-range: guarded jump gets the page bits in front, after the bank selection", "PIC16F887", false,
         [] {
             Place("FLAG", 0xA1, 2);
             ProgramCounter = 0x1000;
             GenRecordLabel("FAR");
             ProgramCounter = 0;
             GenUpdatePage(0); // the code runs on page 0
             GenBtfsc("FLAG,1");
             GenGoto("FAR");
         },
         {"\tBSF PCLATH,4\t; Page 2", "\tBSF STATUS,RP0\t; Bank 1",
          "\tBCF STATUS,RP1\t; Bank 1", "\tBTFSC FLAG,1", "\tGOTO FAR"}},
    });
}

TEST(SkipGuard, GuardedJumpLeavesThePageBitsOfItsTarget)
{
    TEmitterDevice device("PIC16F887", true);
    ASSERT_TRUE(device.Loaded());
    GenClearLabels();
    StartEmitterPass();
    ProgramCounter = 0x1000;
    GenRecordLabel("FAR");
    ProgramCounter = 0;
    GenUpdatePage(0);
    GenBtfsc("STATUS,Z");
    // The page bits for FAR are written in front of the skip and stay set on the fall-through
    // path, so page 2 is tracked.
    GenGoto("FAR");
    EXPECT_EQ(CurPage, 2); // the fall-through path runs with page 2 selected
    // Page 2 is already selected, so this GOTO writes no page bits; after an unconditional jump
    // the tracked page returns to the page where the code stands.
    GenGoto("FAR");
    EXPECT_EQ(CurPage, 0); // after an unconditional jump: the page where it stands
    EXPECT_EQ(ProgramCounter, 4); // BSF PCLATH,4, BTFSC, GOTO, GOTO
}

TEST(SkipGuard, RegistersNoBankReachesTogetherAreReported)
{
    TEmitterDevice device("PIC16F887", true);
    ASSERT_TRUE(device.Loaded());
    TRecordingSink sink;
    StartEmitterPass();
    Place("IN0", 0x20, 1);
    Place("IN1", 0xA0, 2);
    // The skip's operand is in bank 0 and the guarded operand in bank 1; no single selection in
    // front of the skip can serve both, so message 104 is reported.
    GenBtfsc("IN0,0");
    GenIncf("IN1", 0, 1);
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_NE((sink.Messages[0].Heading + sink.Messages[0].Text).find("104"), std::string::npos);
}

TEST(SkipGuard, CounterFollowsTheMovedLines)
{
    TEmitterDevice device("PIC16F887", false);
    ASSERT_TRUE(device.Loaded());
    StartEmitterPass();
    Place("R1", 0xA0, 2);
    // The two bank bits moved in front of the skip, plus BTFSC and INCF, make four words, so AFTER
    // must be counted at 4.
    GenBtfsc("STATUS,CARRY");
    GenIncf("R1", 0, 1);
    GenLabel("AFTER");
    EXPECT_EQ(ProgramCounter, 4);
    EXPECT_EQ(GenFindLabel("AFTER"), 4);
}

} // namespace
