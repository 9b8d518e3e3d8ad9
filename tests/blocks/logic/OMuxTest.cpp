/*
 * Tests the multiplexer/demultiplexer block. A SELECT value picks one of up to MaxChannels
 * channels: it is copied to the common output, or the common input is written to it. The block is
 * checked in the simulation with width cutting, constant pins and missing signals, and also in
 * layout, record round trips for current and old formats, drawing, checks and the PIC code it
 * emits. Blocks come from NewMux, which sets function, count and width before Layout. Signals come
 * from Variable, whose returned reference lets a test read a value after the step.
 */
#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OMux.h"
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

class Mux : public TElementTest {
protected:
    TOMux* NewMux(uint8_t function, uint8_t count, uint8_t width)
    {
        auto* block = static_cast<TOMux*>(CreateObjectByType(otMux, 100, 100));
        block->Name = "MX1";
        block->Function = function;
        block->Count = count;
        block->DataWidth = width;
        block->Layout();
        return block;
    }

    // Tests keep the returned reference while adding further variables, so they rely on SignalList
    // not moving existing elements on push_back.
    static uint32_t& Variable(const std::string& name, uint32_t value = 0)
    {
        SignalList.push_back({name});
        SignalList.back().Data = value;
        return SignalList.back().Data;
    }
};

// Expects the text to be present and returns its position, so a test can chain calls with the
// previous result as from and check that the assembly lines appear in order.
size_t Find(const std::string& text, const std::string& what, size_t from = 0)
{
    const size_t at = text.find(what, from);
    EXPECT_NE(at, std::string::npos) << what << " after " << from << " in\n" << text;
    return at;
}

} // namespace

// Channels hold 10 * (k + 1) plus bits above the width; the copy is cut to it.
TEST_F(Mux, MultiplexerCopiesTheSelectedChannelCutToItsWidth)
{
    // out is -1 when the OUT variable must keep its 0x77777777 preset. selectAfter is the SELECT
    // variable after the step, because the block stores back a SELECT cut to the width.
    struct Row {
        uint8_t count, width;
        uint32_t select;
        int64_t out; // -1: unchanged
        uint32_t selectAfter;
    } rows[] = {
        {2, 0, 0, 0x0A, 0},         {2, 0, 1, 0x14, 1},
        {2, 0, 2, -1, 2},           // SELECT = count copies nothing
        {16, 0, 15, 0xA0, 15},      {16, 0, 0x10F, 0xA0, 15}, // cut to 8 bits and stored back
        {4, 1, 3, 0x28, 3},         // 0xCCBB0028 cut to 16 bits
        {4, 3, 2, 0xCC00001E, 2},   {4, 2, 200, -1, 200},
    };
    // The list is cleared for each row, so references from the previous row are never used again.
    for (const Row& row : rows) {
        SignalList.clear();
        TOMux* block = NewMux(mfMultiplexer, row.count, row.width);
        for (int k = 0; k < row.count; ++k) {
            const std::string name = "IN" + std::to_string(k);
            // Channel k holds 0xCC000000 + 10 * (k + 1), and channel 3 also holds 0xBB0000. For
            // example, channel 1 holds 0xCC000014, which cut to 8 bits copies as 0x14.
            Variable(name, 0xCC000000u + 0xBB0000u * (k == 3) + 10u * (k + 1));
            block->Channels[k]->Name = name;
        }
        uint32_t& select = Variable("SEL", row.select);
        uint32_t& out = Variable("OUT", 0x77777777);
        block->Select->Name = "SEL";
        block->Common->Name = "OUT";
        block->SimReset();
        block->SimStep();
        EXPECT_EQ(out, row.out < 0 ? 0x77777777u : static_cast<uint32_t>(row.out))
            << int(row.count) << " " << int(row.width) << " " << row.select;
        EXPECT_EQ(select, row.selectAfter);
        DeleteObject(block);
    }
    EXPECT_TRUE(sink.Messages.empty());
}

TEST_F(Mux, DemultiplexerWritesOnlyTheSelectedChannel)
{
    for (uint8_t width : {0, 1, 3})
        for (uint32_t select : {0u, 1u, 2u, 3u}) {
            SignalList.clear();
            TOMux* block = NewMux(mfDemultiplexer, 3, width);
            std::vector<uint32_t*> outs;
            for (int k = 0; k < 3; ++k) {
                outs.push_back(&Variable("Q" + std::to_string(k), 5));
                block->Channels[k]->Name = "Q" + std::to_string(k);
            }
            Variable("SEL", select);
            block->Select->Name = "SEL";
            // The common pin is the demultiplexer's input here, and the constant 0xFFFFFFFF
            // reaches the selected channel cut to the width. A select of 3 matches none of the
            // three channels, so all of them stay at 5.
            block->Common->Name = "4294967295"; // a constant input
            block->SimReset();
            block->SimStep();
            for (uint32_t k = 0; k < 3; ++k)
                EXPECT_EQ(*outs[k], k == select ? MaskToWidth(0xFFFFFFFF, width) : 5u)
                    << int(width) << " select " << select << " channel " << k;
            block->ClearValue();
            DeleteObject(block);
        }
    EXPECT_TRUE(sink.Messages.empty());
}

TEST_F(Mux, ConstantChannelHasItsOwnCell)
{
    TOMux* block = NewMux(mfMultiplexer, 2, 0);
    uint32_t& out = Variable("OUT");
    Variable("SEL", 1);
    block->Channels[0]->Name = "IN0";
    Variable("IN0", 9);
    // Channel 1 is the constant "5" and select is 1, so OUT becomes 5 from the constant without
    // any signal of that name.
    block->Channels[1]->Name = "5";
    block->Select->Name = "SEL";
    block->Common->Name = "OUT";
    block->SimReset();
    block->SimStep();
    EXPECT_EQ(out, 5u);
    EXPECT_TRUE(sink.Messages.empty());
}

TEST_F(Mux, MissingSignalsAreReportedAndSkipped)
{
    // One row for each unresolvable name. A missing SELECT gives "Fehler 27". An unknown output
    // (common for a multiplexer, a channel for a demultiplexer) gives "Fehler 17", and an unknown
    // input gives "Fehler 18".
    struct Row {
        uint8_t function;
        const char* select;
        const char* common;
        const char* channel1;
        std::vector<std::string> headings;
    } rows[] = {
        {mfMultiplexer, "NONE", "OUT", "IN1", {"Fehler 27"}},
        {mfMultiplexer, "SEL", "NONE", "IN1", {"Fehler 17"}},
        {mfMultiplexer, "SEL", "OUT", "NONE", {"Fehler 18"}},
        {mfDemultiplexer, "SEL", "NONE", "IN1", {"Fehler 18"}},
        {mfDemultiplexer, "SEL", "OUT", "NONE", {"Fehler 17"}},
    };
    for (const Row& row : rows) {
        SignalList.clear();
        sink.Messages.clear();
        Variable("IN0", 1);
        uint32_t& in1 = Variable("IN1", 2);
        uint32_t& out = Variable("OUT", 3);
        Variable("SEL", 1);
        TOMux* block = NewMux(row.function, 2, 0);
        block->Select->Name = row.select;
        block->Common->Name = row.common;
        block->Channels[0]->Name = "IN0";
        block->Channels[1]->Name = row.channel1;
        block->SimReset();
        ASSERT_EQ(sink.Messages.size(), row.headings.size()) << row.select << row.common << row.channel1;
        EXPECT_EQ(sink.Messages[0].Heading, row.headings[0]);
        EXPECT_NE(sink.Messages[0].Text.find("MX1"), std::string::npos);
        // After a reported link failure, the step must leave both IN1 and OUT at their preset
        // values.
        block->SimStep();
        EXPECT_EQ(in1, 2u);
        EXPECT_EQ(out, 3u);
        DeleteObject(block);
    }
}

TEST_F(Mux, LayoutFollowsFunctionCountAndWidth)
{
    // Three channels at width 2 give a body 100 high, a 24-bit common output on the right at x 80
    // and SELECT at y 90. Only channels below the count are visible.
    TOMux* block = NewMux(mfMultiplexer, 3, 2);
    EXPECT_EQ(block->Height, 100);
    EXPECT_EQ(block->Select->Y + 5, 90);
    EXPECT_EQ(block->Common->Typ, otOutput);
    EXPECT_EQ(block->Common->Flag, psRight);
    EXPECT_EQ(block->Common->X, 80);
    EXPECT_EQ(block->Common->Description, "OUT");
    EXPECT_EQ(block->Common->Kind, pk24);
    EXPECT_EQ(block->Channels[2]->Typ, otInput);
    EXPECT_EQ(block->Channels[2]->Description, "IN2");
    EXPECT_EQ(block->Channels[2]->Y + 5, 50);
    EXPECT_EQ(block->Channels[2]->Visible, 1);
    EXPECT_EQ(block->Channels[3]->Visible, 0);

    // Switching to demultiplexer swaps the directions: common becomes a left input named "IN" and
    // the channels become right outputs named OUTk.
    block->Function = mfDemultiplexer;
    block->DataWidth = 0;
    block->Layout();
    EXPECT_EQ(block->Common->Typ, otInput);
    EXPECT_EQ(block->Common->Flag, psLeft);
    EXPECT_EQ(block->Common->X, 0);
    EXPECT_EQ(block->Common->Description, "IN");
    EXPECT_EQ(block->Channels[1]->Typ, otOutput);
    EXPECT_EQ(block->Channels[1]->X, 80);
    EXPECT_EQ(block->Channels[1]->Description, "OUT1");
    EXPECT_EQ(block->Channels[1]->Kind, pk8);
    EXPECT_EQ(block->Select->Kind, pk8);
}

TEST_F(Mux, LoweringTheCountDisconnectsTheChannelsBeyond)
{
    TOMux* block = NewMux(mfMultiplexer, 4, 0);
    auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 20, 170));
    NodeConnect(node, block->Channels[3]);
    ASSERT_EQ(block->Channels[3]->Connected, node);
    // Lowering the count below a connected channel must break its link as well as hide it, so no
    // node keeps a link to a hidden pin.
    block->Count = 3;
    block->Layout();
    EXPECT_EQ(block->Channels[3]->Connected, nullptr);
    EXPECT_EQ(block->Channels[3]->Visible, 0);
}

TEST_F(Mux, RecordRoundTripAndCorruptFields)
{
    TOMux* block = NewMux(mfDemultiplexer, 5, 1);
    block->Select->Name = "SEL";
    TPrjWriter out;
    block->Save(out);
    const std::vector<uint8_t>& bytes = out.Bytes();
    // The record ends with count, function and width, so a demultiplexer stores function 1.
    ASSERT_EQ(std::vector<uint8_t>(bytes.end() - 3, bytes.end()), (std::vector<uint8_t>{5, 1, 1}));

    TOMux copy(0, 0);
    TPrjReader in(bytes);
    copy.Load(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(copy.Count, 5);
    EXPECT_TRUE(copy.IsDemultiplexer());
    EXPECT_EQ(copy.DataWidth, 1);
    // Five channels need a body 140 high, against 100 for three.
    EXPECT_EQ(copy.Height, 140);
    EXPECT_EQ(copy.Select->Name, "SEL");
    EXPECT_EQ(copy.Channels[4]->Kind, pk16);

    struct Bad {
        size_t fromEnd;
        uint8_t value;
    } bads[] = {{3, 1}, {3, 17}, {2, 2}, {1, 4}};
    for (const Bad& bad : bads) {
        std::vector<uint8_t> corrupt = bytes;
        corrupt[corrupt.size() - bad.fromEnd] = bad.value;
        TOMux target(0, 0);
        TPrjReader badIn(corrupt);
        EXPECT_THROW(target.Load(badIn), PrjIOError) << bad.fromEnd << " " << int(bad.value);
    }
}

TEST_F(Mux, OldRecordReadsEightChannelsSelectAndCommon)
{
    for (uint8_t count : {3, 17}) {
        TPrjWriter out;
        WriteOldBase(out, otMux, 100, "MX2");
        out.WriteByte(count);
        // The old format always stores eight channel pins whatever the count, and only the first
        // three have names here.
        for (int k = 0; k < 8; ++k)
            WriteOldPin(out, otInput, k < 3 ? "V" + std::to_string(k) : "", psLeft, false);
        WriteOldPin(out, otInput, "SEL", psLeft, false);
        WriteOldPin(out, otOutput, "RES", psRight, false);
        out.WriteByte(mfMultiplexer);
        WriteOldTail(out, 3, 0);
        // After the tail come the width byte and 253 zero bytes, and LoadOld must consume all of
        // them.
        out.WriteByte(3);
        for (int i = 0; i < 253; ++i)
            out.WriteByte(0);
        TOMux block(0, 0);
        TPrjReader in(out.Bytes());
        // A count of 17 is above MaxChannels, so it must be rejected before any channel is read.
        if (count > TOMux::MaxChannels) {
            EXPECT_THROW(block.LoadOld(in), PrjIOError);
            continue;
        }
        block.LoadOld(in);
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(block.Name, "MX2");
        EXPECT_EQ(block.Count, 3);
        EXPECT_EQ(block.Page, 3);
        EXPECT_EQ(block.DataWidth, 3);
        EXPECT_EQ(block.Channels[2]->Name, "V2");
        EXPECT_EQ(block.Select->Name, "SEL");
        EXPECT_EQ(block.Common->Name, "RES");
        EXPECT_EQ(block.Common->Kind, pk32);
        EXPECT_EQ(block.Height, 100);
    }
}

TEST_F(Mux, DrawsItsWidthAtTheLowerRight)
{
    for (uint8_t width : {0, 2}) {
        TOMux* block = NewMux(mfMultiplexer, 2, width);
        TRecordingCanvas canvas;
        block->Draw(canvas, 0, 0);
        const std::string text = width == 0 ? "8" : "24";
        bool found = false;
        // The width label sits at the body's lower right, at x + 78 for "8" and x + 70 for the
        // wider "24", with y + 70 for both.
        for (const TDrawOp& op : canvas.OfKind("text"))
            found |= op.Text == text && op.X1 == block->X + (width == 0 ? 78 : 70) && op.Y1 == block->Y + 70;
        EXPECT_TRUE(found) << text;
        DeleteObject(block);
    }
}

namespace {

class MuxCode : public Mux {
protected:
    TEmitterDevice device_{"PIC16F887", true};
};

} // namespace

TEST_F(MuxCode, CheckAllowsConstantsOnlyOnInputs)
{
    ASSERT_TRUE(device_.Loaded());
    device_.PlaceVariable("V16", 0x40, 2);
    device_.PlaceVariable("SEL", 0x50);
    TOMux* block = NewMux(mfMultiplexer, 2, 1);
    block->Channels[0]->Name = "300";
    block->Channels[1]->Name = "V16";
    block->Common->Name = "V16";
    block->Select->Name = "SEL";
    // As a multiplexer, the constant "300" is allowed on a channel input, and it fits 16 bits.
    block->Check();
    EXPECT_TRUE(sink.Messages.empty());

    block->Function = mfDemultiplexer;
    block->Layout();
    // As a demultiplexer the channels are outputs, so channel 0's "300" gives "Fehler 73". Common
    // "70000" exceeds 16 bits and gives "Fehler 72", and the constant SELECT "3" gives "Fehler 73"
    // again.
    block->Common->Name = "70000"; // beyond 16 bits
    block->Select->Name = "3";
    block->Check();
    ASSERT_EQ(sink.Messages.size(), 3u);
    EXPECT_EQ(sink.Messages[0].Heading, "Fehler 73"); // constant channel output
    EXPECT_EQ(sink.Messages[1].Heading, "Fehler 72");
    EXPECT_EQ(sink.Messages[2].Heading, "Fehler 73"); // constant SELECT
}

TEST_F(MuxCode, ThirtyTwoBitMultiplexerCopiesFourBytesAndConstants)
{
    ASSERT_TRUE(device_.Loaded());
    device_.PlaceVariable("SYS_TMP1", 0x70);
    device_.PlaceVariable("SEL", 0x20);
    device_.PlaceVariable("A", 0x24, 4);
    device_.PlaceVariable("R", 0x30, 4);
    TOMux* block = NewMux(mfMultiplexer, 2, 3);
    block->Select->Name = "SEL";
    block->Channels[0]->Name = "A";
    block->Channels[1]->Name = "16909060"; // 0x01020304
    block->Common->Name = "R";
    StartEmitterPass();
    block->GenMain();
    // The emitted code clears a counter, tests SELECT and branches to MX1_1, then copies A byte by
    // byte into R and jumps to MX1_END.
    size_t at = Find(AsmFile, "CLRF SYS_TMP1");
    at = Find(AsmFile, "MOVF SEL,W", at);
    at = Find(AsmFile, "GOTO MX1_1", at);
    for (const char* suffix : {"", "_1", "_2", "_3"}) {
        at = Find(AsmFile, std::string("MOVF A") + suffix + ",W", at);
        at = Find(AsmFile, std::string("MOVWF R") + suffix, at);
    }
    at = Find(AsmFile, "GOTO MX1_END", at);
    // Searching resumes 12 characters later, past the "GOTO MX1_END" text just found, so it
    // reaches the MX1_1 label itself.
    at = Find(AsmFile, "MX1_1", at + 12);
    at = Find(AsmFile, "INCF SYS_TMP1,F", at);
    at = Find(AsmFile, "SUBWF SYS_TMP1,W", at);
    // Channel 1 is the constant 0x01020304, loaded as literals low byte first, 4, 3, 2, 1.
    for (int byte : {4, 3, 2, 1})
        at = Find(AsmFile, "MOVLW " + std::to_string(byte), at);
    Find(AsmFile, "MX1_END", at);
}
