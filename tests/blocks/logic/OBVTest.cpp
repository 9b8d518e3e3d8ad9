/*
 * Tests the bit dispatcher block TOBV in both directions. In one it packs its input channels into
 * one common value; in the other it spreads a common value onto its output channels. The tests
 * cover simulation, pin layout, current and old record formats, drawing and the assembly generated
 * for a PIC16F887. NewDispatcher sets Function and Count and then calls Layout, which decides pin
 * types, widths and visibility. The tests call Layout again whenever they change those fields.
 * Signal appends a named entry to the global SignalList, which the block finds by name at
 * SimReset.
 */
#include "blocks/logic/OBV.h"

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

class BitDispatcher : public TElementTest {
protected:
    // Layout must follow any change of Function or Count. Pins get their type, kind and position
    // there, not when the fields are set.
    TOBV* NewDispatcher(uint8_t function, uint8_t count)
    {
        auto* block = static_cast<TOBV*>(CreateObjectByType(otBV, 100, 100));
        block->Name = "BV1";
        block->Function = function;
        block->Count = count;
        block->Layout();
        return block;
    }

    // Returns the entry's Data by reference, so a test can write the common value or read the
    // packed result directly.
    uint32_t& Signal(const std::string& name)
    {
        SignalList.push_back({name});
        return SignalList.back().Data;
    }
};

// Searching from a given position lets calls be chained, which checks that the instructions appear
// in order.
size_t Find(const std::string& text, const std::string& what, size_t from = 0)
{
    const size_t at = text.find(what, from);
    EXPECT_NE(at, std::string::npos) << what << " after " << from << " in\n" << text;
    return at;
}

} // namespace

TEST_F(BitDispatcher, PacksInputLevelsIncludingInvertedOnesIntoTheCommonValue)
{
    struct Row {
        uint8_t count;
        uint32_t levels; // input k at bit k
        uint16_t inverted;
        uint32_t value;
    } rows[] = {
        {2, 0b00, 0, 0},        {2, 0b11, 0, 3},       {8, 0xA5, 0, 0xA5},
        {8, 0x00, 0x81, 0x81},  {9, 0x100, 0, 0x100},  {16, 0xFFFF, 0, 0xFFFF},
        {16, 0x8001, 0x8000, 0x0001},
    };
    for (const Row& row : rows) {
        SignalList.clear();
        uint32_t& common = Signal("PACKED");
        TOBV* block = NewDispatcher(bvBitToByte, row.count);
        block->Common->Name = "PACKED";
        // SimReset links the common pin to PACKED by name before the channel levels are set and
        // SimStep packs them.
        block->SimReset();
        for (int k = 0; k < row.count; ++k) {
            block->Channels[k]->Inverted = (row.inverted >> k) & 1;
            block->Channels[k]->SetValue((row.levels >> k) & 1);
        }
        block->SimStep();
        EXPECT_EQ(common, row.value) << "count " << int(row.count) << " levels " << row.levels;
        DeleteObject(block);
    }
    EXPECT_TRUE(sink.Messages.empty());
}

TEST_F(BitDispatcher, SpreadsTheCommonValueToItsOutputsUpToTheCount)
{
    uint32_t& common = Signal("WORD");
    TOBV* block = NewDispatcher(bvByteToBit, 12);
    block->Common->Name = "WORD";
    block->Channels[2]->Inverted = 1;
    block->SimReset();
    // Output k takes bit k of the common value. 0xA5 feeds outputs 0 to 7, and 0xF feeds outputs 8
    // to 11.
    common = 0xFA5;  // outputs 8..11 from the high byte's bits 0..3
    block->SimStep();
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(block->Channels[k]->GetValue(), (0xFA5 >> k) & 1) << k;
    EXPECT_EQ(block->Channels[2]->Value, 0); // the level on the wire is inverted
    // Channel 12 lies beyond Count 12 and is left at 0.
    EXPECT_EQ(block->Channels[12]->GetValue(), 0);
}

TEST_F(BitDispatcher, MissingCommonSignalIsReportedByDirection)
{
    // The common pin is an output when packing and an input when spreading. A missing output
    // signal is heading 17 and a missing input signal is 18. The block's name must appear in the
    // text.
    for (auto [function, message] : {std::pair{bvBitToByte, "Fehler 17"}, std::pair{bvByteToBit, "Fehler 18"}}) {
        sink.Messages.clear();
        TOBV* block = NewDispatcher(function, 4);
        block->Common->Name = "NOWHERE";
        block->SimReset();
        ASSERT_EQ(sink.Messages.size(), 1u);
        EXPECT_EQ(sink.Messages[0].Heading, message);
        EXPECT_NE(sink.Messages[0].Text.find("BV1"), std::string::npos);
        block->SimStep(); // unlinked: nothing happens
        DeleteObject(block);
    }
}

TEST_F(BitDispatcher, LayoutPlacesPinsByFunctionAndHidesUnusedChannels)
{
    TOBV* block = NewDispatcher(bvBitToByte, 2);
    // Each channel takes a 20-unit row. With 2 channels the body is 40 high, and the common pin
    // sits at mid-height: Y + 5 = 20.
    EXPECT_EQ(block->Height, 40);
    EXPECT_EQ(block->Common->Typ, otOutput);
    EXPECT_EQ(block->Common->Description, "OUT");
    EXPECT_EQ(block->Common->Kind, pk8);
    EXPECT_EQ(block->Common->Y + 5, 20);
    EXPECT_EQ(block->Common->X + 10, 90);
    EXPECT_EQ(block->Channels[1]->Typ, otInput);
    EXPECT_EQ(block->Channels[1]->Description, "IN1");
    EXPECT_EQ(block->Channels[1]->X + 10, 10);
    // Channel 1's row starts at 20, so its pin centre is at 30. Inputs sit on the left edge at 10
    // and outputs on the right at 90.
    EXPECT_EQ(block->Channels[1]->Y + 5, 30);
    EXPECT_EQ(block->Channels[2]->Visible, 0);

    block->Function = bvByteToBit;
    block->Count = 9;
    block->Layout();
    // Nine channels give 9 × 20 = 180, with the common pin centred at 90. More than eight channels
    // widen the common pin to pk16.
    EXPECT_EQ(block->Height, 180);
    EXPECT_EQ(block->Common->Typ, otInput);
    EXPECT_EQ(block->Common->Description, "IN");
    EXPECT_EQ(block->Common->Flag, psLeft);
    EXPECT_EQ(block->Common->Kind, pk16);
    EXPECT_EQ(block->Common->Y + 5, 90);
    EXPECT_EQ(block->Common->X + 10, 10);
    EXPECT_EQ(block->Channels[8]->Typ, otOutput);
    EXPECT_EQ(block->Channels[8]->Description, "OUT8");
    EXPECT_EQ(block->Channels[8]->Flag, psRight);
    EXPECT_EQ(block->Channels[8]->X + 10, 90);
    EXPECT_EQ(block->Channels[8]->Visible, 1);
    EXPECT_EQ(block->Channels[9]->Visible, 0);

    block->Count = 0; // older files may hold no channels: the body keeps one row
    block->Layout();
    EXPECT_EQ(block->Height, 20);
    EXPECT_EQ(block->Channels[0]->Visible, 0);
}

TEST_F(BitDispatcher, RecordRoundTripAndCorruptFields)
{
    TOBV* block = NewDispatcher(bvByteToBit, 11);
    block->Common->Name = "WORD";
    TPrjWriter out;
    block->Save(out);
    const std::vector<uint8_t>& bytes = out.Bytes();
    // The record ends with the function byte and then the count byte.
    ASSERT_EQ(bytes[bytes.size() - 2], bvByteToBit);
    ASSERT_EQ(bytes.back(), 11);

    // The loaded copy comes out laid out for 11 byte-to-bit channels: a 16-bit common and channel
    // 10 as an output.
    TOBV copy(0, 0);
    TPrjReader in(bytes);
    copy.Load(in);
    EXPECT_EQ(copy.Function, bvByteToBit);
    EXPECT_EQ(copy.Count, 11);
    EXPECT_EQ(copy.Common->Name, "WORD");
    EXPECT_EQ(copy.Common->Kind, pk16);
    EXPECT_EQ(copy.Channels[10]->Typ, otOutput);

    // A function byte of 2 or a count of 17 makes Load throw PrjIOError instead of building a
    // block.
    for (auto [offset, value] : {std::pair{bytes.size() - 2, 2}, std::pair{bytes.size() - 1, 17}}) {
        std::vector<uint8_t> bad = bytes;
        bad[offset] = static_cast<uint8_t>(value);
        TOBV target(0, 0);
        TPrjReader badIn(bad);
        EXPECT_THROW(target.Load(badIn), PrjIOError) << offset;
    }
}

TEST_F(BitDispatcher, OldRecordReadsChannelsCommonAndFunction)
{
    TPrjWriter out;
    // The old record holds the base, a count byte, one pin per possible channel, the common pin,
    // the function byte and a tail carrying page 5. Channel 1 is written inverted. Remaining()
    // being 0 shows LoadOld reads exactly these bytes.
    WriteOldBase(out, otBV, 100, "BV7");
    out.WriteByte(3);
    for (int k = 0; k < TOBV::MaxChannels; ++k)
        WriteOldPin(out, otOutput, k < 3 ? "RB." + std::to_string(k) : ".", psRight, k == 1);
    WriteOldPin(out, otInput, "WORD", psLeft, false);
    out.WriteByte(bvByteToBit);
    WriteOldTail(out, 5, 254);
    TOBV block(0, 0);
    TPrjReader in(out.Bytes());
    block.LoadOld(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(block.Name, "BV7");
    EXPECT_EQ(block.Count, 3);
    EXPECT_EQ(block.Function, bvByteToBit);
    EXPECT_EQ(block.Page, 5);
    EXPECT_EQ(block.Common->Name, "WORD");
    EXPECT_EQ(block.Channels[1]->Name, "RB.1");
    EXPECT_EQ(block.Channels[1]->Inverted, 1);
    // Three channels give 60, so LoadOld also lays the block out.
    EXPECT_EQ(block.Height, 60);
}

TEST_F(BitDispatcher, DrawsTwoStrokes)
{
    TOBV* block = NewDispatcher(bvBitToByte, 2);
    TRecordingCanvas canvas;
    block->Draw(canvas, 0, 0);
    int strokes = 0;
    // Only vertical lines at X + 35 and X + 60 are counted.
    for (const TDrawOp& line : canvas.OfKind("line"))
        strokes += line.X1 == line.X2 && (line.X1 == block->X + 60 || line.X1 == block->X + 35);
    EXPECT_EQ(strokes, 2);
}

namespace {

class BitDispatcherCode : public BitDispatcher {
protected:
    TEmitterDevice device_{"PIC16F887", true};
};

} // namespace

// Input 1 is open: no code, but input 2 keeps mask 4.
TEST_F(BitDispatcherCode, NinthInputStartsTheHighByteWithMaskOne)
{
    ASSERT_TRUE(device_.Loaded());
    // PACKED is given two bytes, so the ninth input goes into PACKED_1. The low byte is built by
    // OR-ing mask 1 << k into W for each set input and storing it to PACKED. W is then cleared
    // with MOVLW 0, and HIGH,0 contributes mask 1 to the high byte.
    device_.PlaceVariable("PACKED", 0x40, 2);
    device_.PlaceVariable("BITS", 0x50);
    device_.PlaceVariable("HIGH", 0x51);
    TOBV* block = NewDispatcher(bvBitToByte, 9);
    block->Common->Name = "PACKED";
    for (int k = 0; k < 9; ++k)
        if (k != 1)
            block->Channels[k]->Name = k < 8 ? "BITS." + std::to_string(k) : "HIGH.0";
    StartEmitterPass();
    block->GenMain();
    EXPECT_EQ(AsmFile.find("BITS,1"), std::string::npos);
    size_t at = Find(AsmFile, "BTFSC BITS,2");
    at = Find(AsmFile, "IORLW 4", at);
    at = Find(AsmFile, "IORLW 128", at);
    at = Find(AsmFile, "MOVWF PACKED", at);
    at = Find(AsmFile, "MOVLW 0", at);
    at = Find(AsmFile, "BTFSC HIGH,0", at);
    at = Find(AsmFile, "IORLW 1", at);
    Find(AsmFile, "MOVWF PACKED_1", at);
}

TEST_F(BitDispatcherCode, TwelfthOutputReadsBitThreeOfTheHighByte)
{
    ASSERT_TRUE(device_.Loaded());
    device_.PlaceVariable("WORD", 0x40, 2);
    device_.PlaceVariable("BITS", 0x50);
    TOBV* block = NewDispatcher(bvByteToBit, 12);
    block->Common->Name = "WORD";
    block->Channels[11]->Name = "BITS.3";
    StartEmitterPass();
    block->GenMain();
    // Output 11 is bit 3 of the high byte WORD_1. The code tests it and branches through labels
    // built from the block name and channel index, BV1_11 and BV1END_11, to clear or set BITS,3.
    // Only channel 11 is named, so the low byte WORD is never tested.
    size_t at = Find(AsmFile, "BTFSC WORD_1,3");
    at = Find(AsmFile, "GOTO BV1_11", at);
    at = Find(AsmFile, "BCF BITS,3", at);
    at = Find(AsmFile, "GOTO BV1END_11", at);
    Find(AsmFile, "BSF BITS,3", at);
    EXPECT_EQ(AsmFile.find("BTFSC WORD,"), std::string::npos);
}

TEST_F(BitDispatcherCode, CheckTakesTheCommonWidthFromTheCount)
{
    ASSERT_TRUE(device_.Loaded());
    device_.PlaceVariable("NARROW", 0x40);
    TOBV* block = NewDispatcher(bvByteToBit, 8);
    block->Common->Name = "NARROW";
    // A one-byte NARROW is wide enough for eight outputs, so Check stays silent.
    block->Check();
    EXPECT_TRUE(sink.Messages.empty());

    block->Count = 9; // needs a 16-bit value
    // Layout is re-run so the common pin becomes 16 bits; Check then reports the one-byte NARROW
    // by name.
    block->Layout();
    block->Check();
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_NE(sink.Messages[0].Text.find("NARROW"), std::string::npos);
}
