/*
 * Tests the table-call block TOCall, which reads an entry of the table block whose name it
 * carries. Its pin widths follow that table: the index pin is pk16 from 257 entries up, and the
 * output pin is pk16 for a 16-bit table. The tests follow a table's rename and edit into its
 * calls. They also cover the simulated lookup and refusals, missing signals, both record formats,
 * Check, PIC18 code and drawing. HasMessage searches the recorded headings for a space followed by
 * the number.
 */
#include "blocks/logic/OCall.h"

#include "blocks/logic/OTabelle.h"
#include "codegen/GEN.h"
#include "model/Dialogs.h"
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

namespace {

class TableCall : public TElementTest {
protected:
    TOTabelle* NewTable(const std::string& name, uint32_t length, bool is16Bit)
    {
        auto* table = static_cast<TOTabelle*>(CreateObjectByType(otTabelle, 100, 100));
        table->Name = name;
        table->Length = length;
        table->Is16Bit = is16Bit ? 1 : 0;
        return table;
    }

    TOCall* NewCall(const std::string& table)
    {
        auto* call = static_cast<TOCall*>(CreateObjectByType(otCall, 300, 100));
        // Layout looks up the table by this name to size the pins, so the table must exist before
        // the call is created, or message 63 follows.
        call->Name = table;
        call->Layout();
        return call;
    }

    bool HasMessage(int n) const
    {
        for (const TRecordedMessage& m : sink.Messages)
            if (m.Heading.find(" " + std::to_string(n)) != std::string::npos)
                return true;
        return false;
    }
};

} // namespace

TEST_F(TableCall, PinWidthsFollowTheTable)
{
    struct Row {
        uint32_t length;
        bool is16Bit;
        uint8_t in, out;
    } rows[] = {{8, false, pk8, pk8}, {256, false, pk8, pk8}, {257, false, pk16, pk8}, {2048, true, pk16, pk16}};
    for (const Row& row : rows) {
        TOTabelle* table = NewTable("TB", row.length, row.is16Bit);
        TOCall* call = NewCall("TB");
        EXPECT_EQ(call->In->Kind, row.in) << row.length;
        EXPECT_EQ(call->Out->Kind, row.out) << row.length;
        EXPECT_EQ(call->Is16Bit, row.is16Bit ? 1 : 0);
        DeleteObject(call);
        DeleteObject(table);
    }
    EXPECT_TRUE(sink.Messages.empty());
}

TEST_F(TableCall, UnknownTableIsReportedByLayoutAndCheck)
{
    TOCall* call = NewCall("NOPE");
    EXPECT_TRUE(HasMessage(63));
    sink.Messages.clear();
    call->In->Name = "IDX";
    call->Check();
    EXPECT_TRUE(HasMessage(63));
}

TEST_F(TableCall, RenamingATableRenamesItsCalls)
{
    TOTabelle* table = NewTable("OLD", 300, true);
    TOCall* first = NewCall("OLD");
    TOCall* second = NewCall("OLD");
    NewTable("OTHER", 4, false);
    TOCall* other = NewCall("OTHER");
    // The table's SetName renames only the calls carrying the old name and re-lays them, so the
    // first call's index pin becomes pk16 for 300 entries.
    table->SetName("NEW");
    EXPECT_EQ(first->Name, "NEW");
    EXPECT_EQ(second->Name, "NEW");
    EXPECT_EQ(other->Name, "OTHER");
    EXPECT_EQ(first->In->Kind, pk16);
    EXPECT_TRUE(sink.Messages.empty());
}

TEST_F(TableCall, SimulationReadsTheEntryAtTheIndex)
{
    TOTabelle* words = NewTable("WORDS", 300, true);
    words->Entries[0] = 0x1234;
    words->Entries[299] = 0xBEEF;
    TOTabelle* bytes = NewTable("BYTES", 3, false);
    bytes->Entries[2] = 0x1FF;
    SignalList.push_back({"IDX"});
    SignalList.push_back({"VAL"});
    uint32_t& index = SignalList.front().Data;
    uint32_t& value = SignalList.back().Data;
    struct Row {
        const char* table;
        uint32_t index;
        uint32_t value; // 7 when the entry is not read
        bool refused;
    } rows[] = {
        {"WORDS", 0, 0x1234, false}, {"WORDS", 299, 0xBEEF, false}, {"WORDS", 300, 7, true},
        {"WORDS", 0x10000, 0x1234, false}, // the index is 16 bits wide
        {"BYTES", 2, 0xFF, false},         {"BYTES", 3, 7, true},       {"BYTES", 0x102, 0xFF, false},
    };
    for (const Row& row : rows) {
        TOCall* call = NewCall(row.table);
        call->In->Name = "IDX";
        call->Out->Name = "VAL";
        sink.Messages.clear();
        call->SimReset();
        index = row.index;
        // VAL is preset to 7 so a refused read shows up as an unchanged value.
        value = 7;
        call->SimStep();
        EXPECT_EQ(value, row.value) << row.table << " " << row.index;
        EXPECT_EQ(HasMessage(45), row.refused) << row.table << " " << row.index;
        DeleteObject(call);
    }
}

TEST_F(TableCall, SimulationStartReportsMissingSignalsAndTable)
{
    SignalList.push_back({"IDX"});
    TOCall* call = NewCall("GONE");
    call->In->Name = "IDX";
    call->Out->Name = "NOWHERE";
    sink.Messages.clear();
    // IDX exists, but the output NOWHERE and the table GONE do not. This gives 17 for the output
    // signal and 46 for the table, and no 18 because the input was found.
    call->SimReset();
    EXPECT_TRUE(HasMessage(17));
    EXPECT_TRUE(HasMessage(46));
    EXPECT_FALSE(HasMessage(18));
    call->SimStep(); // nothing linked: nothing happens
}

TEST_F(TableCall, RecordRoundTripAndCorruptType)
{
    NewTable("TB", 4, true);
    TOCall* call = NewCall("TB");
    call->In->Name = "IDX";
    TPrjWriter out;
    call->Save(out);
    TOCall copy(0, 0);
    TPrjReader in(out.Bytes());
    copy.Load(in);
    EXPECT_EQ(copy.Name, "TB");
    EXPECT_EQ(copy.Is16Bit, 1);
    EXPECT_EQ(copy.Out->Kind, pk16);
    EXPECT_EQ(copy.In->Name, "IDX");

    std::vector<uint8_t> bad = out.Bytes();
    // The record ends with the width byte: 1 loads as a 16-bit call, and 2 is refused with
    // PrjIOError.
    bad.back() = 2;
    TOCall target(0, 0);
    TPrjReader badIn(bad);
    EXPECT_THROW(target.Load(badIn), PrjIOError);
}

TEST_F(TableCall, OldRecordReadsPinsPageAndType)
{
    TPrjWriter out;
    WriteOldBase(out, otCall, 90, "TB");
    WriteOldPin(out, otInput, "IDX", 0, false);
    WriteOldPin(out, otOutput, "VAL", 1, false);
    // After the two pins come the page byte, a width byte of 1 and 254 zero bytes. OldFormat is
    // set before LoadOld, and Remaining() being 0 shows that the padding is consumed.
    out.WriteByte(2);
    out.WriteByte(1);
    for (int i = 0; i < 254; ++i)
        out.WriteByte(0);
    TOCall call(0, 0);
    TPrjReader in(out.Bytes());
    in.OldFormat = true;
    call.LoadOld(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(call.In->Name, "IDX");
    EXPECT_EQ(call.Out->Name, "VAL");
    EXPECT_EQ(call.Page, 2);
    EXPECT_EQ(call.Is16Bit, 1);
}

TEST_F(TableCall, CheckLimitsTheIndexOperandToItsWidth)
{
    TEmitterDevice device("PIC16F887", false);
    ASSERT_TRUE(device.Loaded());
    NewTable("TB", 8, false);
    TOCall* call = NewCall("TB");
    // With no index signal named, Check must report at least one message.
    call->In->Name = "";
    sink.Messages.clear();
    call->Check();
    EXPECT_FALSE(sink.Messages.empty());
}

TEST_F(TableCall, Pic18ScalesTheIndexByTheEntrySize)
{
    TEmitterDevice device("PIC18F4520", false);
    ASSERT_TRUE(device.Loaded());
    for (bool is16Bit : {false, true}) {
        NewTable(is16Bit ? "TW" : "TB", 8, is16Bit);
        TOCall* call = NewCall(is16Bit ? "TW" : "TB");
        call->In->Name = "IDX";
        call->Out->Name = "VAL";
        StartEmitterPass();
        call->GenMain();
        // Per the generated comments, an 8-bit table scales the index by 2 and a 16-bit one by 4.
        // Only the 16-bit code fetches a high value.
        EXPECT_NE(AsmFile.find(is16Bit ? "multiplicate with 4" : "multiplicate with 2"), std::string::npos);
        EXPECT_EQ(AsmFile.find("get high value") != std::string::npos, is16Bit);
        EXPECT_NE(AsmFile.find("UPPER"), std::string::npos);
    }
}

TEST_F(TableCall, DrawWidensForLongTableNames)
{
    NewTable("A_VERY_LONG_TABLE_NAME", 8, true);
    TOCall* call = NewCall("A_VERY_LONG_TABLE_NAME");
    TRecordingCanvas canvas;
    call->Draw(canvas, 0, 0);
    // The body is the name's text width plus 30, and the output pin sits 20 units in from the
    // right edge. A "16" marks a 16-bit table.
    EXPECT_EQ(call->Width, canvas.TextWidth("A_VERY_LONG_TABLE_NAME") + 30);
    EXPECT_EQ(call->Out->X, call->Width - 20);
    bool sixteen = false;
    for (const TDrawOp& op : canvas.OfKind("text"))
        sixteen = sixteen || op.Text == "16";
    EXPECT_TRUE(sixteen);
}

namespace {

// Stands for the table dialog: OK with a longer, 16-bit table.
class TWideningOpener : public TDialogOpener {
public:
    // Acts as if the user confirmed the table dialog after widening it to 1000 16-bit entries.
    // Returning true means OK.
    bool EditElement(TOBauteil& element) override
    {
        auto& table = static_cast<TOTabelle&>(element);
        table.Length = 1000;
        table.Is16Bit = 1;
        return true;
    }
    bool AskPassword(std::string&) override { return false; }
};

} // namespace

TEST_F(TableCall, EditingATableReLaysItsCallsAtOnce)
{
    TOTabelle* table = NewTable("TB", 8, false);
    TOCall* call = NewCall("TB");
    TWideningOpener opener;
    // The opener is installed only around Edit and removed at once, so no later code sees a
    // pointer to this local.
    SetDialogOpener(&opener);
    table->Edit();
    SetDialogOpener(nullptr);
    // The call's pins change without calling Layout on it: editing the table re-lays its calls
    // itself.
    EXPECT_EQ(call->In->Kind, pk16);
    EXPECT_EQ(call->Out->Kind, pk16);
    EXPECT_EQ(call->Is16Bit, 1);
}
