/*
 * Tests the RS flip-flop: its output over a sequence of set and reset levels under both
 * priorities, active-low pins, how the priority swaps which pin is S and which is R, its geometry
 * and drawn texts, the messages Check gives for open pins, and its current and old records. The
 * fixture clears the project before and after each test and holds a recording sink that collects
 * the messages Check emits. WriteOldBase and WriteOldPin build old-format records byte by byte for
 * the loader tests.
 */
#include "blocks/logic/ORSFF.h"

#include "blocks/logic/OKnoten.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RecordStream.h"
#include "support/RecordingCanvas.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

namespace {

class RSFlipFlop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearProject();
        CurrentPage = 0;
    }
    void TearDown() override { ClearProject(); }

    TORSFF* NewFlipFlop(uint8_t priority)
    {
        auto* flipFlop = static_cast<TORSFF*>(CreateObjectByType(otRSFF, 100, 100));
        flipFlop->SetPriority(priority);
        return flipFlop;
    }
    // The input pin that carries the description "S" or "R".
    static TOAnschluss* InputNamed(TORSFF& flipFlop, const std::string& description)
    {
        // The priority decides which physical pin is S, so tests look pins up by description. Any
        // description other than Upper's falls through to Lower.
        return flipFlop.Upper->Description == description ? flipFlop.Upper : flipFlop.Lower;
    }

    TRecordingSink sink;
};

// An old-generation element record: type, position, size, number and name.
void WriteOldBase(TPrjWriter& out, uint8_t type, uint16_t width, uint16_t height, const std::string& name)
{
    // Position (30,40), then the width written as two single bytes, low first, then height and
    // number 7.
    out.WriteByte(type);
    out.WriteWord(30);
    out.WriteWord(40);
    out.WriteByte(static_cast<uint8_t>(width & 0xFF));
    out.WriteByte(static_cast<uint8_t>(width >> 8));
    out.WriteWord(height);
    out.WriteWord(7);
    out.WriteShortString(name);
}

void WriteOldPin(TPrjWriter& out, uint8_t type, const std::string& name, uint8_t side, bool inverted)
{
    // A pin record is a base record of size zero followed by its side and inversion flag.
    WriteOldBase(out, type, 0, 0, name);
    out.WriteByte(side);
    out.WriteBool(inverted);
}

} // namespace

TEST_F(RSFlipFlop, SetResetAndHoldFollowThePriority)
{
    // One sequence of S and R levels, stepped on both priorities: the
    // dominant input wins while both are active; idle inputs hold the level.
    struct Step {
        // In the fourth row S and R are both active: reset-dominant gives 0 and set-dominant gives
        // 1. In the next row both are idle, so each keeps that level.
        bool s, r;
        bool resetDominant, setDominant; // the wanted output
    } steps[] = {
        {false, false, false, false}, {true, false, true, true},   {false, false, true, true},
        {true, true, false, true},    {false, false, false, true}, {false, true, false, false},
        {true, true, false, true},    {true, false, true, true},   {true, true, false, true},
        {false, true, false, false},  {false, false, false, false},
    };
    for (uint8_t priority : {rpResetDominant, rpSetDominant}) {
        TORSFF* flipFlop = NewFlipFlop(priority);
        flipFlop->SimReset();
        int row = 0;
        for (const Step& step : steps) {
            InputNamed(*flipFlop, "S")->SetValue(step.s);
            InputNamed(*flipFlop, "R")->SetValue(step.r);
            flipFlop->SimStep();
            // The same levels are checked against the column that matches the flip-flop's
            // priority.
            const bool want = priority == rpSetDominant ? step.setDominant : step.resetDominant;
            EXPECT_EQ(flipFlop->Output->GetValue(), want ? 1 : 0) << "priority " << int(priority) << " step " << row;
            ++row;
        }
    }
}

TEST_F(RSFlipFlop, InvertedPinsActLow)
{
    // In reset-dominant mode Lower is S.
    TORSFF* flipFlop = NewFlipFlop(rpResetDominant);
    flipFlop->Lower->Inverted = 1; // S active low
    flipFlop->Output->Inverted = 1;
    flipFlop->SimReset();
    // Value is the pin's level after inversion, while GetValue is the logical level before it.
    EXPECT_EQ(flipFlop->Output->Value, 1); // logical 0 on an inverted output
    // A raw 1 on an active-low S means S is inactive, so the output holds logical 0.
    flipFlop->Lower->SetValue(1);
    flipFlop->SimStep();
    EXPECT_EQ(flipFlop->Output->Value, 1);
    flipFlop->Lower->SetValue(0); // S active
    flipFlop->SimStep();
    EXPECT_EQ(flipFlop->Output->GetValue(), 1);
    EXPECT_EQ(flipFlop->Output->Value, 0);
}

TEST_F(RSFlipFlop, PriorityRenamesTheInputsWhileTheWiresStay)
{
    TORSFF* flipFlop = NewFlipFlop(rpResetDominant);
    EXPECT_EQ(flipFlop->Upper->Description, "R");
    EXPECT_EQ(flipFlop->Lower->Description, "S");
    EXPECT_EQ(flipFlop->Output->Description, "Y");
    auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 0, 0));
    // The node is wired to Upper to show that the connection stays on the same pin when the
    // priority swaps the descriptions.
    NodeConnect(node, flipFlop->Upper);
    flipFlop->SetPriority(rpSetDominant);
    EXPECT_EQ(flipFlop->Upper->Description, "S");
    EXPECT_EQ(flipFlop->Lower->Description, "R");
    EXPECT_EQ(flipFlop->Upper->Connected, node);
}

TEST_F(RSFlipFlop, BodyAndPinPlaces)
{
    TORSFF* flipFlop = NewFlipFlop(rpResetDominant);
    EXPECT_EQ(flipFlop->Name, "RS");
    EXPECT_EQ(flipFlop->Width, 50);
    EXPECT_EQ(flipFlop->Height, 40);
    // Pins are placed by their middle; the stored corner is 10 left and 5 up.
    EXPECT_EQ(flipFlop->Upper->Y, 5);
    EXPECT_EQ(flipFlop->Lower->Y, 25);
    EXPECT_EQ(flipFlop->Output->X, 30);
    EXPECT_EQ(flipFlop->Output->Y, 15);

    TRecordingCanvas canvas;
    flipFlop->Name = "RS4";
    flipFlop->Draw(canvas, 0, 0);
    std::vector<std::string> texts;
    for (const TDrawOp& text : canvas.OfKind("text"))
        texts.push_back(text.Text);
    // Each of the name and the three descriptions must appear among the drawn texts.
    for (const char* want : {"RS4", "R", "S", "Y"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
}

TEST_F(RSFlipFlop, CheckNamesEveryOpenPin)
{
    TORSFF* flipFlop = NewFlipFlop(rpSetDominant);
    flipFlop->Name = "RS1";
    flipFlop->Check();
    // In set-dominant mode Upper is S, so S is reported before R, both under "Fehler 18". The open
    // output Y follows as "Fehler 17". Each text starts with the block name and the pin
    // description.
    ASSERT_EQ(sink.Messages.size(), 3u);
    EXPECT_EQ(sink.Messages[0].Heading, "Fehler 18");
    EXPECT_NE(sink.Messages[0].Text.find("RS1: S "), std::string::npos) << sink.Messages[0].Text;
    EXPECT_NE(sink.Messages[1].Text.find("RS1: R "), std::string::npos) << sink.Messages[1].Text;
    EXPECT_EQ(sink.Messages[2].Heading, "Fehler 17");
    EXPECT_NE(sink.Messages[2].Text.find("RS1: Y "), std::string::npos) << sink.Messages[2].Text;

    sink.Messages.clear();
    flipFlop->Upper->Name = "RB.0";
    flipFlop->Lower->Name = "RB.1";
    flipFlop->Output->Name = "RD.0";
    flipFlop->Check();
    EXPECT_TRUE(sink.Messages.empty());
}

TEST_F(RSFlipFlop, RecordRoundTripAndCorruptPriority)
{
    TORSFF* flipFlop = NewFlipFlop(rpSetDominant);
    flipFlop->Upper->Name = "RB.0";
    flipFlop->Output->Inverted = 1;
    TPrjWriter out;
    flipFlop->Save(out);
    const std::vector<uint8_t> bytes = out.Bytes();
    // The priority is the last byte of the record.
    ASSERT_EQ(bytes.back(), rpSetDominant);

    TORSFF copy(0, 0);
    TPrjReader in(bytes);
    copy.Load(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(copy.Priority, rpSetDominant);
    EXPECT_EQ(copy.Upper->Name, "RB.0");
    EXPECT_EQ(copy.Upper->Description, "S");
    EXPECT_EQ(copy.Output->Inverted, 1);
    TPrjWriter again;
    copy.Save(again);
    // Saving the loaded copy has to reproduce the original bytes exactly.
    EXPECT_EQ(again.Bytes(), bytes);

    std::vector<uint8_t> bad = bytes;
    // Priority 2 is neither of the two known values, so Load must throw.
    bad.back() = 2;
    TORSFF target(0, 0);
    TPrjReader badIn(bad);
    EXPECT_THROW(target.Load(badIn), PrjIOError);
}

TEST_F(RSFlipFlop, OldRecordReadsPinsInOrderAndDropsTheTail)
{
    TPrjWriter out;
    WriteOldBase(out, otRSFF, 50, 40, "RS9");
    // The old format stores the lower pin first, then the upper pin, then the output.
    WriteOldPin(out, otInput, "RB.1", psLeft, false); // lower
    WriteOldPin(out, otInput, "RB.0", psLeft, true);  // upper
    WriteOldPin(out, otOutput, "RD.2", psRight, false);
    out.WriteByte(3); // page
    // After the page come 255 filler bytes. Remaining() being 0 shows the loader reads all of
    // them.
    for (int i = 0; i < 255; ++i)
        out.WriteByte(0xEE);
    TORSFF flipFlop(0, 0);
    TPrjReader in(out.Bytes());
    flipFlop.LoadOld(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(flipFlop.Name, "RS9");
    EXPECT_EQ(flipFlop.Page, 3);
    EXPECT_EQ(flipFlop.Lower->Name, "RB.1");
    EXPECT_EQ(flipFlop.Upper->Name, "RB.0");
    EXPECT_EQ(flipFlop.Upper->Inverted, 1);
    EXPECT_EQ(flipFlop.Output->Name, "RD.2");
    // The old record carries no priority, so the block keeps reset-dominant and Upper keeps the
    // description R.
    EXPECT_EQ(flipFlop.Priority, rpResetDominant);
    EXPECT_EQ(flipFlop.Upper->Description, "R");
}
