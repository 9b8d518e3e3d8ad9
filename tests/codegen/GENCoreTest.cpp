// Line format, program counter and the label table across passes.

#include <gtest/gtest.h>

#include "codegen/GEN.h"
#include "model/PlanGlobals.h"
#include "support/EmitterDevice.h"
#include "support/RecordingSink.h"

namespace {

// Tests the emitter's shared state through one fixture. Each test starts from a loaded PIC16F887
// with Optimize on, an empty label table, pass 1 and page 0 tracked. It then writes through the
// Gen calls and checks the accumulated AsmFile text, ProgramCounter, the label table and the
// LabelsMoved flag. Labels are recorded at the counter in one pass and looked up in later ones, so
// a forward reference reports a move until a later pass finds the same address. The recording sink
// collects the reported messages.
class EmitterCore : public ::testing::Test {
protected:
    TEmitterDevice device_{"PIC16F887", true};
    TRecordingSink sink_;
    void SetUp() override
    {
        ASSERT_TRUE(device_.Loaded());
        GenClearLabels();
        // PassCount is set before StartEmitterPass because reporting depends on the pass number,
        // as the duplicate-label test shows.
        PassCount = 1;
        StartEmitterPass();
        GenUpdatePage(0);
    }
};

TEST_F(EmitterCore, CommentEmptyLineRawLineAndErrorlevelHaveTheirExactText)
{
    GenComment("hello");
    GenComment("");
    GenEmptyLine();
    GenLine("\tORG 0");
    GenErrorlevel(-302);
    GenErrorlevel(302);
    GenErrorlevel(0);
    // An empty comment becomes a rule of 78 dashes. Errorlevels get an explicit sign, so 302
    // prints as +302 while 0 stays unsigned.
    EXPECT_EQ(AsmFile, "; hello\r\n;" + std::string(78, '-') + "\r\n\r\n\tORG 0\r\n\tERRORLEVEL -302\r\n"
                       "\tERRORLEVEL +302\r\n\tERRORLEVEL 0\r\n");
    // Comments, empty lines, raw lines and errorlevels occupy no program words.
    EXPECT_EQ(ProgramCounter, 0);
}

TEST_F(EmitterCore, LabelStandsBetweenEmptyLinesAndRecordsTheCounter)
{
    GenNop();
    GenLabel("HERE");
    GenLabelIndexed("T", 3, "_X");
    // GenLabelIndexed joins the name and index with an underscore and appends the suffix: "T", 3,
    // "_X" gives T_3_X.
    EXPECT_EQ(AsmFile, "\tNOP\r\n\r\nHERE:\r\n\r\n\r\nT_3_X:\r\n\r\n");
    // The NOP advanced the counter to 1, so both labels record 1.
    EXPECT_EQ(GenFindLabel("HERE"), 1);
    EXPECT_EQ(GenFindLabel("T_3_X"), 1);
    // A label's first definition, without an earlier lookup, does not set LabelsMoved.
    EXPECT_FALSE(LabelsMoved);
}

TEST_F(EmitterCore, ForwardLabelResolvesInTheSecondPass)
{
    auto body = [] {
        GenNop();
        GenGoto("LATER");
        GenNop();
        GenLabel("LATER");
    };
    body();
    // In pass 1 LATER is unknown when the GOTO is written, so the lookup sets LabelsMoved, while
    // the text still names the label.
    EXPECT_TRUE(LabelsMoved);
    EXPECT_NE(AsmFile.find("GOTO LATER"), std::string::npos);
    // The label table is kept between passes, so the GOTO now finds LATER at its pass-1 address.
    ++PassCount;
    StartEmitterPass();
    GenUpdatePage(0);
    body();
    EXPECT_FALSE(LabelsMoved);
    // NOP at 0, GOTO at 1 and NOP at 2 put LATER at 3.
    EXPECT_EQ(GenFindLabel("LATER"), 3);
}

TEST_F(EmitterCore, UnknownLabelGivesTheCounterAndAsksForAnotherPass)
{
    GenNop();
    EXPECT_EQ(GenFindLabel("NOWHERE"), 1);
    EXPECT_TRUE(LabelsMoved);
}

TEST_F(EmitterCore, DuplicateLabelMovesEveryPassAndIsReportedFromPassEleven)
{
    CurrentObjName = "G1: ";
    // Labels are never cleared in this loop, so every pass defines TWICE at 0 and then at 1
    // against the same table.
    for (PassCount = 1; PassCount <= 11; ++PassCount) {
        StartEmitterPass();
        GenLabel("TWICE");
        GenNop();
        GenLabel("TWICE");
        EXPECT_TRUE(LabelsMoved) << "pass " << PassCount;
        // Passes 1 to 10 stay silent; pass 11 yields two messages.
        EXPECT_EQ(sink_.Messages.size(), PassCount > 10 ? 2u : 0u) << "pass " << PassCount;
    }
    ASSERT_FALSE(sink_.Messages.empty());
    const std::string shown = sink_.Messages[0].Heading + sink_.Messages[0].Text;
    EXPECT_NE(shown.find("78"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Label ->TWICE<-"), std::string::npos) << shown;
    EXPECT_NE(shown.find("G1: "), std::string::npos) << shown;
}

TEST_F(EmitterCore, LabelLongerThan64CharactersIsNeverFound)
{
    const std::string name(70, 'L');
    GenLabel(name);
    // The flag is reset so that only the lookup below can set it.
    LabelsMoved = 0;
    GenFindLabel(name);
    EXPECT_TRUE(LabelsMoved);
    // Stored names are cut to 64 characters, so the 70-character lookup never matches.
    EXPECT_EQ(LabelList.back().Name, std::string(64, 'L'));
}

TEST_F(EmitterCore, ClearLabelsForgetsEveryLabel)
{
    GenLabel("A");
    GenClearLabels();
    EXPECT_TRUE(LabelList.empty());
    GenFindLabel("A");
    EXPECT_TRUE(LabelsMoved);
}

TEST_F(EmitterCore, ClearRenamesEmptiesTheIncludeRenames)
{
    IncRenameList.push_back({"OLD", "NEW"});
    GenClearRenames();
    EXPECT_TRUE(IncRenameList.empty());
}

TEST_F(EmitterCore, OpenStartsAnEmptyText)
{
    GenNop();
    // Opening returns true and discards the NOP's text written before it.
    EXPECT_TRUE(GenOpenAsmFile());
    EXPECT_TRUE(AsmFile.empty());
}

TEST(EmitterCounter, AddPcCountsWordsAndBytesOnPic18)
{
    struct TRow {
        const char* Device;
        int32_t Gotos; // counter after GenAddPC(3), GOTO, NOP with Optimize off
    };
    // On the 12-bit and 14-bit cores the count is in words: 3 + GOTO 1 + NOP 1 = 5. On PIC18 it is
    // in bytes: 3 words are 6, the long GOTO 4 and the NOP 2, giving 12.
    for (const TRow& row : {TRow{"PIC12F509", 5}, TRow{"PIC16F887", 5}, TRow{"PIC16F1825", 5}, TRow{"PIC18F4520", 12}}) {
        TEmitterDevice device(row.Device, false);
        ASSERT_TRUE(device.Loaded()) << row.Device;
        GenClearLabels();
        StartEmitterPass();
        GenUpdatePage(0);
        GenLabel("L");
        GenAddPC(3);
        GenGoto("L");
        GenNop();
        EXPECT_EQ(ProgramCounter, row.Gotos) << row.Device;
    }
}

} // namespace
