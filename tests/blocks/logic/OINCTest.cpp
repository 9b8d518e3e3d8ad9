/*
 * Tests TOINC, a block that copies a text file into the generated assembly during one chosen code
 * phase. The fixture points ProjectFileName into a temporary folder, so relative include names
 * resolve there, and restores it afterwards. The tests cover defaults and path resolution, the
 * current and old record layouts, drawing, the interrupt requirement, insertion and length
 * tracking across emitter passes, a missing file, and how a chosen file name is stored.
 */
#include "blocks/logic/OINC.h"

#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"
#include "support/EmitterDevice.h"
#include "support/OldRecordBytes.h"
#include "support/RecordingCanvas.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace {

class IncludeBlock : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearProject();
        CurrentPage = 0;
        // IncludePath resolves relative names against this project path, so the original value is
        // kept and restored in TearDown.
        savedProject_ = ProjectFileName;
        ProjectFileName = (dir.Path() / "plan.pic").string();
    }
    void TearDown() override
    {
        ProjectFileName = savedProject_;
        ClearProject();
    }

    TOINC* NewBlock(uint8_t phase, const std::string& file)
    {
        auto* block = static_cast<TOINC*>(CreateObjectByType(otINC, 100, 100));
        block->Phase = phase;
        block->FileName = file;
        return block;
    }

    void WriteInclude(const std::string& name, const std::string& text)
    {
        // Binary mode keeps the LF line ends exactly as written in the test text.
        std::ofstream(dir.Path() / name, std::ios::binary) << text;
    }

    TTempDir dir;
    TRecordingSink sink;
    std::string savedProject_;
};

// Runs every code phase of the block once, as the source writer does.
void RunAllPhases(TOINC& block)
{
    block.GenDefinitions();
    block.GenInitStart();
    block.GenInitEnd();
    block.GenInterrupt();
    block.GenMainStart();
    block.GenSubroutines();
    block.GenMain();
}

// The next search starts one character after each hit, so overlapping occurrences are counted as
// well.
size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

// A relative FileName resolves into the project folder, while an absolute one is returned
// unchanged.
TEST_F(IncludeBlock, NewBlockInsertsIncludeIncAtTheStartOfMain)
{
    TOINC block(0, 0);
    EXPECT_EQ(block.Typ, otINC);
    EXPECT_EQ(block.Name, "IC");
    EXPECT_EQ(block.Phase, ipMainStart);
    EXPECT_EQ(block.FileName, "Include.inc");
    EXPECT_EQ(block.Length, 0);
    EXPECT_EQ(block.Height, 50);
    EXPECT_EQ(block.IncludePath(), (dir.Path() / "Include.inc").string());
    block.FileName = "/elsewhere/x.inc";
    EXPECT_EQ(block.IncludePath(), "/elsewhere/x.inc");
}

TEST_F(IncludeBlock, RecordRoundTripAndCorruptPhase)
{
    TOINC* block = NewBlock(ipSubroutines, "lib/code.inc");
    block->Length = 513;
    TPrjWriter out;
    block->Save(out);
    std::vector<uint8_t> bytes = out.Bytes();
    // The record ends with the phase byte, a two-byte length and a short string (one length byte
    // plus the characters). For "lib/code.inc" (12 characters) the phase byte is 16 bytes from the
    // end.
    const size_t phaseAt = bytes.size() - 3 - 1 - block->FileName.size();
    ASSERT_EQ(bytes[phaseAt], ipSubroutines);
    // The length is stored low byte first: 513 is written as 0x01 then 0x02.
    EXPECT_EQ(bytes[phaseAt + 1] | bytes[phaseAt + 2] << 8, 513);

    TOINC copy(0, 0);
    TPrjReader in(bytes);
    copy.Load(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(copy.Phase, ipSubroutines);
    EXPECT_EQ(copy.Length, 513);
    EXPECT_EQ(copy.FileName, "lib/code.inc");

    // IncludePhaseCount is one past the last valid phase, so Load must refuse it.
    bytes[phaseAt] = IncludePhaseCount;
    TOINC target(0, 0);
    TPrjReader badIn(bytes);
    EXPECT_THROW(target.Load(badIn), PrjIOError);
}

// The old record holds phase, name, page byte and length word, followed by 253 filler bytes.
// LoadOld must consume all of them.
TEST_F(IncludeBlock, OldRecordAndCorruptPhase)
{
    TPrjWriter out;
    WriteOldBase(out, otINC, 90, "IC");
    out.WriteByte(ipInterrupt);
    out.WriteShortString("old.inc");
    out.WriteByte(3); // page
    out.WriteWord(12);
    for (int k = 0; k < 253; ++k)
        out.WriteByte(0x55);
    TOINC block(0, 0);
    TPrjReader in(out.Bytes());
    block.LoadOld(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(block.Phase, ipInterrupt);
    EXPECT_EQ(block.FileName, "old.inc");
    EXPECT_EQ(block.Page, 3);
    EXPECT_EQ(block.Length, 12);

    std::vector<uint8_t> bad = out.Bytes();
    // Counting back from the end past the filler, the length word, the page byte and the 8-byte
    // short string "old.inc" lands on the phase byte.
    bad[bad.size() - 253 - 2 - 1 - 8 - 1] = 200;
    TOINC target(0, 0);
    TPrjReader badIn(bad);
    EXPECT_THROW(target.LoadOld(badIn), PrjIOError);
}

TEST_F(IncludeBlock, DrawsPhaseAndBareFileNameAndFitsItsWidth)
{
    TOINC* block = NewBlock(ipMain, "/some/folder/averylongname.inc");
    TRecordingCanvas canvas;
    block->Draw(canvas, 0, 0);
    // The width is 6 per character of the longest text plus 30. The bare name "averylongname.inc"
    // has 17 characters, giving 132.
    EXPECT_EQ(block->Width, 6 * 17 + 30);
    bool phase = false;
    bool file = false;
    for (const TDrawOp& text : canvas.OfKind("text")) {
        // The phase text is drawn at Y+5 and the bare file name, without its folders, at Y+25.
        phase |= text.Text == "Main moveable" && text.X1 == 115 && text.Y1 == 105;
        file |= text.Text == "averylongname.inc" && text.X1 == 115 && text.Y1 == 125;
    }
    EXPECT_TRUE(phase);
    EXPECT_TRUE(file);
    // The names are listed in phase order, from 0 up to IncludePhaseCount - 1.
    const std::string texts[] = {"Start-Init", "End-Init", "Interrupt", "Main(start)", "Subroutine", "Definitions",
                                 "Main moveable"};
    for (uint8_t p = 0; p < IncludePhaseCount; ++p)
        EXPECT_EQ(IncludePhaseText(p), texts[p]);
}

TEST_F(IncludeBlock, OnlyTheInterruptPhaseNeedsTheInterruptRoutine)
{
    for (uint8_t p = 0; p < IncludePhaseCount; ++p) {
        // The flag is cleared before each phase and again at the end so that the global does not
        // carry into other tests.
        NeedInterrupt = false;
        uint16_t temp = 0;
        NewBlock(p, "x.inc")->CollectRequirements(temp);
        EXPECT_EQ(NeedInterrupt, p == ipInterrupt) << int(p);
    }
    NeedInterrupt = false;
}

TEST_F(IncludeBlock, InsertsOnlyInItsOwnPhaseAndCountsTheLength)
{
    // The file is written in lowercase with LF line ends. The checks below expect "\tNOP" with
    // CRLF, so the inserted lines come out in that form.
    WriteInclude("three.inc", "\tnop\n\tnop\n\tnop\n");
    TEmitterDevice device("PIC16F887", true);
    for (uint8_t p = 0; p < IncludePhaseCount; ++p) {
        TOINC* block = NewBlock(p, "three.inc");
        // Each pass starts fresh, and LabelsMoved is zeroed so that only this pass's moves are
        // counted.
        StartEmitterPass();
        LabelsMoved = 0;
        // Every Gen method runs, yet the file must appear only once, in the block's own phase.
        RunAllPhases(*block);
        EXPECT_EQ(Count(AsmFile, ";---> three.inc"), 1u) << int(p);
        EXPECT_EQ(Count(AsmFile, "\tNOP\r\n"), 3u) << int(p);
        EXPECT_NE(AsmFile.find(";  Calculated length = 3\r\n"), std::string::npos) << int(p);
        EXPECT_TRUE(std::regex_search(AsmFile, std::regex(";  Calculated PC = [0-9A-F]{6}\r\n"))) << int(p);
        EXPECT_NE(AsmFile.find("\tERRORLEVEL -306\r\n\tERRORLEVEL -302\r\n"), std::string::npos) << int(p);
        EXPECT_EQ(block->Length, 3);
        EXPECT_EQ(LabelsMoved, 1) << "a new length moves the labels behind it";
        // The first pass changes Length from 0 to 3 and moves the labels once. The second pass
        // below sees the same length and moves none.
        EXPECT_EQ(CurBank, -1);

        StartEmitterPass();
        LabelsMoved = 0;
        RunAllPhases(*block);
        EXPECT_EQ(LabelsMoved, 0) << "an unchanged length settles";
    }
    EXPECT_TRUE(sink.Messages.empty());
}

// A missing file reports one "Fehler 85" message naming the file. It also resets Length from 5 to
// 0, and that change counts as a label move.
TEST_F(IncludeBlock, MissingFileIsReportedAndInsertsNothing)
{
    TEmitterDevice device("PIC16F887", true);
    TOINC* block = NewBlock(ipMainStart, "gone.inc");
    block->Length = 5;
    StartEmitterPass();
    block->GenMainStart();
    EXPECT_EQ(block->Length, 0);
    EXPECT_EQ(LabelsMoved, 1);
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Heading, "Fehler 85");
    EXPECT_NE(sink.Messages[0].Text.find("gone.inc\" !"), std::string::npos);
}

// Only a file directly in the project folder is stored bare. A subfolder or any other folder keeps
// the full path.
TEST_F(IncludeBlock, ChosenFileInTheProjectFolderIsStoredBare)
{
    EXPECT_EQ(TOINC::FileEntryFor((dir.Path() / "mine.inc").string()), "mine.inc");
    const std::string outside = (dir.Path() / "sub" / "mine.inc").string();
    EXPECT_EQ(TOINC::FileEntryFor(outside), outside);
    EXPECT_EQ(TOINC::FileEntryFor("/other/mine.inc"), "/other/mine.inc");
}
