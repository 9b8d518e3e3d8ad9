/*
 * Tests the universal copy block: turning text into bytes and the RETLW table built from them, the
 * code for value rows, the modes that decide when copying happens, renaming, the clock pin, saving
 * and loading, simulation, and Check's range test. Code tests reset the emitter with
 * StartEmitterPass, call one generation stage, then read AsmFile through Instructions or check
 * ProgramCounter.
 */
#include "blocks/periph/OUniCopy.h"

#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "support/PlanFixture.h"
#include "support/EmitterDevice.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

class CopyBlock : public TPlanTest {
protected:
    TOUniCopy* NewCopy(uint8_t mode, std::vector<TCopyEntry> entries)
    {
        // Layout runs after the fields are set, so pin visibility matches the mode.
        auto* copy = static_cast<TOUniCopy*>(CreateObjectByType(otUNICOPY, 100, 100));
        copy->Name = "CPY1";
        copy->Mode = mode;
        copy->Entries = std::move(entries);
        copy->Layout();
        return copy;
    }
};

// The instructions of AsmFile as "MNEMONIC OPERAND", labels as "LABEL:".
std::vector<std::string> Instructions()
{
    // Reduces each AsmFile line to its first two words after cutting CRs and ';' comments. Lines
    // with no word left are dropped, and an operand containing spaces keeps only its first part.
    std::vector<std::string> out;
    std::istringstream text(AsmFile);
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string code = line.substr(0, line.find(';'));
        std::istringstream words(code);
        std::string mnemonic, operand;
        if (!(words >> mnemonic))
            continue;
        words >> operand;
        out.push_back(operand.empty() ? mnemonic : mnemonic + " " + operand);
    }
    return out;
}

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

TEST_F(CopyBlock, TextWithCrAndEndMarkInFourRowsGivesCountThenCodes)
{
    TEmitterDevice device("PIC16F887", false);
    ASSERT_TRUE(device.Loaded());
    TOUniCopy* copy = NewCopy(cmAlways, {});
    copy->CopyText = true;
    copy->Text = "AB";
    copy->WithCR = true;
    // With CR and the end mark, which a new block has on, "AB" becomes 'A', 'B', 13, 0.
    const std::string bytes = CopyTextBytes(copy->Text, copy->WithCR, copy->WithLF, copy->EndMark);
    ASSERT_EQ(bytes, std::string("AB\r\0", 4));
    EXPECT_EQ(CopyTextBytes("A\u00E4\u00B0", false, false, true), std::string("A\xE4\xB0\0", 4));
    // A "#228#" escape gives the code 228 and the euro sign becomes 0x80, each as a single byte.
    EXPECT_EQ(CopyTextBytes("#228#\u20AC", false, false, false), "\xE4\x80");
    for (size_t i = 0; i < bytes.size(); ++i)
        copy->AddEntry(std::to_string(static_cast<uint8_t>(bytes[i])), "T" + std::to_string(i));
    StartEmitterPass();
    copy->GenAfterMain();
    std::vector<std::string> table;
    for (const std::string& line : Instructions())
        if (line.starts_with("RETLW"))
            table.push_back(line);
    // The table starts with the row count, 4, then returns the four codes in order.
    EXPECT_EQ(table, (std::vector<std::string>{"RETLW 4", "RETLW 65", "RETLW 66", "RETLW 13", "RETLW 0"}));
    EXPECT_NE(AsmFile.find("CPY1"), std::string::npos) << AsmFile;
}

TEST_F(CopyBlock, ValueRowsWriteMovfMovlwOrClrf)
{
    TEmitterDevice device("PIC16F887", false);
    ASSERT_TRUE(device.Loaded());
    device.PlaceVariable("SRC", 0x20);
    device.PlaceVariable("lower", 0x21);
    for (const char* target : {"A", "B", "C", "D", "E"})
        device.PlaceVariable(target, 0x30 + (target[0] - 'A'));
    // %101 is binary 5 and loads through MOVLW, 0 becomes CLRF, a named variable is read with
    // MOVF, and 200 is a plain literal. "lower" is read as a variable despite its case.
    TOUniCopy* copy = NewCopy(cmAlways, {{"%101", "A"}, {"0", "B"}, {"SRC", "C"}, {"200", "D"}, {"lower", "E"}});
    StartEmitterPass();
    copy->GenMain();
    const std::vector<std::string> code = Instructions();
    for (const char* line : {"MOVLW 5", "MOVWF A", "CLRF B", "MOVF SRC,W", "MOVWF C", "MOVLW 200", "MOVWF D",
                             "MOVF lower,W", "MOVWF E"})
        EXPECT_TRUE(Has(code, line)) << line << "\n" << AsmFile;
    // Only a zero source gets CLRF, so A's 5 must not.
    EXPECT_FALSE(Has(code, "CLRF A"));
}

TEST_F(CopyBlock, NoRowsWriteNoCodeNotEvenTheEdgeFrame)
{
    TEmitterDevice device("PIC16F887", false);
    ASSERT_TRUE(device.Loaded());
    TOUniCopy* copy = NewCopy(cmOnClock, {});
    // A triggered block with a named clock and text copying on, but with no rows, must still write
    // nothing.
    copy->Clk->Name = "RB.0";
    copy->CopyText = true;
    StartEmitterPass();
    copy->GenMain();
    copy->GenAfterMain();
    // Instructions drops blank and comment-only lines, so this loop passes only when no
    // instruction was written at all.
    for (const std::string& line : Instructions())
        EXPECT_TRUE(line.starts_with(";") || line.empty()) << line;
    EXPECT_EQ(ProgramCounter, 0);
}

TEST_F(CopyBlock, EndOfInitModeCopiesInTheInitialisationOnly)
{
    TEmitterDevice device("PIC16F887", false);
    ASSERT_TRUE(device.Loaded());
    device.PlaceVariable("A", 0x30);
    TOUniCopy* copy = NewCopy(cmEndOfInit, {{"7", "A"}});
    StartEmitterPass();
    // In end-of-init mode the main stage writes nothing and the copy comes from GenInitEnd; in
    // cmAlways, GenInitEnd writes nothing.
    copy->GenMain();
    EXPECT_EQ(ProgramCounter, 0);
    copy->GenInitEnd();
    EXPECT_TRUE(Has(Instructions(), "MOVLW 7"));
    copy->Mode = cmAlways;
    StartEmitterPass();
    copy->GenInitEnd();
    EXPECT_EQ(ProgramCounter, 0);
}

TEST_F(CopyBlock, RenamingAVariableChangesItsRowsButNotToANumberOrAutomaticName)
{
    TOUniCopy* copy = NewCopy(cmAlways, {{"X", "Y"}, {"Y", "X"}, {"5", "Z"}});
    // A rename follows in source and target alike and leaves the literal 5 untouched.
    copy->NameChanged("X", "SPEED");
    EXPECT_EQ(copy->Entries, (std::vector<TCopyEntry>{{"SPEED", "Y"}, {"Y", "SPEED"}, {"5", "Z"}}));
    // None of these names is taken: a number, an empty name, "S17" and a pin name all leave Y in
    // place.
    for (const char* name : {"12", "", "S17", "RB.1"})
        copy->NameChanged("Y", name);
    EXPECT_EQ(copy->Entries[0].Target, "Y");
}

TEST_F(CopyBlock, ClockPinIsThereOnlyInTriggeredMode)
{
    TOUniCopy* copy = NewCopy(cmAlways, {{"1", "A"}});
    EXPECT_EQ(copy->Clk->Visible, 0);
    // CLK shows only after Layout follows the mode change, and Check then reports the open clock
    // input as 18.
    copy->Mode = cmOnClock;
    copy->Layout();
    EXPECT_EQ(copy->Clk->Visible, 1);
    copy->Check();
    EXPECT_TRUE(Shown(18)) << "an open clock input";
}

TEST_F(CopyBlock, RecordRoundTripKeepsRowsAndTextAndRefusesCorruptFields)
{
    TOUniCopy* copy = NewCopy(cmOnClock, {{"65", "T0"}, {"%11", "T1"}});
    copy->CopyText = true;
    copy->Text = "A#66";
    copy->WithLF = true;
    TPrjWriter out;
    copy->Save(out);
    TOUniCopy back(0, 0);
    TPrjReader in(out.Bytes());
    back.Load(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(back.Mode, cmOnClock);
    EXPECT_EQ(back.Clk->Visible, 1);
    EXPECT_TRUE(back.CopyText);
    EXPECT_FALSE(back.WithCR);
    EXPECT_TRUE(back.WithLF);
    // EndMark keeps the new block's default, true, through the round trip.
    EXPECT_TRUE(back.EndMark);
    EXPECT_EQ(back.Text, "A#66");
    EXPECT_EQ(back.Entries, copy->Entries);
    TPrjWriter again;
    back.Save(again);
    EXPECT_EQ(again.Bytes(), out.Bytes());

    // Mode byte after the base record (which ends with the CLK pin's record).
    const size_t mode = out.Bytes().size() - (1 + 4 + 1 + 4 + 2 + (1 + 2 + 1 + 2) + (1 + 3 + 1 + 2));
    ASSERT_EQ(out.Bytes()[mode], cmOnClock);
    std::vector<uint8_t> bad = out.Bytes();
    // 3 is no mode, so Load must throw.
    bad[mode] = 3;
    TPrjReader badMode(bad);
    TOUniCopy target(0, 0);
    EXPECT_THROW(target.Load(badMode), PrjIOError);
    bad = out.Bytes();
    bad[mode + 1 + 4 + 1 + 4] = 0xFF; // the row count
    bad[mode + 1 + 4 + 1 + 4 + 1] = 0xFF;
    TPrjReader badCount(bad);
    // A count of 0xFFFF rows is more than the record holds and must throw.
    EXPECT_THROW(target.Load(badCount), PrjIOError);
}

TEST_F(CopyBlock, SimulationCopiesAtStartAlwaysOrOnTheClockEdge)
{
    for (const char* name : {"SRC", "A", "B", "C"})
        DeclareSignal(name, 1, false, 0);
    *FindSignal("SRC") = 9;
    TOUniCopy* once = NewCopy(cmEndOfInit, {{"SRC", "A"}});
    TOUniCopy* always = NewCopy(cmAlways, {{"SRC", "B"}});
    TOUniCopy* clocked = NewCopy(cmOnClock, {{"SRC", "C"}});
    for (TOUniCopy* copy : {once, always, clocked})
        copy->SimReset();
    // On the first step CLK is low: end-of-init and always copy 9, while the clocked block waits
    // for an edge.
    for (TOUniCopy* copy : {once, always, clocked})
        copy->SimStep();
    EXPECT_EQ(*FindSignal("A"), 9u);
    EXPECT_EQ(*FindSignal("B"), 9u);
    EXPECT_EQ(*FindSignal("C"), 0u);
    *FindSignal("SRC") = 4;
    // Raising CLK gives the edge the clocked block copies on; the end-of-init block does not copy
    // again and keeps 9.
    clocked->Clk->Value = 1;
    for (TOUniCopy* copy : {once, always, clocked})
        copy->SimStep();
    EXPECT_EQ(*FindSignal("A"), 9u) << "copied once at start";
    EXPECT_EQ(*FindSignal("B"), 4u);
    EXPECT_EQ(*FindSignal("C"), 4u) << "rising edge";
    *FindSignal("SRC") = 5;
    // CLK stays high, so there is no edge, and C keeps 4 although SRC is now 5.
    clocked->SimStep();
    EXPECT_EQ(*FindSignal("C"), 4u) << "no new edge";
}

// A project written before the dialog refused such values still holds them:
// Check names the row instead of letting the byte be cut.
TEST_F(CopyBlock, CheckRefusesAValueRowOneByteCannotHold)
{
    // Only the rows 300 and "1x" are faulty, and 43 and 21 are the only two messages Check shows;
    // 255 still fits a byte.
    TOUniCopy* copy = NewCopy(cmAlways, {{"SRC", "A"}, {"255", "B"}, {"300", "C"}, {"1x", "D"}});
    copy->Check();
    EXPECT_TRUE(Shown(43));
    EXPECT_TRUE(Shown(21));
    EXPECT_EQ(Sink.Messages.size(), 2u);
    Sink.Messages.clear();
    copy->CopyText = true; // text rows hold codes the dialog wrote
    // In text mode, a row with the code 65 raises nothing.
    copy->Entries = {{"65", "A"}};
    copy->Check();
    EXPECT_TRUE(Sink.Messages.empty());
}
