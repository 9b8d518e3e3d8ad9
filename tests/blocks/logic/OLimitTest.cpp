/*
 * Tests a limiter block that clamps an input to an upper and a lower limit and sets a top or
 * bottom flag when it clamps. Each limit is held as text, either a number or a variable name. The
 * simulation tests give the block's pins names from the fixture's SignalList, call SimReset to
 * link them and then call SimStep. Other tests cover the saved record and the older record layout,
 * the drawing, Check messages and the PIC assembly that GenMain emits.
 */
#include "blocks/logic/OLimit.h"

#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "support/EmitterDevice.h"
#include "support/OldRecordBytes.h"
#include "support/RecordingCanvas.h"
#include "support/ElementFixture.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Limiter : public TElementTest {
protected:
    // Builds a limiter named LM1, which is the prefix of the labels in the emitted code. The width
    // code maps 0 to 8 bits, 1 to 16, 2 to 24 and 3 to 32, as the tables and the drawn width text
    // below show. Layout runs after the fields are set.
    TOLimit* NewLimiter(uint8_t width, const std::string& upper, const std::string& lower)
    {
        auto* block = static_cast<TOLimit*>(CreateObjectByType(otLimit, 100, 100));
        block->Name = "LM1";
        block->DataWidth = width;
        block->UpperLimit = upper;
        block->LowerLimit = lower;
        block->Layout();
        return block;
    }

    // Adds a named signal to the fixture's list and returns its Data, which the test writes as
    // input or reads as output.
    uint32_t& Signal(const std::string& name)
    {
        SignalList.push_back({name});
        return SignalList.back().Data;
    }
};

} // namespace

TEST_F(Limiter, ClampsToTheLimitsAndFlagsWhichOne)
{
    // Each row gives a width code, the limit texts, the input and the expected output and flags.
    // For example, at width 0 the input 0x1FF is cut to 255, which is above 200, so the output is
    // 200 with the top flag. At width 2, "-1" stands for 0xFFFFFF and 0x12345678 is cut to
    // 0x345678, which lies below it. With crossed limits, 5 is not above 10 but is below 200, so
    // it becomes 200 with the bottom flag.
    struct Row {
        uint8_t width;
        std::string upper, lower;
        uint32_t input, out;
        bool top, bottom;
    } rows[] = {
        {0, "200", "10", 250, 200, true, false},
        {0, "200", "10", 5, 10, false, true},
        {0, "200", "10", 200, 200, false, false}, // equal: not clamped
        {0, "200", "10", 10, 10, false, false},
        {0, "200", "10", 0x1FF, 200, true, false}, // input cut to 8 bits: 255
        {1, "1000", "300", 0x0301, 0x0301, false, false},
        {1, "1000", "300", 0x03E9, 1000, true, false},
        {1, "1000", "300", 0x012B, 300, false, true},
        {3, "4294967294", "2147483648", 0xFFFFFFFF, 4294967294u, true, false},
        {3, "4294967294", "2147483648", 0x7FFFFFFF, 2147483648u, false, true},
        {2, "-1", "0", 0x12345678, 0x345678, false, false}, // -1 is the top of 24 bits
        // Crossed limits: the upper one is tested first and ends the test.
        {0, "10", "200", 50, 10, true, false},
        {0, "10", "200", 5, 200, false, true},
    };
    for (const Row& row : rows) {
        // Clears the list each row so that VIN and VOUT resolve to the two fresh entries of this
        // row.
        SignalList.clear();
        uint32_t& in = Signal("VIN");
        uint32_t& out = Signal("VOUT");
        TOLimit* block = NewLimiter(row.width, row.upper, row.lower);
        block->In->Name = "VIN";
        block->Out->Name = "VOUT";
        // SimReset links pins and limit variables by name, so it must follow the name assignments.
        // Missing names are reported here.
        block->SimReset();
        in = row.input;
        block->SimStep();
        const std::string what = row.upper + " " + row.lower + " input " + std::to_string(row.input);
        EXPECT_EQ(out, row.out) << what;
        EXPECT_EQ(block->TopFlag->GetValue(), row.top ? 1 : 0) << what;
        EXPECT_EQ(block->BottomFlag->GetValue(), row.bottom ? 1 : 0) << what;
        DeleteObject(block);
    }
    // Every name exists and every limit is a number, so no row may raise a message.
    EXPECT_TRUE(sink.Messages.empty());
}

// A limit given as a variable is read again on each step: 100 is first cut to 50, then passes
// unchanged once UP is 150, and the top flag clears again.
TEST_F(Limiter, VariableLimitsAreReadEveryStep)
{
    uint32_t& in = Signal("VIN");
    uint32_t& out = Signal("VOUT");
    uint32_t& upper = Signal("UP");
    TOLimit* block = NewLimiter(0, "UP", "3");
    block->In->Name = "VIN";
    block->Out->Name = "VOUT";
    block->SimReset();
    in = 100;
    upper = 50;
    block->SimStep();
    EXPECT_EQ(out, 50u);
    upper = 150;
    block->SimStep();
    EXPECT_EQ(out, 100u);
    EXPECT_EQ(block->TopFlag->GetValue(), 0);
}

TEST_F(Limiter, MissingSignalsAndLimitVariablesAreReported)
{
    TOLimit* block = NewLimiter(0, "NOUP", "NOLOW");
    block->In->Name = "NOIN";
    block->Out->Name = "NOOUT";
    block->SimReset();
    std::vector<std::string> headings;
    for (const auto& message : sink.Messages)
        headings.push_back(message.Heading);
    // One message for each of the four missing names, in this order.
    EXPECT_EQ(headings, (std::vector<std::string>{"Fehler 17", "Fehler 18", "Fehler 23", "Fehler 24"}));
    block->SimStep(); // unlinked: nothing happens
    EXPECT_EQ(block->TopFlag->GetValue(), 0);
}

// NameChanged rewrites a limit text only when it equals the old name. A numeric limit and an empty
// old name leave both limits as they were.
TEST_F(Limiter, LimitNamedLikeAVariableFollowsItsRename)
{
    TOLimit* block = NewLimiter(1, "MAXLEVEL", "MAXLEVEL");
    block->NameChanged("MAXLEVEL", "TOPLEVEL");
    EXPECT_EQ(block->UpperLimit, "TOPLEVEL");
    EXPECT_EQ(block->LowerLimit, "TOPLEVEL");

    block->UpperLimit = "100";
    block->LowerLimit = "OTHER";
    block->NameChanged("100", "RENAMED"); // a number is no variable
    block->NameChanged("", "RENAMED");
    EXPECT_EQ(block->UpperLimit, "100");
    EXPECT_EQ(block->LowerLimit, "OTHER");
}

TEST_F(Limiter, RecordRoundTripAndCorruptWidth)
{
    TOLimit* block = NewLimiter(2, "LIMIT", "12");
    block->In->Name = "VIN";
    TPrjWriter out;
    block->Save(out);
    const std::vector<uint8_t>& bytes = out.Bytes();

    TOLimit copy(0, 0);
    TPrjReader in(bytes);
    copy.Load(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(copy.DataWidth, 2);
    EXPECT_EQ(copy.UpperLimit, "LIMIT");
    EXPECT_EQ(copy.LowerLimit, "12");
    EXPECT_EQ(copy.In->Name, "VIN");
    EXPECT_EQ(copy.In->Kind, pk24);
    EXPECT_EQ(copy.Out->Kind, pk24);

    // The record ends with the width byte, then the upper limit "LIMIT" (a length byte plus 5
    // characters) and the lower limit "12" (a length byte plus 2). So the width byte lies 6 + 3 +
    // 1 bytes from the end.
    const size_t widthAt = bytes.size() - (1 + 5) - (1 + 2) - 1;
    ASSERT_EQ(bytes[widthAt], 2);
    std::vector<uint8_t> bad = bytes;
    // Width code 4 is outside 0..3, so Load must throw.
    bad[widthAt] = 4;
    TOLimit target(0, 0);
    TPrjReader badIn(bad);
    EXPECT_THROW(target.Load(badIn), PrjIOError);
}

TEST_F(Limiter, OldRecordReadsLimitsAndFourPins)
{
    TPrjWriter out;
    // Lays out the older record: the base, a width byte, both limit texts, four pins (input,
    // output, an inverted top flag and a bottom flag), then a tail with page 2.
    WriteOldBase(out, otLimit, 60, "LM3");
    out.WriteByte(1);
    out.WriteShortString("5000");
    out.WriteShortString("LOWVAR");
    WriteOldPin(out, otInput, "VIN", psLeft, false);
    WriteOldPin(out, otOutput, "VOUT", psRight, false);
    WriteOldPin(out, otOutput, "RB.0", psRight, true);
    WriteOldPin(out, otOutput, "RB.1", psRight, false);
    WriteOldTail(out, 2, 256);
    TOLimit block(0, 0);
    TPrjReader in(out.Bytes());
    block.LoadOld(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(block.Name, "LM3");
    EXPECT_EQ(block.DataWidth, 1);
    EXPECT_EQ(block.UpperLimit, "5000");
    EXPECT_EQ(block.LowerLimit, "LOWVAR");
    EXPECT_EQ(block.Out->Name, "VOUT");
    EXPECT_EQ(block.TopFlag->Name, "RB.0");
    EXPECT_EQ(block.TopFlag->Inverted, 1);
    EXPECT_EQ(block.BottomFlag->Name, "RB.1");
    EXPECT_EQ(block.Page, 2);
    EXPECT_EQ(block.In->Kind, pk16);
}

TEST_F(Limiter, DrawsLimitsAndWidth)
{
    // The two-digit width text "32" starts 10 pixels left of the one-digit "8". The limits stand
    // above and below it, at Y+1 and Y+44.
    for (auto [width, text, x] : {std::tuple{0, "8", 40}, std::tuple{3, "32", 30}}) {
        TOLimit* block = NewLimiter(static_cast<uint8_t>(width), "UPPER", "LOWER");
        TRecordingCanvas canvas;
        block->Draw(canvas, 0, 0);
        bool upper = false, lower = false, widthText = false;
        for (const TDrawOp& op : canvas.OfKind("text")) {
            upper |= op.Text == "UPPER" && op.X1 == block->X + 15 && op.Y1 == block->Y + 1;
            lower |= op.Text == "LOWER" && op.Y1 == block->Y + 44;
            widthText |= op.Text == text && op.X1 == block->X + x && op.Y1 == block->Y + 22;
        }
        EXPECT_TRUE(upper && lower && widthText) << text;
        DeleteObject(block);
    }
}

namespace {

class LimiterCode : public Limiter {
protected:
    TEmitterDevice device_{"PIC16F887", true};
};

} // namespace

// The lower limit 300 is 0x012C, so its high byte is 1 and its low byte is 44. The high bytes are
// compared first. BTFSS STATUS,Z skips the GOTO only when they are equal, and only then are the
// low bytes compared.
TEST_F(LimiterCode, SixteenBitsCompareTheHighBytesFirst)
{
    ASSERT_TRUE(device_.Loaded());
    device_.PlaceVariable("VIN", 0x40, 2);
    device_.PlaceVariable("VOUT", 0x42, 2);
    device_.PlaceVariable("UP", 0x44, 2);
    TOLimit* block = NewLimiter(1, "UP", "300");
    block->In->Name = "VIN";
    block->Out->Name = "VOUT";
    StartEmitterPass();
    block->GenMain();
    const std::vector<std::string> order = {
        "MOVF UP_1,W", "SUBWF SYS_TMP2,W", "BTFSS STATUS,Z", "GOTO LM1_CHECKTOP", "MOVF UP,W", "SUBWF SYS_TMP1,W",
        "LM1_CHECKTOP", "MOVLW 1", "SUBWF SYS_TMP2,W", "GOTO LM1_CHECKBOTTOM", "MOVLW 44", "SUBWF SYS_TMP1,W",
        "LM1_CHECKBOTTOM"};
    // Each search starts at the previous hit, so the texts must appear in this order.
    size_t at = 0;
    for (const std::string& text : order) {
        at = AsmFile.find(text, at);
        ASSERT_NE(at, std::string::npos) << text << "\n" << AsmFile;
    }
    EXPECT_EQ(AsmFile.find("BSF"), std::string::npos); // no flag connected
}

TEST_F(LimiterCode, CheckRefusesConstantsAtTheSignalsAndWideLimits)
{
    ASSERT_TRUE(device_.Loaded());
    device_.PlaceVariable("VOUT", 0x42);
    TOLimit* block = NewLimiter(0, "256", "0");
    block->In->Name = "7";
    block->Out->Name = "VOUT";
    // The constant 7 placed at the input and the limit 256, which does not fit 8 bits, each give
    // one message, in that order.
    block->Check();
    ASSERT_EQ(sink.Messages.size(), 2u);
    EXPECT_NE(sink.Messages[0].Text.find("7"), std::string::npos);
    EXPECT_NE(sink.Messages[1].Text.find("256"), std::string::npos);
}
