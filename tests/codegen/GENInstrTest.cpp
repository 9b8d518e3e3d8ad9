// The single-instruction writers: text, comment and words per core.

#include <gtest/gtest.h>

#include "EmitterText.h"
#include "codegen/CallVectors.h"
#include "codegen/RoutineExits.h"
#include "model/PicDevice.h"
#include "support/EmitterDevice.h"
#include "support/RecordingSink.h"

#include <algorithm>
#include <functional>

namespace {

using TLines = std::vector<std::string>;

// Checks each single-instruction writer against the exact text lines and counter advance it
// produces on baseline, mid-range, enhanced mid-range and PIC18 devices. It also covers the page
// and bank tracking around calls and the multi-instruction sequences that some cores need instead
// of one instruction. Table rows pair a device with a writing lambda, and RunRows loads the
// device, places the four-byte variable X, starts a pass and compares TextLines() and
// ProgramCounter, requiring no reported messages. Calls to labels beyond a core's reach are
// written through GenerateUntilSettled, so forward references are resolved before the text is
// checked.
struct TInstrRow {
    const char* Device;
    std::function<void()> Write;
    TLines Expected;
    int32_t Counter; // ProgramCounter afterwards
};

// Every row starts in bank 0 / the access bank with page 0 tracked; X and
// its bytes lie in bank 0.
void RunRows(const std::vector<TInstrRow>& rows, bool optimize = true)
{
    for (const TInstrRow& row : rows) {
        TEmitterDevice device(row.Device, optimize);
        ASSERT_TRUE(device.Loaded()) << row.Device;
        // Gives 0x20 on PIC18 and 14-bit cores and 0x10 on the 12-bit core.
        const uint32_t base = Core16Bit ? 0x20 : Core12Bit ? 0x10 : 0x20;
        device.PlaceVariable("X", base, 4);
        // Each row gets its own sink, so a message from one row cannot fail the next.
        TRecordingSink sink;
        GenClearLabels();
        StartEmitterPass();
        GenSetBank(Core14BitEnh || Core16Bit ? 0 : 1);
        GenUpdatePage(0);
        row.Write();
        // The device and the first expected line identify a failing row.
        const std::string where = std::string(row.Device) + ": " + (row.Expected.empty() ? "" : row.Expected[0]);
        EXPECT_EQ(TextLines(), row.Expected) << where;
        EXPECT_EQ(ProgramCounter, row.Counter) << where;
        EXPECT_TRUE(sink.Messages.empty()) << where;
    }
}

TEST(InstructionWriters, FileRegisterInstructionsOnTheMidRangeCore)
{
    // The second argument is a byte offset, named by an _n suffix, with 0 giving the bare name.
    // The third selects the destination, 1 for F and 0 for W. For bit writers a trailing 1 inverts
    // the test or the value: GenBtfss with 1 writes BTFSC, and GenBsf with 1 writes BCF.
    RunRows({
        {"PIC16F887", [] { GenIncf("X", 0, 1); }, {"\tINCF X,F\t; f + 1 -> f"}, 1},
        {"PIC16F887", [] { GenIncf("X", 1, 0); }, {"\tINCF X_1,W\t; f + 1 -> w"}, 1},
        {"PIC16F887", [] { GenDecf("X", 2, 0); }, {"\tDECF X_2,W\t; f - 1 -> w"}, 1},
        {"PIC16F887", [] { GenDecf("X", 0, 1); }, {"\tDECF X,F\t; f - 1 -> f"}, 1},
        {"PIC16F887", [] { GenComf("X", 3, 1); }, {"\tCOMF X_3,F\t; .NOT. f -> f"}, 1},
        {"PIC16F887", [] { GenComf("X", 0, 0); }, {"\tCOMF X,W\t; .NOT. f -> w"}, 1},
        {"PIC16F887", [] { GenIncfsz("X", 0, 1); }, {"\tINCFSZ X,F\t; f + 1 -> f"}, 1},
        {"PIC16F887", [] { GenDecfsz("X", 1, 0); }, {"\tDECFSZ X_1,W\t; f - 1 -> w"}, 1},
        {"PIC16F887", [] { GenSwapf("X", 1); }, {"\tSWAPF X,F"}, 1},
        {"PIC16F887", [] { GenRlf("X", 1, 1); }, {"\tRLF X_1,F"}, 1},
        {"PIC16F887", [] { GenRrf("X", 0, 0); }, {"\tRRF X,W"}, 1},
        {"PIC16F887", [] { GenMovf("X", 0, 1); }, {"\tMOVF X,F"}, 1},
        {"PIC16F887", [] { GenMovfW("X", 2); }, {"\tMOVF X_2,W"}, 1},
        {"PIC16F887", [] { GenMovwf("X", 3); }, {"\tMOVWF X_3"}, 1},
        {"PIC16F887", [] { GenClrf("X", 1); }, {"\tCLRF X_1\t; 0 -> f"}, 1},
        {"PIC16F887", [] { GenSubwf("X", 0, 1); }, {"\tSUBWF X,F\t; f - W -> f"}, 1},
        {"PIC16F887", [] { GenSubwf("X", 0, 0); }, {"\tSUBWF X,W\t; f - W -> W"}, 1},
        {"PIC16F887", [] { GenAddwf("X", 1, 1); }, {"\tADDWF X_1,F\t; W + f -> f"}, 1},
        {"PIC16F887", [] { GenAddwf("X", 1, 0); }, {"\tADDWF X_1,W\t; W + f -> W"}, 1},
        {"PIC16F887", [] { GenIorwf("X", 0); }, {"\tIORWF X,W"}, 1},
        {"PIC16F887", [] { GenXorwf("X", 1); }, {"\tXORWF X,F"}, 1},
        {"PIC16F887", [] { GenBtfss("X,3"); }, {"\tBTFSS X,3"}, 1},
        {"PIC16F887", [] { GenBtfss("X,3", 1); }, {"\tBTFSC X,3"}, 1},
        {"PIC16F887", [] { GenBtfsc("X,3"); }, {"\tBTFSC X,3"}, 1},
        {"PIC16F887", [] { GenBtfsc("X,3", 1); }, {"\tBTFSS X,3"}, 1},
        {"PIC16F887", [] { GenBsf("X,0"); }, {"\tBSF X,0"}, 1},
        {"PIC16F887", [] { GenBsf("X,0", 1); }, {"\tBCF X,0"}, 1},
        {"PIC16F887", [] { GenBcf("X,7"); }, {"\tBCF X,7"}, 1},
        {"PIC16F887", [] { GenBcf("X,7", 1); }, {"\tBSF X,7"}, 1},
    });
}

TEST(InstructionWriters, EnhancedAndPic18OnlyInstructions)
{
    // PIC18 counts 2 bytes per instruction and 4 for MOVFF and LFSR. It appends the access-bank
    // ",A" to file operands, writes rotates through carry as RLCF and RRCF, and makes RETFIE the
    // FAST form.
    RunRows({
        {"PIC16F1825", [] { GenSubwfb("X", 1, 1); }, {"\tSUBWFB X_1,F\t; f - W - /C -> f"}, 1},
        {"PIC16F1825", [] { GenSubwfb("X", 1, 0); }, {"\tSUBWFB X_1,W\t; f - W - /C -> W"}, 1},
        {"PIC16F1825", [] { GenAddwfc("X", 2, 1); }, {"\tADDWFC X_2,F\t; W + f + c -> f"}, 1},
        {"PIC16F1825", [] { GenAddwfc("X", 2, 0); }, {"\tADDWFC X_2,W\t; W + f + c -> W"}, 1},
        {"PIC16F1825", [] { GenMovwi("INDF0++"); }, {"\tMOVWI INDF0++"}, 1},
        {"PIC16F1825", [] { GenMoviw("FSR0++"); }, {"\tMOVIW FSR0++"}, 1},
        {"PIC16F1825", [] { GenMovlp(8); }, {"\tMOVLP 8"}, 1},
        {"PIC16F1825", [] { GenMovlb(3); }, {"\tMOVLB 3\t; bank 3"}, 1},
        {"PIC18F4520", [] { GenIncf("X", 1, 1); }, {"\tINCF X_1,F,A\t; f + 1 -> f"}, 2},
        {"PIC18F4520", [] { GenRlf("X", 0, 1); }, {"\tRLCF X,F,A"}, 2},
        {"PIC18F4520", [] { GenRrf("X", 1, 0); }, {"\tRRCF X_1,W,A"}, 2},
        {"PIC18F4520", [] { GenRlcf("X", 0, 0); }, {"\tRLCF X,W,A"}, 2},
        {"PIC18F4520", [] { GenRrcf("X", 0, 1); }, {"\tRRCF X,F,A"}, 2},
        {"PIC18F4520", [] { GenMulwf("X", 1); }, {"\tMULWF X_1,A\t; W * f -> PRODH:PRODL"}, 2},
        {"PIC18F4520", [] { GenClrf("X", 0); }, {"\tCLRF X,A\t; 0 -> f"}, 2},
        {"PIC18F4520", [] { GenCpfseq("X", 0); }, {"\tCPFSEQ X,A"}, 2},
        {"PIC18F4520", [] { GenCpfsgt("X", 1); }, {"\tCPFSGT X_1,A"}, 2},
        {"PIC18F4520", [] { GenCpfslt("X", 2); }, {"\tCPFSLT X_2,A"}, 2},
        {"PIC18F4520", [] { GenTstfsz("X", 0); }, {"\tTSTFSZ X,A"}, 2},
        {"PIC18F4520", [] { GenDcfsnz("X", 0, 1); }, {"\tDCFSNZ X,F,A"}, 2},
        {"PIC18F4520", [] { GenInfsnz("X", 0, 0); }, {"\tINFSNZ X,W,A"}, 2},
        {"PIC18F4520", [] { GenMovff("X,X_1"); }, {"\tMOVFF X,X_1"}, 4},
        {"PIC18F4520", [] { GenLfsr(0, 256); }, {"\tLFSR 0,256"}, 4},
        {"PIC18F4520", [] { GenRetfie(); },
         {"\tRETFIE FAST\t; FAST = restore STATUS,BSR,W-register, enable GIE/GIEH, PEIE/GIEL"}, 2},
        {"PIC18F4520", [] { GenNop(); }, {"\tNOP"}, 2},
    });
}

TEST(InstructionWriters, LiteralAndControlInstructions)
{
    // GenMovlw takes the selected byte of the value: 0x12345678 gives 0x78 = 120 at byte 0 and
    // 0x12 = 18 at byte 3. GenMovlwPlus1 adds one to that byte modulo 256, so 255 gives 0 and
    // 0x1200 at byte 1 gives 0x12 + 1 = 19. GenRetlw(4660 = 0x1234, 1, 7) returns 0x12 = 18 and
    // names index 7. BANKISEL writes nothing and counts nothing on the PIC16F84A.
    RunRows({
        {"PIC16F887", [] { GenMovlw(0x12345678, 0); }, {"\tMOVLW 120"}, 1},
        {"PIC16F887", [] { GenMovlw(0x12345678, 3); }, {"\tMOVLW 18"}, 1},
        {"PIC16F887", [] { GenMovlwPlus1(255, 0); }, {"\tMOVLW 0"}, 1},
        {"PIC16F887", [] { GenMovlwPlus1(0x1200, 1); }, {"\tMOVLW 19"}, 1},
        {"PIC16F887", [] { GenMovlwText("LOW BUF"); }, {"\tMOVLW LOW BUF"}, 1},
        {"PIC16F887", [] { GenIorlw(0x80, 0); }, {"\tIORLW 128"}, 1},
        {"PIC16F887", [] { GenAndlw(0xF00, 1); }, {"\tANDLW 15"}, 1},
        {"PIC16F887", [] { GenAddlw(5, 0); }, {"\tADDLW 5\t; k + W -> W"}, 1},
        {"PIC16F887", [] { GenSublw(0x300, 1); }, {"\tSUBLW 3\t; k - W -> W"}, 1},
        {"PIC16F887", [] { GenRetlw(4660, 1, 7); }, {"\tRETLW 18\t; // INDEX 7"}, 1},
        {"PIC16F887", [] { GenReturn(); }, {"\tRETURN"}, 1},
        {"PIC16F887", [] { GenRetfie(); }, {"\tRETFIE\t; Return From Interrupt and enable GIE"}, 1},
        {"PIC16F887", [] { GenSleep(); }, {"\tSLEEP"}, 1},
        {"PIC16F887", [] { GenClrwdt(); }, {"\tCLRWDT"}, 1},
        {"PIC12F509", [] { GenOption(); }, {"\tOPTION"}, 1},
        {"PIC12F509", [] { GenTris("GPIO"); }, {"\tTRIS GPIO"}, 1},
        {"PIC16F887", [] { GenBankisel("X"); }, {"\tBANKISEL X"}, 1},
        {"PIC16F84A", [] { GenBankisel("X"); }, {}, 0},
        {"PIC16F887", [] { GenGoto("$+1"); }, {"\tGOTO $+1"}, 1},
        {"PIC16F887", [] { GenGotoIndexed("X_LOOP", 4); GenLabel("X_LOOP_4"); }, {"\tGOTO X_LOOP_4", "X_LOOP_4:"}, 1},
        {"PIC16F887", [] { GenLabel("SUB"); GenCall("SUB"); }, {"SUB:", "\tCALL SUB"}, 1},
    });
}

// The scratch bytes of the baseline sequences, in bank 0.
void PlaceScratch()
{
    // The baseline sequences find their scratch bytes by these names in the RAM map.
    RamMap[0x18].Names = "SYS_WSAV";
    RamMap[0x19].Names = "SYS_TMP1";
}

TEST(InstructionWriters, BaselineWritesAddlwAndSublwAsSequences)
{
    // ADDLW becomes W saved to SYS_WSAV, the literal loaded, then added back. SUBLW stores W, puts
    // k into SYS_TMP1, reloads the saved W and subtracts, so SYS_TMP1 - W = k - W, in 5 words.
    RunRows({
        {"PIC12F509",
         [] { PlaceScratch(); GenAddlw(5, 0); },
         {"\tMOVWF SYS_WSAV", "\tMOVLW 5", "\tADDWF SYS_WSAV,W\t; W + f -> W"}, 3},
        {"PIC12F509",
         [] { PlaceScratch(); GenSublw(7, 0); },
         {"\tMOVWF SYS_WSAV", "\tMOVLW 7", "\tMOVWF SYS_TMP1", "\tMOVF SYS_WSAV,W", "\tSUBWF SYS_TMP1,W\t; f - W -> W"},
         5},
    });
}

TEST(InstructionWriters, Pic18JumpsChooseBranchesByDistance)
{
    struct TRow {
        bool Optimize;
        int32_t LabelAt; // byte address of the label; the jump stands at 4000
        const char* Goto;
        const char* Call;
        int32_t Counter; // after both
    };
    // With the jump at 4000, a label at 1956 is within reach of the short forms and one at 1952 is
    // not. RCALL is chosen even with Optimize off, BRA only with it on. Counters: GOTO 4 + RCALL 2
    // = 4006, BRA + RCALL = 4004, GOTO + CALL = 4008.
    for (const TRow& row : {TRow{false, 4100, "\tGOTO L", "\tRCALL L", 4006},
                            TRow{true, 4100, "\tBRA L", "\tRCALL L", 4004},
                            TRow{true, 4000 - 2048, "\tGOTO L", "\tCALL L", 4008},
                            TRow{true, 4000 - 2044, "\tBRA L", "\tRCALL L", 4004}}) {
        TEmitterDevice device("PIC18F4520", row.Optimize);
        ASSERT_TRUE(device.Loaded());
        GenClearLabels();
        StartEmitterPass();
        // GenRecordLabel records the name at the counter without writing text, so only the two
        // jumps appear. The counter is then set back to the jump's address.
        ProgramCounter = row.LabelAt;
        GenRecordLabel("L");
        ProgramCounter = 4000;
        GenGoto("L");
        const int32_t afterGoto = ProgramCounter;
        GenCall("L");
        EXPECT_EQ(TextLines(), (TLines{row.Goto, row.Call})) << row.LabelAt;
        EXPECT_EQ(ProgramCounter, row.Counter) << row.LabelAt << " goto ends at " << afterGoto;
    }
}

TEST(InstructionWriters, Pic18RelativeJumpIsAlwaysABranch)
{
    TEmitterDevice device("PIC18F4520", false);
    ASSERT_TRUE(device.Loaded());
    StartEmitterPass();
    // A "$"-relative target becomes a 2-byte BRA even with Optimize off.
    GenGoto("$+2");
    EXPECT_EQ(TextLines(), TLines{"\tBRA $+2"});
    EXPECT_EQ(ProgramCounter, 2);
}

TEST(InstructionWriters, CallLeavesTheBankUndeterminedAndRestoresThePage)
{
    TEmitterDevice device("PIC16F887", true);
    ASSERT_TRUE(device.Loaded());
    GenClearLabels();
    StartEmitterPass();
    // On the PIC16F887, 0x800 lies on page 1, so the call must set PCLATH bit 3 first.
    ProgramCounter = 0x800;
    GenRecordLabel("SUB");
    ProgramCounter = 0;
    GenUpdatePage(0);
    GenSetBank(1);
    GenCall("SUB");
    // The page bit is cleared again after the call, and CurBank becomes -1 because the called
    // routine may leave any bank selected.
    EXPECT_EQ(TextLines(), (TLines{"\tBSF PCLATH,3\t; Page 1", "\tCALL SUB", "\tBCF PCLATH,3\t; Page 0"}));
    EXPECT_EQ(CurBank, -1);
    EXPECT_EQ(CurPage, 0);
}

// A 12-bit CALL reaches only the first 256 words of a page: a routine past
// them is called through a vector written at the start of page 0, whose
// GOTO selects the routine's page. Where the vectors themselves lie past the
// first half, 103 names the routine, after the settled pass.
TEST(InstructionWriters, BaselineCallBeyondHalfAPageGoesThroughAVector)
{
    TEmitterDevice device("PIC12F509", true);
    ASSERT_TRUE(device.Loaded());
    TRecordingSink sink;
    struct TCase {
        int32_t SubAt;
        int32_t VectorsAt;
        std::vector<std::string> Vector; // the vector's lines; empty: a direct CALL
        bool Reported;
    };
    // 0x0FF and 0x2FF lie within the first 256 words of pages 0 and 1 and are called directly.
    // 0x100 and 0x300 need SYSCALL_0, whose GOTO selects page 1 for 0x300. Only with the vectors
    // moved to 0x100 is message 103 reported.
    const TCase cases[] = {
        {0x0FF, 1, {}, false},
        {0x100, 1, {"SYSCALL_0:", "\tGOTO SUB"}, false},
        {0x2FF, 1, {}, false},
        {0x300, 1, {"SYSCALL_0:", "\tBSF STATUS,PA0\t; Page 1", "\tGOTO SUB"}, false},
        {0x300, 0x100, {"SYSCALL_0:", "\tBSF STATUS,PA0\t; Page 1", "\tGOTO SUB"}, true},
    };
    for (const TCase& c : cases) {
        sink.Messages.clear();
        GenerateUntilSettled([&c] {
            GenUpdatePage(0);
            GenGoto("START");
            // NOP padding places the vectors at VectorsAt, and the pad at 400 places SUB at SubAt.
            while (ProgramCounter < c.VectorsAt)
                GenNop();
            // The vectors are written before the calls that need them, so only the repeated passes
            // of GenerateUntilSettled fill them in.
            WriteCallVectors();
            GenLabel("START");
            GenCall("SUB");
            GenReturn();
            while (ProgramCounter < c.SubAt)
                GenNop();
            GenLabel("SUB");
            GenReturn();
        });
        // The text is read only after the settled pass.
        const TLines lines = TextLines();
        const auto call = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("\tCALL"); });
        ASSERT_NE(call, lines.end()) << c.SubAt;
        EXPECT_EQ(*call, c.Vector.empty() ? "\tCALL SUB" : "\tCALL SYSCALL_0\t; SUB") << c.SubAt;
        if (!c.Vector.empty()) {
            const auto vector = std::find(lines.begin(), lines.end(), c.Vector.front());
            ASSERT_NE(vector, lines.end()) << c.SubAt;
            EXPECT_EQ(TLines(vector, vector + static_cast<std::ptrdiff_t>(c.Vector.size())), c.Vector) << c.SubAt;
        }
        // Back on the caller's page after a routine on page 1.
        if (c.SubAt >= 0x200) {
            EXPECT_EQ(*(call + 1), "\tBCF STATUS,PA0\t; Page 0") << c.SubAt;
        }
        // The messages are cleared per case, so the count belongs to this case alone.
        ASSERT_EQ(sink.Messages.size(), c.Reported ? 1u : 0u) << c.SubAt;
        if (c.Reported) {
            const std::string shown = sink.Messages[0].Heading + sink.Messages[0].Text;
            EXPECT_NE(shown.find("103"), std::string::npos) << shown;
            EXPECT_NE(shown.find("CALL SUB"), std::string::npos) << shown;
        }
    }
}

// A skipped call through a vector leaves the vector's page selected, a call
// made the routine's: the caller's page is selected again in full.
TEST(InstructionWriters, BaselineSkippedCallThroughAVectorSelectsTheCallersPageAgain)
{
    TEmitterDevice device("PIC12F509", true);
    ASSERT_TRUE(device.Loaded());
    GenerateUntilSettled([] {
        GenUpdatePage(0);
        GenGoto("START");
        WriteCallVectors();
        // START at 0x210 lies on page 1 of the PIC12F509, and SUB at 0x300 needs the vector.
        while (ProgramCounter < 0x210)
            GenNop();
        GenLabel("START");
        GenUpdatePage(ProgramCounter);
        GenBtfsc("STATUS,ZERO", 0);
        GenCall("SUB");
        GenGoto("START");
        while (ProgramCounter < 0x300)
            GenNop();
        GenLabel("SUB");
        GenReturn();
    });
    const TLines lines = TextLines();
    const auto call = std::find(lines.begin(), lines.end(), "\tCALL SYSCALL_0\t; SUB");
    ASSERT_NE(call, lines.end());
    EXPECT_EQ(*(call - 1), "\tBTFSC STATUS,ZERO");
    // BSF PA0 selects page 1 after the call whether or not BTFSC skipped it.
    EXPECT_EQ(*(call + 1), "\tBSF STATUS,PA0\t; Page 1");
}

// A routine that jumps through PCL into a table returns from the table, on
// the table's page, which may be any: the caller's page is selected again in
// full where the page bits are read next (a return, a label), and not at all
// where the next jump selects its own page first.
TEST(InstructionWriters, BaselineCallOfATableJumpSelectsTheCallersPageWhereItIsReadNext)
{
    // The PIC16F57 has PA0 and PA1, so a full page select takes two lines.
    TEmitterDevice device("PIC16F57", true);
    ASSERT_TRUE(device.Loaded());
    struct TCase {
        const char* Name;
        std::function<void()> Next;
        TLines Expected; // behind the call
    };
    // START at 0x210 is page 1, written as PA0 set and PA1 clear. MOVWF FSR does not read the page
    // bits, so the select waits behind it. FAR at 0x410 is page 2, and its GOTO selects that page
    // instead of the caller's.
    const TCase cases[] = {
        {"return", [] { GenReturn(); },
         {"\tMOVWF FSR", "\tBSF STATUS,PA0\t; Page 1", "\tBCF STATUS,PA1\t; Page 1", "\tRETURN"}},
        {"label", [] { GenLabel("NEXT"); },
         {"\tMOVWF FSR", "\tBSF STATUS,PA0\t; Page 1", "\tBCF STATUS,PA1\t; Page 1", "NEXT:"}},
        {"jump to page 2", [] { GenGoto("FAR"); },
         {"\tMOVWF FSR", "\tBCF STATUS,PA0\t; Page 2", "\tBSF STATUS,PA1\t; Page 2", "\tGOTO FAR"}},
    };
    for (const TCase& c : cases) {
        GenerateUntilSettled([&c] {
            GenUpdatePage(0);
            GenGoto("START");
            GenLabel("TABJMP");
            GenUpdatePage(ProgramCounter);
            // NoteTableJump marks TABJMP as a routine whose MOVWF PCL jumps into a table.
            NoteTableJump();
            GenMovwf("PCL", 0);
            while (ProgramCounter < 0x210)
                GenNop();
            GenLabel("START");
            GenUpdatePage(ProgramCounter);
            GenCall("TABJMP");
            GenMovwf("FSR", 0);
            c.Next();
            GenGoto("START");
            while (ProgramCounter < 0x410)
                GenNop();
            GenLabel("FAR");
            GenGoto("START");
        });
        TLines lines = TextLines();
        // Removing the empty lines around labels makes the four lines after the call contiguous.
        lines.erase(std::remove(lines.begin(), lines.end(), ""), lines.end());
        const auto call = std::find(lines.begin(), lines.end(), "\tCALL TABJMP");
        ASSERT_NE(call, lines.end()) << c.Name;
        // The call must have four lines behind it for the comparison below.
        ASSERT_GE(lines.end() - call, 5) << c.Name;
        EXPECT_EQ(TLines(call + 1, call + 5), c.Expected) << c.Name;
    }
}

TEST(InstructionWriters, BaselineWriteToFsrForgetsTheBank)
{
    TEmitterDevice device("PIC12F509", true);
    ASSERT_TRUE(device.Loaded());
    StartEmitterPass();
    GenSetBank(1);
    GenMovwf("FSR", 0);
    // A write to FSR leaves the tracked bank undetermined.
    EXPECT_EQ(CurBank, -1);
    GenSetBank(1);
    GenMovfW("FSR", 0); // reading leaves it
    // Reading FSR keeps the bank that was set.
    EXPECT_EQ(CurBank, 1);
}

} // namespace
