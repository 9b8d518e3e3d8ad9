/*
 * Tests the UART block and the UART data block that refers to it by name. Records are
 * round-tripped and corrupted fields refused, old records are read, Check is driven through
 * interface lookups and open pins, renames are followed, ACT is simulated, and drawn texts are
 * compared under a temporarily altered PicDevice. The Messages helper filters the recorded
 * messages by number, so each case can count errors and hints alike.
 */
#include "blocks/periph/OUData.h"
#include "blocks/periph/OUart.h"

#include "model/MessageCatalogue.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RecordStream.h"
#include "support/ElementFixture.h"
#include "support/OldRecordBytes.h"
#include "support/RecordingCanvas.h"

#include "model/PicDevice.h"

#include <gtest/gtest.h>

namespace {

class UartBlocks : public TElementTest {
protected:
    TOUart* NewUart(const std::string& name)
    {
        auto* uart = static_cast<TOUart*>(CreateObjectByType(otUart, 100, 100));
        uart->Name = name;
        return uart;
    }
    TOUData* NewData(const std::string& interfaceName, std::vector<std::string> items)
    {
        // Data blocks are placed apart from the UART and get named EN and ACT pins, so Check
        // reports those pins only where a test opens them.
        auto* data = static_cast<TOUData*>(CreateObjectByType(otUData, 300, 100));
        data->InterfaceName = interfaceName;
        data->Items = std::move(items);
        data->En->Name = "RB.0";
        data->Act->Name = "RB.1";
        return data;
    }
    // The messages of number n (errors carry it in the heading), each with its parameters.
    std::vector<std::string> Messages(int n) const
    {
        // A message matches when its heading ends in a space and n, or when its text ends with the
        // catalogue text of n. The space keeps 64 from matching a heading that ends in 164.
        std::vector<std::string> texts;
        for (const TRecordedMessage& m : sink.Messages)
            if (m.Heading.ends_with(" " + std::to_string(n)) || m.Text.ends_with(MessageText(n)))
                texts.push_back(m.Heading + " " + m.Text);
        return texts;
    }
};

TEST_F(UartBlocks, UartRecordRoundTripPacksBaudAndBit9AndRefusesCorruptFields)
{
    TOUart* uart = NewUart("BUS");
    uart->UartNumber = 1;
    uart->BaudIndex = 5;
    uart->Bit9 = ub9Odd;
    uart->TimeoutMs = 40;
    uart->HalfDuplex = 1;
    uart->CheckMode = ucmCrc;
    uart->DirectionPin = "RD.7";
    TPrjWriter out;
    uart->Save(out);
    TOUart copy(0, 0);
    TPrjReader in(out.Bytes());
    copy.Load(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(copy.Name, "BUS");
    EXPECT_EQ(copy.Flag, 0) << "record version 0";
    EXPECT_EQ(copy.UartNumber, 1);
    EXPECT_EQ(copy.BaudIndex, 5);
    EXPECT_EQ(copy.Bit9, ub9Odd);
    EXPECT_EQ(copy.TimeoutMs, 40);
    EXPECT_EQ(copy.HalfDuplex, 1);
    EXPECT_EQ(copy.CheckMode, ucmCrc);
    EXPECT_EQ(copy.DirectionPin, "RD.7");

    // After the base record: number, packed settings, time-out, reserved, half duplex, check mode.
    const size_t fields = out.Bytes().size() - 1 - 4 - 6;
    EXPECT_EQ(out.Bytes()[fields + 1], 0x35) << "baud index low nibble, bit-9 function high nibble";
    struct Corruption {
        size_t Offset;
        uint8_t Value;
    } corruptions[] = {{fields, 4}, {fields + 1, 0x45}, {fields + 5, 3}};
    // Each corruption alone must make Load throw: UART number 4, a bit-9 function of 4 beside baud
    // 5, and a 3 in the byte five past the number.
    for (const Corruption& c : corruptions) {
        std::vector<uint8_t> bad = out.Bytes();
        bad[c.Offset] = c.Value;
        TOUart target(0, 0);
        TPrjReader badIn(bad);
        EXPECT_THROW(target.Load(badIn), PrjIOError) << c.Offset;
    }
}

TEST_F(UartBlocks, UartOldRecordReadsBaudDuplexPinAndCheckMode)
{
    TPrjWriter out;
    WriteOldBase(out, otUart, 120, "UA1");
    out.WriteByte(3); // page
    // The old layout is page, a word, baud index, a word, half duplex, two strings not checked
    // here, the direction pin, check mode, then 255 reserve bytes.
    out.WriteWord(0);
    out.WriteByte(4); // baud index
    out.WriteWord(0);
    out.WriteByte(1); // half duplex
    out.WriteShortString("x");
    out.WriteShortString("y");
    out.WriteShortString("RA.4");
    out.WriteByte(ucmNone);
    for (int i = 0; i < 255; ++i)
        out.WriteByte(0);
    TOUart uart(0, 0);
    TPrjReader in(out.Bytes());
    in.OldFormat = true;
    uart.LoadOld(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(uart.Page, 3);
    EXPECT_EQ(uart.BaudIndex, 4);
    EXPECT_EQ(uart.HalfDuplex, 1);
    EXPECT_EQ(uart.DirectionPin, "RA.4");
    EXPECT_EQ(uart.CheckMode, ucmNone);
    // Width ends at 100, not the 120 handed to WriteOldBase.
    EXPECT_EQ(uart.Width, 100);
}

TEST_F(UartBlocks, DataRecordRoundTripKeepsItemsAndReadsEveryVersion)
{
    // Items keep their order and duplicates; Flag holds the record version, which is 1 when saved.
    TOUData* data = NewData("UA1", {"A", "B", "A"});
    data->Function = udReceive;
    data->TextFlag = 1;
    TPrjWriter out;
    data->Save(out);
    TOUData copy(0, 0);
    TPrjReader in(out.Bytes());
    copy.Load(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(copy.Flag, 1) << "record version 1";
    EXPECT_EQ(copy.Function, udReceive);
    EXPECT_EQ(copy.InterfaceName, "UA1");
    EXPECT_EQ(copy.Items, (std::vector<std::string>{"A", "B", "A"}));
    EXPECT_EQ(copy.TextFlag, 1);
    EXPECT_EQ(copy.En->Name, "RB.0");
    EXPECT_EQ(copy.Act->Name, "RB.1");

    // Version 0 has no text flag; version 3 has it and two bytes more.
    const size_t version = 1 + 1 + data->Name.size() + 4; // after type, name and number
    std::vector<uint8_t> v0 = out.Bytes();
    v0[version] = 0;
    // The text flag is the record's last byte, so version 0 drops it; Load must then leave
    // TextFlag at 0 and consume exactly the rest.
    v0.pop_back();
    TOUData old(0, 0);
    TPrjReader oldIn(v0);
    old.Load(oldIn);
    EXPECT_EQ(oldIn.Remaining(), 0u);
    EXPECT_EQ(old.TextFlag, 0);
    std::vector<uint8_t> v3 = out.Bytes();
    v3[version] = 3;
    // Version 3 reads two bytes past the text flag, so Remaining reaches zero only if both are
    // consumed.
    v3.push_back(9);
    v3.push_back(9);
    TOUData newer(0, 0);
    TPrjReader newerIn(v3);
    newer.Load(newerIn);
    EXPECT_EQ(newerIn.Remaining(), 0u);
    EXPECT_EQ(newer.TextFlag, 1);

    // A record missing its last three bytes cannot be finished and must make Load throw
    // PrjIOError.
    std::vector<uint8_t> truncated(out.Bytes().begin(), out.Bytes().end() - 3);
    TOUData target(0, 0);
    TPrjReader truncatedIn(truncated);
    EXPECT_THROW(target.Load(truncatedIn), PrjIOError);
}

// The interface is found by name and type: a missing or wrong one is a
// build error naming the data block and the interface.
TEST_F(UartBlocks, DataCheckNamesTheBlockAndAMissingOrWrongInterface)
{
    NewUart("UA1");
    auto* other = CreateObjectByType(otGatter, 500, 100);
    other->Name = "LG9";
    // Each row gives an interface and items with the error and hint numbers expected. An empty
    // name gives 64, an unknown name or the name of a non-UART block gives 270, and no items gives
    // the hint 65.
    struct Row {
        std::string Interface;
        std::vector<std::string> Items;
        std::vector<int> Errors;
        std::vector<int> Hints;
    } rows[] = {
        {"UA1", {"A"}, {}, {}},
        {"", {"A"}, {64}, {}},
        {"NOPE", {"A"}, {270}, {}},
        {"LG9", {"A"}, {270}, {}},
        {"UA1", {}, {}, {65}},
    };
    for (const Row& row : rows) {
        TOUData* data = NewData(row.Interface, row.Items);
        data->Name = "UD7";
        // Messages are cleared for every row so that only this Check's output is counted.
        sink.Messages.clear();
        BuildAborted = 0; // an error shown as a dialog silences later reports
        data->Check();
        // All three numbers are counted for every row, so a row also fails when a message it does
        // not list appears.
        for (int n : {64, 65, 270})
            EXPECT_EQ(Messages(n).size(),
                      std::count(row.Errors.begin(), row.Errors.end(), n) + std::count(row.Hints.begin(), row.Hints.end(), n))
                << row.Interface << " " << n;
        for (const std::string& text : Messages(270)) {
            EXPECT_NE(text.find("UD7"), std::string::npos) << text;
            EXPECT_NE(text.find(row.Interface), std::string::npos) << text;
        }
        DeleteObject(data);
    }
    TOUData* open = NewData("UA1", {"A"});
    // With both pins named ".", Check gives one 18 and one 17, the numbers other blocks use for an
    // open input and an open output.
    open->En->Name = ".";
    open->Act->Name = ".";
    sink.Messages.clear();
    BuildAborted = 0;
    open->Check();
    EXPECT_EQ(Messages(18).size(), 1u);
    EXPECT_EQ(Messages(17).size(), 1u);
}

TEST_F(UartBlocks, RenamedUartTakesItsDataBlocksAlongAndLayoutShowsItsNumber)
{
    TOUart* uart = NewUart("UA1");
    uart->UartNumber = 2;
    TOUData* mine = NewData("UA1", {"A"});
    TOUData* other = NewData("UA2", {"A"});
    // SetName carries the new name into data blocks that named the old one and leaves data blocks
    // of other interfaces alone.
    uart->SetName("LINK");
    EXPECT_EQ(mine->InterfaceName, "LINK");
    EXPECT_EQ(other->InterfaceName, "UA2");
    // The label shows one more than UartNumber: 2 gives "3".
    mine->Layout();
    EXPECT_EQ(mine->UartNumberText, "3");
}

TEST_F(UartBlocks, RenamedVariablesFollowInTheItemsButAutomaticNamesDoNot)
{
    TOUData* data = NewData("UA1", {"TEMP", "X", "TEMP"});
    // NameChanged replaces every matching item; renaming to "S12" is not followed, so "X" stays.
    data->NameChanged("TEMP", "HEAT");
    EXPECT_EQ(data->Items, (std::vector<std::string>{"HEAT", "X", "HEAT"}));
    data->NameChanged("X", "S12");
    EXPECT_EQ(data->Items[1], "X");
}

// ACT is a one-step pulse per rising edge of EN.
TEST_F(UartBlocks, SimulationPulsesActOnceForEachEnableEdge)
{
    TOUData* data = NewData("UA1", {"A"});
    // The levels 0,1,1,1,0,1,0 rise at steps 1 and 5, so ACT is high at exactly those steps and
    // low again on the next.
    data->SimReset();
    const int levels[] = {0, 1, 1, 1, 0, 1, 0};
    const int act[] = {0, 1, 0, 0, 0, 1, 0};
    for (size_t step = 0; step < std::size(levels); ++step) {
        data->En->SetValue(static_cast<uint8_t>(levels[step]));
        data->SimStep();
        EXPECT_EQ(data->Act->GetValue(), act[step]) << step;
    }
}

// The texts at their places: the UART number only on devices with several.
TEST_F(UartBlocks, DrawingShowsTheUartItsPinsAndTheDataFunction)
{
    // PicDevice is global; it is copied here and restored at the end so the altered UART table and
    // count stay within this test.
    const TPicDevice saved = PicDevice;
    PicDevice.Uart[0] = {"RC.6", "RC.7", "1"};
    PicDevice.Uart[1] = {"RG.1", "RG.2", "3"};
    TOUart* uart = NewUart("UA1");
    uart->UartNumber = 1;
    TOUData* data = NewData("UA1", {"A"});
    data->Function = udReceive;
    data->Layout();
    struct Row {
        uint16_t Uarts;
        std::vector<std::string> UartTexts;
    } rows[] = {{1, {"UART", "TxD = RG.1", "RxD = RG.2"}}, {2, {"UART2", "TxD = RG.1", "RxD = RG.2"}}};
    // With one UART the title is plain "UART", and with two it carries the number. UartNumber 1
    // takes its pins from Uart[1] and is shown as 2.
    for (const Row& row : rows) {
        PicDevice.UartCount = row.Uarts;
        TRecordingCanvas canvas;
        uart->Draw(canvas, 0, 0);
        std::vector<std::string> texts;
        for (const TDrawOp& op : canvas.OfKind("text"))
            texts.push_back(op.Text);
        for (const std::string& text : row.UartTexts)
            EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    }
    TRecordingCanvas canvas;
    data->Draw(canvas, 0, 0);
    std::vector<std::string> texts;
    for (const TDrawOp& op : canvas.OfKind("text"))
        texts.push_back(op.Text);
    // The data block, laid out against UART number 1, shows "UART=2", and udReceive shows as
    // "Func=RxD".
    EXPECT_NE(std::find(texts.begin(), texts.end(), "UART=2"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Func=RxD"), texts.end());
    PicDevice = saved;
}

} // namespace
