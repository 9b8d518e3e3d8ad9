// One source per core family that uses every emitter operation assembles
// without errors, and gpasm puts every label where the emitter counted it.

#include <gtest/gtest.h>

#include "EmitterProgram.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "support/RecordingSink.h"

namespace {

// The library routines the compound operations call, as empty stubs.
void WriteRoutineStubs()
{
    // Each stub is only a label and a return, so every CALL that the compound operations write
    // resolves when gpasm assembles the program; the program is only assembled here, never run, so
    // the stub bodies do not matter.
    for (const char* name : {"SYSMUL8", "SYSMUL16", "SYSMUL24", "SYSMUL32", "SYSDIV8", "SYSDIV16", "SYSDIV24",
                             "SYSDIV32", "T_SUB"}) {
        GenLabel(name);
        GenReturn();
    }
    GenLabel("T_TABLE");
    GenRetlw(4660, 1, 7);
    GenLabel("SYS_DELAY");
    // Marks the tracked bank as unknown at this called entry, so the access to SYS_TMP0 is written
    // with whatever selection an unknown bank needs.
    CurBank = -1;
    GenMovwf("SYS_TMP0", 0);
    GenLabel("SYS_DELAY_1");
    GenDecfsz("SYS_TMP0", 0, 1);
    GenGoto("SYS_DELAY_1");
    GenLabel("SYS_DELAY_4");
    GenReturn();
    // Baseline devices have no interrupts and no RETFIE, so only the other cores get the interrupt
    // stub.
    if (!Core12Bit) {
        GenLabel("T_ISR");
        GenRetfie();
    }
}

// Writes instructions that every core family accepts, mixing named and literal operands, with edge
// cases such as an empty comment and a NOP after each skip so that the skip has something to
// guard.
void WriteSharedInstructions()
{
    GenComment("every emitter");
    GenComment("");
    GenEmptyLine();
    GenErrorlevel(-302);
    GenErrorlevel(302);
    GenLabelIndexed("T_IDX", 2, "");
    GenBtfss("FLAG,0");
    GenBtfsc("FLAG,1", 1);
    GenBsf("FLAG,2");
    GenBcf("DST,3", 1);
    GenClrf("BUF", 1);
    GenIncf("SRC", 1, 1);
    GenDecf("SRC", 0, 0);
    GenComf("BUF", 2, 1);
    GenIncfsz("COUNT", 0, 1);
    GenNop();
    GenDecfsz("COUNT", 0, 0);
    GenNop();
    GenSwapf("DST", 1);
    GenRlf("SRC", 1, 1);
    GenRrf("SRC", 0, 0);
    GenMovf("DST", 0, 1);
    GenMovfW("SRC", 1);
    GenMovwf("BUF", 0);
    GenSubwf("SRC", 0, 1);
    GenAddwf("SRC", 1, 0);
    GenIorwf("DST", 1);
    GenXorwf("DST", 0);
    GenMovlw(0x1234, 1);
    GenMovlwPlus1(255, 0);
    GenMovlwText("LOW BUF");
    GenIorlw(3, 0);
    GenAndlw(0xF0, 0);
    GenAddlw(5, 0);
    GenSublw(9, 0);
    GenClrwdt();
    GenSleep();
    GenLine("\tNOP");
    GenAddPC(1);
    // A forward jump to a label written a few lines later, and an indexed jump to the indexed
    // label written above, test labels resolved both before and after their use.
    GenGoto("T_FWD");
    GenGotoIndexed("T_IDX", 2);
    GenLabel("T_FWD");
    GenCall("T_SUB");
    GenCall("T_TABLE");
    GenSetupIndirect("BUF");
    GenIndirectAccess();
}

// Each edge check is paired with an exit of the same prefix; E2 passes the suffix "CHK", so the
// caller must write the label E2_CHK itself.
void WriteCompounds()
{
    GenEdgeCheck("E1", "FLAG,4", "FLAG,5", 0, "");
    GenIncf("COUNT", 0, 1);
    GenEdgeExit("E1", "FLAG,4", "FLAG,5", 0);
    GenEdgeCheck("E2", "FLAG,4", "FLAG,6", 1, "CHK");
    GenDecf("COUNT", 0, 1);
    GenLabel("E2_CHK");
    GenEdgeExit("E2", "FLAG,4", "FLAG,6", 1);
    GenCopyBit("SRC", 11, "DST,1", 0);
    GenCopyBit("SRC", 3, "DST,2", 1);
    GenAdd("OPA", "OPB", "SUM", 1);
    GenAdd("300", "OPB", "SUM", 0);
    // The width is 2 when the device has more than two RAM banks, otherwise 1.
    GenSub("OPA", "OPB", "SUM", static_cast<uint8_t>(std::min(2, PicDevice.RamBanks > 2 ? 2 : 1)));
    GenSub("1000", "OPB", "SUM", 1);
    // Widths 0 to 3 reach every SYSMUL and SYSDIV stub.
    for (uint8_t w = 0; w < 4; ++w) {
        GenMul("OPA", "OPB", "SUM", w);
        GenDiv("OPA", "7", "SUM", w);
    }
    // At 4 MHz these delays cover the empty, NOP, GOTO $+1, SYS_DELAY_4 and SYS_DELAY loop forms.
    for (const uint8_t us : {0, 1, 2, 5, 10, 200})
        GenDelay(us);
}

void WriteCoreInstructions()
{
    if (Core12Bit) {
        GenOption();
        GenTris("GPIO");
    }
    if (Core14BitEnh || Core16Bit) {
        GenSubwfb("SRC", 1, 1);
        GenAddwfc("SRC", 0, 0);
        GenMovlb(1);
        // Sets the tracked bank to match the MOVLB written just above; after MOVLP 0 the tracked
        // page is set the same way.
        CurBank = 1;
    }
    if (Core14BitEnh) {
        GenMovwi("INDF0++");
        GenMoviw("FSR0++");
        GenMovlp(0);
        CurPage = 0;
    }
    if (Core16Bit) {
        GenRlcf("SRC", 0, 1);
        GenRrcf("SRC", 1, 0);
        GenMulwf("DST", 0);
        GenMovff("SRC,DST");
        GenLfsr(0, 0x180);
        // Each compare or test skip is followed by a NOP, so no skip ends the sequence.
        GenCpfseq("DST", 0);
        GenNop();
        GenCpfsgt("DST", 0);
        GenNop();
        GenCpfslt("DST", 0);
        GenNop();
        GenTstfsz("DST", 0);
        GenNop();
        GenDcfsnz("COUNT", 0, 1);
        GenNop();
        GenInfsnz("COUNT", 0, 0);
        GenNop();
    }
}

class EveryEmitter : public ::testing::TestWithParam<const TCoreProfile*> {};

TEST_P(EveryEmitter, AssemblesAndPutsEveryLabelWhereItWasCounted)
{
    const TCoreProfile& profile = *GetParam();
    // Both optimize settings are run, because bank and page selection text differs between them,
    // and with it the instruction count.
    for (const bool optimize : {true, false}) {
        TEmitterDevice device(profile.Device, optimize);
        ASSERT_TRUE(device.Loaded()) << profile.Device;
        TRecordingSink sink;
        // The oscillator frequency decides which form each delay takes.
        ProjectSettings.OscFrequency = 4000000;
        PlaceCommonVariables(device, profile);
        device.PlaceVariable("OPA", profile.A, 4);
        device.PlaceVariable("OPB", profile.B, 4);
        device.PlaceVariable("SUM", profile.Results[0], 5);
        const std::string source = BuildProgram(device, profile, WriteRoutineStubs, [] {
            WriteSharedInstructions();
            WriteCoreInstructions();
            WriteCompounds();
            // Continue on the next page, and call back from there.
            GenPageStart(1);
            GenCall("T_SUB");
            GenGoto("T_FWD");
        });
        EXPECT_TRUE(sink.Messages.empty()) << sink.Messages.front().Text;
        TPicSim sim;
        const TAssembly assembly = sim.Assemble(source);
        EXPECT_TRUE(assembly.Ok) << profile.Device << " optimize " << optimize << "\n" << assembly.Errors;
        // Compares gpasm's label addresses with the addresses the emitter counted; a wrong size
        // count for any instruction would shift every later label.
        ExpectLabelsAtCountedAddresses(assembly);
    }
}

INSTANTIATE_TEST_SUITE_P(Cores, EveryEmitter,
                         ::testing::Values(&BaselineProfile, &MidRangeProfile, &EnhancedProfile, &Pic18Profile),
                         [](const auto& info) { return std::string(info.param->Device); });

} // namespace
