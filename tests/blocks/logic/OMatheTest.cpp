/*
 * Tests the arithmetic block for the four functions (add, subtract, multiply, divide) over the
 * four data widths. The block is checked in the simulation, through its static Compute, in pin
 * layout and drawing, in record save and load for current and old formats, in the library
 * requirements it reports, in its checks and in the PIC code it emits. Each test builds its block
 * through the fixture's NewBlock, and the fixture clears project, signals and requirements around
 * every test. Code tests also load a device so that variables can be placed at addresses before
 * GenMain runs.
 */
#include "blocks/logic/OMathe.h"

#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"
#include "support/EmitterDevice.h"
#include "support/OldRecordBytes.h"
#include "support/RecordingCanvas.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fixture that leaves the project, the signal list and the requirement flags empty both before and
// after each test, so flags set by one block cannot leak into the next test.
class Arithmetic : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearProject();
        SignalList.clear();
        ClearRequirements();
        // Starting on page 0 gives blocks created in the test a known page.
        CurrentPage = 0;
    }
    void TearDown() override
    {
        ClearProject();
        SignalList.clear();
        ClearRequirements();
    }

    // Function and width are set before Layout, because Layout derives the pin kinds and the
    // output description from them.
    TOMathe* NewBlock(uint8_t function, uint8_t width)
    {
        auto* block = static_cast<TOMathe*>(CreateObjectByType(otMathe, 100, 100));
        block->Name = "AF1";
        block->Function = function;
        block->DataWidth = width;
        block->Layout();
        return block;
    }
    // Declares the variables A, B and OUT of the simulation.
    static void Variables(uint32_t a, uint32_t b)
    {
        // The list is rebuilt in the order A, B, OUT, so front, second and back address the three
        // variables. OUT starts at 0xDEADBEEF so that a missing write shows as a mismatch.
        SignalList.clear();
        for (const char* name : {"VA", "VB", "VOUT"})
            SignalList.push_back(TSignalRec{name});
        SignalList.front().Data = a;
        std::next(SignalList.begin())->Data = b;
        SignalList.back().Data = 0xDEADBEEF;
    }

    TRecordingSink sink;
};

} // namespace

TEST_F(Arithmetic, FourFunctionsOverEveryWidthWithOverflowAndDivisionByZero)
{
    // Width is an index where 0..3 stand for 8, 16, 24 and 32 bits. For example, subtract at width
    // 0 gives 5 - 7 = -2, kept to 8 bits as 254. Divide by zero yields all ones at the width, such
    // as 0xFF at width 0 and 0xFFFFFFFF at width 3.
    struct Row {
        uint8_t function, width;
        uint32_t a, b, out;
    } rows[] = {
        {mfAdd, 0, 200, 100, 300},               // carry into the second byte
        {mfAdd, 0, 0x1FF, 0x101, 0x100},         // inputs cut to 8 bits
        {mfAdd, 1, 0xFFFF, 0xFFFF, 0x1FFFE},     // 24-bit result
        {mfAdd, 2, 0xFFFFFF, 1, 0x1000000},      // 32-bit result
        {mfAdd, 3, 0xFFFFFFFF, 2, 1},            // wraps at 32 bits
        {mfSubtract, 0, 5, 7, 254},
        {mfSubtract, 1, 0x100, 1, 0xFF},
        {mfSubtract, 2, 0, 1, 0xFFFFFF},
        {mfSubtract, 3, 7, 5, 2},
        {mfMultiply, 0, 255, 255, 0xFE01},
        {mfMultiply, 1, 0xFFFF, 0xFFFF, 0xFFFE0001},
        {mfMultiply, 2, 0x123456, 0x100, 0x12345600}, // cut to 32 bits
        {mfMultiply, 3, 0x10000, 0x10000, 0},
        {mfDivide, 0, 200, 7, 28},
        {mfDivide, 0, 200, 0, 0xFF},
        {mfDivide, 1, 60000, 0, 0xFFFF},
        {mfDivide, 2, 0xFFFFFF, 0x10, 0xFFFFF},
        {mfDivide, 3, 0xFFFFFFFF, 0x10000, 0xFFFF},
        {mfDivide, 3, 5, 0, 0xFFFFFFFF},
    };
    // Each row fetches its result twice, once through a simulation step with signals and once
    // through Compute, so the two paths must agree.
    for (const Row& row : rows) {
        Variables(row.a, row.b);
        TOMathe* block = NewBlock(row.function, row.width);
        block->A->Name = "VA";
        block->B->Name = "VB";
        block->Out->Name = "VOUT";
        // SimReset resolves the pin names to signals before SimStep reads A and B and writes OUT.
        block->SimReset();
        block->SimStep();
        EXPECT_EQ(*FindSignal("VOUT"), row.out)
            << "function " << int(row.function) << " width " << int(row.width) << " " << row.a << " " << row.b;
        EXPECT_EQ(TOMathe::Compute(row.function, row.width, row.a, row.b), row.out);
        DeleteObject(block);
    }
    // None of the rows, not even the division by zero, may report a message.
    EXPECT_TRUE(sink.Messages.empty());
}

TEST_F(Arithmetic, ConstantInputsAndMissingSignalsInTheSimulation)
{
    // B's variable is set to 0, but B is later renamed to the constant "30", so the result 9 * 30
    // = 270 proves the constant is used instead of a signal.
    Variables(9, 0);
    TOMathe* block = NewBlock(mfMultiply, 0);
    block->A->Name = "VA";
    block->B->Name = "30";
    block->Out->Name = "VOUT";
    block->SimReset();
    block->SimStep();
    EXPECT_EQ(*FindSignal("VOUT"), 270u);
    block->ClearValue();

    // With B and OUT renamed to names that do not exist, SimReset reports the missing input under
    // "Fehler 18" first and the missing output under "Fehler 17" second.
    block->B->Name = "NOWHERE";
    block->Out->Name = "GONE";
    block->SimReset();
    ASSERT_EQ(sink.Messages.size(), 2u);
    EXPECT_EQ(sink.Messages[0].Heading, "Fehler 18");
    EXPECT_EQ(sink.Messages[1].Heading, "Fehler 17");
    // VOUT still holds 270 from the first step, which shows the unlinked output writes nothing.
    block->SimStep(); // nothing linked: no write anywhere
    EXPECT_EQ(*FindSignal("VOUT"), 270u);
}

TEST_F(Arithmetic, LayoutGivesPinWidthsAndDescriptionByFunction)
{
    // The output kind follows the function. Add widens by one byte up to 32 bits, multiply doubles
    // up to 32 bits, and subtract and divide keep the input width, so add at width 0 gives pk16
    // and multiply at width 1 gives pk32.
    struct Row {
        uint8_t function, width, outKind;
        const char* description;
    } rows[] = {
        {mfAdd, 0, pk16, "A+B"},      {mfAdd, 1, pk24, "A+B"},      {mfAdd, 2, pk32, "A+B"},
        {mfAdd, 3, pk32, "A+B"},      {mfSubtract, 0, pk8, "A-B"},  {mfSubtract, 2, pk24, "A-B"},
        {mfMultiply, 0, pk16, "AxB"}, {mfMultiply, 1, pk32, "AxB"}, {mfMultiply, 2, pk32, "AxB"},
        {mfDivide, 1, pk16, "A:B"},   {mfDivide, 3, pk32, "A:B"},
    };
    for (const Row& row : rows) {
        TOMathe* block = NewBlock(row.function, row.width);
        // Input kinds are the width index plus one, so width 0 maps to the 8-bit kind.
        EXPECT_EQ(block->A->Kind, row.width + 1);
        EXPECT_EQ(block->B->Kind, row.width + 1);
        EXPECT_EQ(block->Out->Kind, row.outKind) << int(row.function) << " " << int(row.width);
        EXPECT_EQ(block->Out->Description, row.description);
        DeleteObject(block);
    }
}

// An old body 40 high grows to 60 on Layout, but each pin keeps its absolute position. A at 200 -
// 5 = 195, B at 235 and OUT at 215 still hold after the pins are moved relative to the new body.
TEST_F(Arithmetic, OldFortyHighBodyOpensSixtyHighWithItsPinsInPlace)
{
    TOMathe* block = NewBlock(mfAdd, 0);
    block->Y = 200;
    block->Height = 40;
    block->A->Y = -5;
    block->B->Y = 35;
    block->Out->Y = 15;
    block->Layout();
    EXPECT_EQ(block->Height, 60);
    EXPECT_EQ(block->Y + block->A->Y, 195);
    EXPECT_EQ(block->Y + block->B->Y, 235);
    EXPECT_EQ(block->Y + block->Out->Y, 215);
}

TEST_F(Arithmetic, RecordRoundTripOldRecordAndCorruptFields)
{
    TOMathe* block = NewBlock(mfDivide, 2);
    block->A->Name = "CNT";
    TPrjWriter out;
    block->Save(out);
    const std::vector<uint8_t>& bytes = out.Bytes();
    // The saved record ends with the function byte followed by the width byte.
    ASSERT_EQ(bytes[bytes.size() - 2], mfDivide);
    ASSERT_EQ(bytes.back(), 2);

    TOMathe copy(0, 0);
    TPrjReader in(bytes);
    copy.Load(in);
    EXPECT_EQ(copy.Function, mfDivide);
    EXPECT_EQ(copy.DataWidth, 2);
    EXPECT_EQ(copy.A->Name, "CNT");
    EXPECT_EQ(copy.Out->Kind, pk24);

    // A value of 4 is out of range for both the function and the width, so Load has to throw on
    // either byte.
    for (size_t offset : {bytes.size() - 2, bytes.size() - 1}) {
        std::vector<uint8_t> bad = bytes;
        bad[offset] = 4;
        TOMathe target(0, 0);
        TPrjReader badIn(bad);
        EXPECT_THROW(target.Load(badIn), PrjIOError) << offset;
    }

    TPrjWriter old;
    // The old record is built by hand: base fields, function, width, the three pins in A, B, OUT
    // order, then the tail carrying page 3.
    WriteOldBase(old, otMathe, 70, "AF3");
    old.WriteByte(mfSubtract);
    old.WriteByte(1);
    WriteOldPin(old, otInput, "X", psLeft, false);
    WriteOldPin(old, otInput, "5", psLeft, false);
    WriteOldPin(old, otOutput, "Y", psRight, false);
    WriteOldTail(old, 3, 255);
    TOMathe fromOld(0, 0);
    TPrjReader oldIn(old.Bytes());
    fromOld.LoadOld(oldIn);
    // LoadOld must consume exactly the bytes of the old record, with none left over.
    EXPECT_EQ(oldIn.Remaining(), 0u);
    EXPECT_EQ(fromOld.Name, "AF3");
    EXPECT_EQ(fromOld.Function, mfSubtract);
    EXPECT_EQ(fromOld.B->Name, "5");
    EXPECT_EQ(fromOld.Out->Name, "Y");
    // Subtract at width 1 keeps 16 bits, so the output kind is computed from the loaded function
    // and width.
    EXPECT_EQ(fromOld.Out->Kind, pk16);
    EXPECT_EQ(fromOld.Page, 3);
}

TEST_F(Arithmetic, LibraryNeedsOnlyForMultiplyAndDivideOfVariables)
{
    // temp is the expected count of scratch bytes each case needs; flag points at the library
    // routine that must be requested. Add and subtract need neither a library routine nor scratch
    // bytes.
    struct Row {
        uint8_t function, width;
        bool* flag;
        uint16_t temp;
    } rows[] = {
        {mfMultiply, 0, &NeedMul8, 5},  {mfMultiply, 1, &NeedMul16, 9}, {mfMultiply, 2, &NeedMul24, 13},
        {mfMultiply, 3, &NeedMul32, 17}, {mfDivide, 0, &NeedDiv8, 4},    {mfDivide, 1, &NeedDiv16, 8},
        {mfDivide, 2, &NeedDiv24, 10},   {mfDivide, 3, &NeedDiv32, 13},  {mfAdd, 3, nullptr, 0},
        {mfSubtract, 3, nullptr, 0},
    };
    for (const Row& row : rows) {
        ClearRequirements();
        TOMathe* block = NewBlock(row.function, row.width);
        block->A->Name = "VA";
        block->B->Name = "3";
        // CollectRequirements keeps the larger of the incoming value and its own need, so starting
        // at 2 gives max(row.temp, 2).
        uint16_t temp = 2;
        block->CollectRequirements(temp);
        EXPECT_EQ(temp, std::max<uint16_t>(row.temp, 2));
        if (row.flag) {
            EXPECT_TRUE(*row.flag);
        }
        // No other row may set the 8-bit multiply flag as a side effect.
        EXPECT_FALSE(NeedMul8 && row.flag != &NeedMul8);

        // With both inputs constant, the result is computed during generation, so no library
        // routine and no scratch bytes are requested and temp stays 0.
        block->A->Name = "4"; // both constant: computed while generating
        ClearRequirements();
        temp = 0;
        block->CollectRequirements(temp);
        EXPECT_EQ(temp, 0);
        if (row.flag) {
            EXPECT_FALSE(*row.flag);
        }
        DeleteObject(block);
    }
}

TEST_F(Arithmetic, CheckAllowsConstantInputsButNotAConstantOutput)
{
    TOMathe* block = NewBlock(mfAdd, 0);
    // 300 does not fit the 8 bits of width 0, which raises "Fehler 72". The constant output "5"
    // raises a second message whose text names it.
    block->A->Name = "300"; // beyond 8 bits
    block->B->Name = "12";
    block->Out->Name = "5";
    block->Check();
    ASSERT_EQ(sink.Messages.size(), 2u);
    EXPECT_EQ(sink.Messages[0].Heading, "Fehler 72");
    EXPECT_NE(sink.Messages[1].Text.find("5"), std::string::npos);
}

TEST_F(Arithmetic, DrawsInputAndOutputWidths)
{
    TOMathe* block = NewBlock(mfMultiply, 1);
    TRecordingCanvas canvas;
    block->Draw(canvas, 0, 0);
    bool input = false;
    bool output = false;
    for (const TDrawOp& text : canvas.OfKind("text")) {
        // The input width "16" is drawn at x 112, 12 to the right of the block's x of 100. The
        // output width "32" must land further right, beyond x 142.
        input |= text.Text == "16" && text.X1 == 112;
        output |= text.Text == "32" && text.X1 > 112 + 30;
    }
    EXPECT_TRUE(input);
    EXPECT_TRUE(output);
}

namespace {

// Adds a loaded PIC16F887 emitter device so the tests can place variables and read the produced
// assembly in AsmFile.
class ArithmeticCode : public Arithmetic {
protected:
    TEmitterDevice device_{"PIC16F887", true};
};

} // namespace

TEST_F(ArithmeticCode, ConstantsAreComputedWhileGenerating)
{
    ASSERT_TRUE(device_.Loaded());
    device_.PlaceVariable("R", 0x40, 4);
    TOMathe* block = NewBlock(mfAdd, 0);
    // 200 + 100 = 300 = 0x12C. Add at width 0 gives a 16-bit result, so the low byte 44 goes to R
    // and the high byte 1 goes to R_1, with no R_2 and no library CALL.
    block->A->Name = "200";
    block->B->Name = "100";
    block->Out->Name = "R";
    GenerateUntilSettled([block] { block->GenMain(); });
    const size_t low = AsmFile.find("MOVLW 44");
    const size_t high = AsmFile.find("MOVLW 1");
    ASSERT_NE(low, std::string::npos) << AsmFile;
    ASSERT_NE(high, std::string::npos);
    EXPECT_LT(low, AsmFile.find("MOVWF R"));
    EXPECT_NE(AsmFile.find("MOVWF R_1"), std::string::npos);
    EXPECT_EQ(AsmFile.find("R_2"), std::string::npos);
    EXPECT_EQ(AsmFile.find("CALL"), std::string::npos);
    EXPECT_TRUE(sink.Messages.empty());
}

// The library gives all ones for a divisor of zero; a constant zero gives
// the same, with a hint.
TEST_F(ArithmeticCode, ConstantDivisionByZeroHintsAndGivesAllOnes)
{
    ASSERT_TRUE(device_.Loaded());
    device_.PlaceVariable("R", 0x40, 4);
    TOMathe* block = NewBlock(mfDivide, 1);
    block->A->Name = "1000";
    block->B->Name = "0";
    block->Out->Name = "R";
    // Two emitter passes are run by hand so the test can show the hint is reported on only one of
    // them.
    for (PassCount = 1; PassCount <= 2; ++PassCount) {
        StartEmitterPass();
        block->GenMain();
    }
    ASSERT_EQ(sink.Messages.size(), 1u); // not once per pass
    EXPECT_EQ(sink.Messages[0].Kind, mkHint);
    EXPECT_EQ(sink.Messages[0].Heading, "Hinweis");
    EXPECT_NE(sink.Messages[0].Text.find("Division"), std::string::npos) << sink.Messages[0].Text;
    // 1000 / 0 at width 1 gives 0xFFFF, so each of the two bytes is loaded as 255.
    EXPECT_NE(AsmFile.find("MOVLW 255"), std::string::npos) << AsmFile;
    EXPECT_NE(AsmFile.find("MOVWF R_1"), std::string::npos);
}

TEST_F(ArithmeticCode, MultiplyOfVariablesCallsTheLibraryAndWritesFourBytes)
{
    ASSERT_TRUE(device_.Loaded());
    device_.PlaceVariable("VA", 0x40, 2);
    device_.PlaceVariable("VB", 0x42, 2);
    device_.PlaceVariable("R", 0x44, 4);
    // Scratch bytes SYS_TMP1..SYS_TMP8 are placed at 0x50 upward. name[7] is the digit, so
    // SYS_TMP1 lands at 0x50 and SYS_TMP8 at 0x57.
    for (const char* name : {"SYS_TMP1", "SYS_TMP2", "SYS_TMP3", "SYS_TMP4", "SYS_TMP5", "SYS_TMP6",
                             "SYS_TMP7", "SYS_TMP8"})
        device_.PlaceVariable(name, 0x50 + static_cast<uint32_t>(name[7] - '1'));
    TOMathe* block = NewBlock(mfMultiply, 1);
    block->A->Name = "VA";
    block->B->Name = "VB";
    block->Out->Name = "R";
    GenerateUntilSettled([block] { block->GenMain(); });
    EXPECT_NE(AsmFile.find("CALL SYSMUL16"), std::string::npos) << AsmFile;
    // Multiply at width 1 has a 32-bit output, so the store must reach the fourth byte R_3.
    EXPECT_NE(AsmFile.find("MOVWF R_3"), std::string::npos);
}
