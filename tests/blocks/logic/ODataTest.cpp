/*
 * Tests the data block TOData, which declares a variable of 8, 16 or 24 bits or of a user-given
 * byte length. It checks which RAM names allocation creates on a PIC16F887, the notes for clashing
 * names and the marks for A/D names. It also covers the rename notices for the extra bytes,
 * passing the name over a node net, saving and loading the length field, the simulation start
 * value and drawing. The fixture clears the project, the signal list and, at the end, the
 * requirements, so each test starts empty. NewData sets the type and length before the name and
 * then calls RefreshDerivedName.
 */
#include "blocks/logic/OData.h"

#include "blocks/logic/OKnoten.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"
#include "support/RecordingCanvas.h"
#include "support/RecordingSink.h"
#include "support/TestDevices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Writes down every rename it hears of.
class TRenameListener : public TOBauteil, public TNameListener {
public:
    TRenameListener() : TOBauteil(nullptr, 0, 0) {}
    // Records each rename as "old>new", so a test can compare the whole list at once.
    void NameChanged(const std::string& oldName, const std::string& newName) override
    {
        Heard.push_back(oldName + ">" + newName);
    }
    std::vector<std::string> Heard;
};

class DataBlock : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearProject();
        SignalList.clear();
        CurrentPage = 0;
    }
    void TearDown() override
    {
        ClearProject();
        SignalList.clear();
        ClearRequirements();
    }

    TOData* NewData(const std::string& name, uint8_t type, uint32_t length = 0)
    {
        auto* block = static_cast<TOData*>(CreateObjectByType(otData, 100, 100));
        block->SetDataType(type, length);
        block->Name = name;
        block->RefreshDerivedName();
        return block;
    }

    TRecordingSink sink;
};

// A name counts as declared once allocation has put it into the signal list.
bool Declared(const std::string& name) { return FindSignal(name) != nullptr; }

} // namespace

TEST_F(DataBlock, ASixteenBitBlockAllocatesBothBytes)
{
    TScopedPicDat picDat(std::vector{MidRange16F887()});
    // A 16-bit X gets X and X_1, and a 5-byte BUF gets BUF up to BUF_4.
    NewData("X", dt16);
    NewData("BUF", dtUser, 5);
    AllocateRam();
    EXPECT_TRUE(IsRegisterName("X") && IsRegisterName1("X"));
    EXPECT_TRUE(Declared("X") && Declared("X_1"));
    EXPECT_TRUE(IsRegisterName("BUF_4"));
    EXPECT_TRUE(Declared("BUF") && Declared("BUF_4"));
    EXPECT_TRUE(sink.Messages.empty());
}

TEST_F(DataBlock, APinNamedByANumberAllocatesNothing)
{
    TScopedPicDat picDat(std::vector{MidRange16F887()});
    // A name that is a number stands for a value, so no register or signal is made for it.
    NewData("12", dt8);
    AllocateRam();
    EXPECT_FALSE(IsRegisterName("12"));
    EXPECT_FALSE(Declared("12"));
}

TEST_F(DataBlock, ANameOfARegisterAndAnAdcNameAreNoticed)
{
    TScopedPicDat picDat(std::vector{MidRange16F887()});
    // PORTB clashes with a device register and draws a single "Hinweis" note, not an error. The
    // 16-bit ADC3 marks channel 3 as used and wide.
    NewData("PORTB", dt8);
    NewData("ADC3", dt16);
    AllocateRam();
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Heading, "Hinweis");
    EXPECT_NE(sink.Messages[0].Text.find("PORTB: Variable existiert schon!"), std::string::npos);
    EXPECT_TRUE(AdcUsed[3]);
    EXPECT_TRUE(AdcWide[3]);
    EXPECT_TRUE(IsRegisterName("SYS_TMP2")); // the A/D read routine's two temporaries
}

TEST_F(DataBlock, RenamingCarriesReferencesToTheFurtherBytes)
{
    TOData* block = NewData("X", dt24);
    auto listener = std::make_unique<TRenameListener>();
    TRenameListener& heard = *listener;
    ObjList.Append(std::move(listener));
    block->SetName("Y");
    // Sorted because the order of the notices is not fixed. A 24-bit block sends one notice for
    // each of its three byte names.
    std::sort(heard.Heard.begin(), heard.Heard.end());
    EXPECT_EQ(heard.Heard, (std::vector<std::string>{"X>Y", "X_1>Y_1", "X_2>Y_2"}));
    heard.Heard.clear();
    block->SetName("Y"); // no change: nothing to hear
    EXPECT_TRUE(heard.Heard.empty());
}

TEST_F(DataBlock, TheNameReachesTheWholeNet)
{
    TOData* block = NewData("DATA1", dt8);
    auto* a = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 300, 120));
    auto* b = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 300, 200));
    // Node a joins the block's output to node b. RenameNet carries the new name across the whole
    // net and makes the output pin's name fixed (Changeable 0).
    NodeConnect(a, block->Output);
    NodeConnect(a, b);
    block->SetName("LEVEL");
    block->RenameNet();
    EXPECT_EQ(block->Output->Name, "LEVEL");
    EXPECT_EQ(b->Name, "LEVEL");
    EXPECT_EQ(block->Output->Changeable, 0);
    block->Name = "SPEED"; // the tidy step hands the name on again
    TidyProject();
    EXPECT_EQ(b->Name, block->Name);
    EXPECT_EQ(block->Output->Name, block->Name);
}

TEST_F(DataBlock, RecordRoundTripAndRecordsWithoutLength)
{
    TOData* block = NewData("BUF", dtUser, 300);
    block->InitialValue = 0x12345678;
    TPrjWriter out;
    block->Save(out);
    const std::vector<uint8_t> bytes = out.Bytes();
    // The length is the last field, as a little-endian 32-bit word: 300 is 0x012C.
    const uint8_t length[] = {0x2C, 0x01, 0, 0};
    ASSERT_EQ(std::memcmp(bytes.data() + bytes.size() - 4, length, 4), 0);

    TOData copy(0, 0);
    TPrjReader in(bytes);
    copy.Load(in);
    EXPECT_EQ(copy.DataType, dtUser);
    EXPECT_EQ(copy.ByteLength, 300u);
    EXPECT_EQ(copy.InitialValue, 0x12345678u);
    EXPECT_EQ(copy.Output->Kind, pkBlock);

    EXPECT_EQ(copy.Reserved, 4u); // the extra word counts the length bytes
}

TEST_F(DataBlock, LengthFieldFollowsTheExtraWord)
{
    struct Row {
        uint32_t extraWord;
        std::vector<uint8_t> tail; // after type and value
        bool ok;
        uint32_t length;
    } rows[] = {
        {0, {}, true, 2},                       // older record: the type decides
        {2, {7, 0}, true, 7},                   // fewer bytes than a word
        {6, {9, 0, 0, 0, 0xEE, 0xEE}, true, 9}, // more: the rest is skipped
        {4, {0, 0, 0, 0}, false, 0},            // a block of no bytes
        {4, {0xFF, 0xFF, 0xFF, 0xFF}, false, 0},
        {4, {1}, false, 0},                     // truncated
    };
    for (const Row& row : rows) {
        TOData block(0, 0);
        block.SetDataType(dt16, 0);
        block.Reserved = row.extraWord;
        // Written by hand: the base record with the row's extra word, then the fields.
        TPrjWriter out;
        // Only the base record is written through the base class, carrying the row's extra word.
        // The type, value and tail bytes are then written by hand.
        block.TOBauteil::Save(out);
        out.WriteByte(dt16);
        out.WriteLongInt(99);
        for (uint8_t byte : row.tail)
            out.WriteByte(byte);
        TOData copy(0, 0);
        TPrjReader in(out.Bytes());
        if (!row.ok) {
            EXPECT_THROW(copy.Load(in), PrjIOError) << row.extraWord;
            continue;
        }
        copy.Load(in);
        EXPECT_EQ(copy.ByteLength, row.length) << row.extraWord;
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

TEST_F(DataBlock, SimulationStartsFromTheValueAndKeepsTheLast)
{
    SignalList.push_back({"CNT"});
    TOData* block = NewData("CNT", dt16);
    block->InitialValue = 1234;
    // SimReset writes InitialValue into the CNT signal and links the block to it.
    block->SimReset();
    EXPECT_EQ(*FindSignal("CNT"), 1234u);
    EXPECT_EQ(block->SimValueTarget(), FindSignal("CNT"));
    *FindSignal("CNT") = 4321;
    // ClearValue copies the signal's last value back into InitialValue and drops the link.
    block->ClearValue();
    EXPECT_EQ(block->InitialValue, 4321u);
    EXPECT_EQ(block->SimValueTarget(), nullptr);
}

TEST_F(DataBlock, DrawsNameAndSize)
{
    TOData* block = NewData("AVERYLONGNAME", dtUser, 12);
    TRecordingCanvas canvas;
    block->Draw(canvas, 0, 0);
    // "Q=AVERYLONGNAME" is 15 characters of 6 units: 90 + 55 rounded down.
    EXPECT_EQ(block->Width, 140);
    // The output pin sits 20 units in from the right edge: 140 − 20.
    EXPECT_EQ(block->Output->X, 120);
    std::vector<std::string> texts;
    for (const TDrawOp& text : canvas.OfKind("text"))
        texts.push_back(text.Text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Q=AVERYLONGNAME"), texts.end());
    // A user-sized block also shows its byte count.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "12 Bytes"), texts.end());
}
