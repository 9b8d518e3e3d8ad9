/*
 * Checks the up/down counter TOVRZaehl. It counts rising clock edges in either direction, wraps
 * around, and holds a reset value while reset is high. Its outputs show the count bit by bit. The
 * tests also cover layout height, renaming of the count and its net, open-input checks, new and
 * old records, RAM declaration and drawing. NewCounter names the block ZV1, sets type, output
 * count and reset value, and runs Layout so the pins match. Count adds the named signal to
 * SignalList and returns its value. Step sets the three inputs and then runs one SimStep, and
 * Outputs packs output k into bit k.
 */
#include "blocks/logic/OVRZaehl.h"

#include "blocks/logic/OKnoten.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "support/OldRecordBytes.h"
#include "support/RecordingCanvas.h"
#include "support/ElementFixture.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

class UpDownCounter : public TElementTest {
protected:
    TOVRZaehl* NewCounter(uint8_t type, uint8_t outputs, uint16_t resetValue = 0)
    {
        auto* counter = static_cast<TOVRZaehl*>(CreateObjectByType(otVRZaehl, 100, 100));
        counter->SetName("ZV1");
        counter->CounterType = type;
        counter->OutputCount = outputs;
        counter->ResetValue = resetValue;
        counter->Layout();
        return counter;
    }
    // The count variable as the RAM allocation declares it.
    static uint32_t& Count(const std::string& name)
    {
        SignalList.push_back(TSignalRec{name});
        return SignalList.back().Data;
    }
    static void Step(TOVRZaehl& counter, bool reset, bool clock, bool down)
    {
        counter.Reset->SetValue(reset ? 1 : 0);
        counter.Clock->SetValue(clock ? 1 : 0);
        counter.Direction->SetValue(down ? 1 : 0);
        counter.SimStep();
    }
    static int Outputs(const TOVRZaehl& counter)
    {
        int value = 0;
        for (int k = 0; k < counter.OutputCount; ++k)
            value |= counter.Outputs[k]->GetValue() << k;
        return value;
    }
};

} // namespace

// Each counter gets all 8 or 16 outputs, so Outputs must equal the count. In the first row the
// clock goes high, high, low, high, and only the two rises count. In the direction row, 10 goes up
// to 11 and then down to 10 and 9. With a reset value of 300 and the clock held high through the
// reset, the count drops once to 299 as soon as reset goes low.
TEST_F(UpDownCounter, CountsEdgesUpAndDownWrapsAndResets)
{
    // (reset, clock, down) per step, from a start value, and the count after.
    struct Row {
        const char* what;
        uint8_t type;
        uint16_t resetValue;
        uint32_t start;
        std::vector<std::array<int, 3>> steps;
        uint32_t count;
    } rows[] = {
        {"up per rising edge", vzt8Bit, 0, 0, {{0, 1, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}}, 2},
        {"8-bit down from 0 wraps", vzt8Bit, 0, 0, {{0, 1, 1}}, 255},
        {"8-bit up from 255 wraps", vzt8Bit, 0, 255, {{0, 1, 0}}, 0},
        {"16-bit down through a byte", vzt16Bit, 0, 0x0100, {{0, 1, 1}}, 0x00FF},
        {"16-bit up through a byte", vzt16Bit, 0, 0x00FF, {{0, 1, 0}}, 0x0100},
        {"16-bit down from 0 wraps", vzt16Bit, 0, 0, {{0, 1, 1}}, 0xFFFF},
        {"16-bit up from 65535 wraps", vzt16Bit, 0, 0xFFFF, {{0, 1, 0}}, 0},
        {"reset holds the reset value", vzt8Bit, 7, 3, {{1, 1, 0}, {1, 0, 0}, {1, 1, 0}}, 7},
        {"clock high when reset ends counts", vzt16Bit, 300, 0, {{1, 1, 1}, {0, 1, 1}}, 299},
        {"direction changes between edges", vzt8Bit, 0, 10, {{0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {0, 0, 1}, {0, 1, 1}}, 9},
    };
    for (const Row& row : rows) {
        TOVRZaehl* counter = NewCounter(row.type, TOVRZaehl::Bits(row.type), row.resetValue);
        // Added before SimReset, which loads the reset value into it.
        uint32_t& count = Count("ZV1");
        counter->SimReset();
        EXPECT_EQ(count, row.resetValue) << row.what;
        // The start value is written after the reset, so a row can begin anywhere, e.g. at 255 for
        // the wrap up to 0.
        count = row.start;
        for (const auto& [reset, clock, down] : row.steps)
            Step(*counter, reset, clock, down);
        EXPECT_EQ(count, row.count) << row.what;
        EXPECT_EQ(Outputs(*counter), static_cast<int>(row.count)) << row.what;
        // Clearing the signals and deleting the block give the next row a fresh ZV1.
        SignalList.clear();
        DeleteObject(counter);
    }
}

// Without a ZV1 signal a rising clock leaves every output at 0. Once the signal exists, a reset
// followed by ClearValue still lets the next rising clock leave the count at 0.
TEST_F(UpDownCounter, WithoutItsVariableTheCounterStandsStill)
{
    TOVRZaehl* counter = NewCounter(vzt8Bit, 2);
    counter->SimReset();
    Step(*counter, false, true, false);
    EXPECT_EQ(Outputs(*counter), 0);
    uint32_t& count = Count("ZV1");
    counter->SimReset();
    counter->ClearValue();
    Step(*counter, false, true, false);
    EXPECT_EQ(count, 0u);
}

// The height is 70 for up to two outputs and grows by 20 for each further output, so 8 outputs
// give 190 and 16 give 350; a nonzero reset value adds 20 more. The count pin is 8- or 16-bit to
// match the type and is named after the block. Only the first OutputCount outputs are visible.
TEST_F(UpDownCounter, LayoutFollowsOutputsResetValueAndType)
{
    struct Row {
        uint8_t type, outputs;
        uint16_t resetValue;
        int height;
        uint8_t countKind;
    } rows[] = {
        {vzt8Bit, 0, 0, 70, pk8},   {vzt8Bit, 2, 0, 70, pk8},   {vzt8Bit, 2, 5, 90, pk8},
        {vzt8Bit, 8, 0, 190, pk8},  {vzt16Bit, 16, 0, 350, pk16}, {vzt16Bit, 16, 1, 370, pk16},
    };
    for (const Row& row : rows) {
        TOVRZaehl* counter = NewCounter(row.type, row.outputs, row.resetValue);
        EXPECT_EQ(counter->Height, row.height) << int(row.outputs) << " " << row.resetValue;
        EXPECT_EQ(counter->Count->Kind, row.countKind);
        EXPECT_EQ(counter->Count->Name, "ZV1");
        for (int k = 0; k < TOVRZaehl::MaxOutputs; ++k)
            EXPECT_EQ(counter->Outputs[k]->Visible, k < row.outputs ? 1 : 0) << k;
        DeleteObject(counter);
    }
}

// The node joined to the count pin takes the block's name, and SetName renames the pin and the
// node together.
TEST_F(UpDownCounter, RenamingTheBlockRenamesItsVariableAndTheQsNet)
{
    TOVRZaehl* counter = NewCounter(vzt16Bit, 0);
    auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 300, 100));
    NodeConnect(node, counter->Count);
    counter->SetName("ZV1");
    EXPECT_EQ(node->Name, "ZV1");
    counter->SetName("COUNT");
    EXPECT_EQ(counter->Count->Name, "COUNT");
    EXPECT_EQ(node->Name, "COUNT");

    // The net cannot rename the count; the tidy step hands the name out again.
    counter->SetSignalName("OTHER");
    node->Name = "OTHER";
    counter->Count->SetSignalName("OTHER");
    EXPECT_EQ(counter->Count->Name, "COUNT");
    // After the refresh, the node and the block read COUNT again, although OTHER was asked for.
    RefreshDerivedNames();
    EXPECT_EQ(node->Name, "COUNT");
    EXPECT_EQ(counter->Name, "COUNT");
}

// Only the clock has a name, so Check reports the other two inputs as Fehler 18, RES first and R/V
// second.
TEST_F(UpDownCounter, CheckNamesOpenInputs)
{
    TOVRZaehl* counter = NewCounter(vzt8Bit, 0);
    counter->Clock->Name = "RB.0";
    counter->Check();
    ASSERT_EQ(sink.Messages.size(), 2u);
    EXPECT_EQ(sink.Messages[0].Heading, "Fehler 18");
    EXPECT_NE(sink.Messages[0].Text.find("RES"), std::string::npos);
    EXPECT_NE(sink.Messages[1].Text.find("R/V"), std::string::npos);
}

// The record ends with the output count, the type and the reset value, low byte first. 17 outputs
// and a type byte of 2 are each refused.
TEST_F(UpDownCounter, RecordRoundTripAndCorruptFields)
{
    TOVRZaehl* counter = NewCounter(vzt16Bit, 12, 1234);
    counter->Clock->Name = "RB.1";
    TPrjWriter out;
    counter->Save(out);
    const std::vector<uint8_t>& bytes = out.Bytes();
    ASSERT_EQ(bytes[bytes.size() - 4], 12);
    ASSERT_EQ(bytes[bytes.size() - 3], vzt16Bit);
    ASSERT_EQ(bytes[bytes.size() - 2], 1234 & 0xFF);
    ASSERT_EQ(bytes.back(), 1234 >> 8);

    TOVRZaehl copy(0, 0);
    TPrjReader in(bytes);
    copy.Load(in);
    EXPECT_EQ(copy.Name, "ZV1");
    EXPECT_EQ(copy.OutputCount, 12);
    EXPECT_EQ(copy.CounterType, vzt16Bit);
    EXPECT_EQ(copy.ResetValue, 1234);
    EXPECT_EQ(copy.Clock->Name, "RB.1");
    EXPECT_EQ(copy.Count->Name, "ZV1");

    struct Bad {
        size_t fromEnd;
        uint8_t value;
    } bad[] = {{4, 17}, {3, 2}};
    for (const Bad& b : bad) {
        std::vector<uint8_t> corrupt = bytes;
        corrupt[corrupt.size() - b.fromEnd] = b.value;
        TOVRZaehl target(0, 0);
        TPrjReader badIn(corrupt);
        EXPECT_THROW(target.Load(badIn), PrjIOError) << b.fromEnd;
    }
    // 9 outputs or a reset value above 255 do not fit an 8-bit counter.
    for (size_t fromEnd : {size_t{4}, size_t{1}}) {
        // With 9 outputs the reset value is 0xD2 = 210 and fits, so only the output count fails.
        // With 8 outputs and a high byte of 1 the reset value is 0x1D2 = 466.
        std::vector<uint8_t> corrupt = bytes;
        corrupt[corrupt.size() - 3] = vzt8Bit;
        corrupt[corrupt.size() - 4] = fromEnd == 4 ? 9 : 8;
        corrupt.back() = fromEnd == 1 ? 1 : 0;
        TOVRZaehl target(0, 0);
        TPrjReader badIn(corrupt);
        EXPECT_THROW(target.Load(badIn), PrjIOError) << fromEnd;
    }
}

// An old record lists three inputs, of which the second is the clock (inverted here) and the third
// the direction. Then come the unnamed count pin and all MaxOutputs output pins. Only the first
// OutputCount, here 3, stay visible. The count pin takes the block's name ZV4, and the tail sets
// page 4.
TEST_F(UpDownCounter, OldRecordReadsItsPins)
{
    TPrjWriter out;
    WriteOldBase(out, otVRZaehl, 90, "ZV4");
    out.WriteByte(3);
    out.WriteByte(vzt8Bit);
    WriteOldPin(out, otInput, "RB.0", psLeft, false);
    WriteOldPin(out, otInput, "RB.1", psLeft, true);
    WriteOldPin(out, otInput, "RB.2", psLeft, false);
    WriteOldPin(out, otOutput, "", psRight, false);
    for (int k = 0; k < TOVRZaehl::MaxOutputs; ++k)
        WriteOldPin(out, otOutput, k < 3 ? "RD." + std::to_string(k) : ".", psRight, false);
    WriteOldTail(out, 4, 255);
    TOVRZaehl counter(0, 0);
    TPrjReader in(out.Bytes());
    counter.LoadOld(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(counter.Name, "ZV4");
    EXPECT_EQ(counter.OutputCount, 3);
    EXPECT_EQ(counter.Clock->Inverted, 1);
    EXPECT_EQ(counter.Direction->Name, "RB.2");
    EXPECT_EQ(counter.Outputs[2]->Name, "RD.2");
    EXPECT_EQ(counter.Outputs[3]->Visible, 0);
    EXPECT_EQ(counter.Count->Name, "ZV4");
    EXPECT_EQ(counter.Page, 4);
}

// AllocateVars declares ZV1 for both types and a second byte, ZV1_1, only for the 16-bit counter.
TEST_F(UpDownCounter, DeclaresItsCountWithTheTypesBytes)
{
    for (uint8_t type : {vzt8Bit, vzt16Bit}) {
        SignalList.clear();
        TOVRZaehl* counter = NewCounter(type, 1);
        counter->Outputs[0]->Name = "RD.0";
        counter->AllocateVars();
        EXPECT_NE(FindSignal("ZV1"), nullptr);
        EXPECT_EQ(FindSignal("ZV1_1") != nullptr, type == vzt16Bit);
        DeleteObject(counter);
    }
}

// The type is drawn 28 left of the right edge, and the reset value as RES=42 at 15 from the left.
TEST_F(UpDownCounter, DrawsTypeAndResetValue)
{
    TOVRZaehl* counter = NewCounter(vzt16Bit, 0, 42);
    TRecordingCanvas canvas;
    counter->Draw(canvas, 0, 0);
    bool type = false;
    bool reset = false;
    for (const TDrawOp& text : canvas.OfKind("text")) {
        type |= text.Text == "16" && text.X1 == 100 + counter->Width - 28;
        reset |= text.Text == "RES=42" && text.X1 == 115;
    }
    EXPECT_TRUE(type);
    EXPECT_TRUE(reset);
}
