/*
 * Exercises the EEPROM block: where each block's data starts on its EEPROM, how its record is
 * written and read back in the current, versioned and old layouts, what Check reports, how renames
 * reach it and how wide it draws. The fixture forces a 256-byte EEPROM on a non-baseline core and
 * restores both values afterwards, because they are globals shared by every test. Blocks are made
 * through CreateObjectByType so that they join the object list. The order of that list decides the
 * addresses CalcStartAddress returns and which block reports an overflow.
 */
#include "blocks/periph/OEE.h"

#include "model/DFehler.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/RecordStream.h"
#include "support/ElementFixture.h"
#include "support/OldRecordBytes.h"
#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

namespace {

class EE : public TElementTest {
protected:
    void SetUp() override
    {
        TElementTest::SetUp();
        // These values are kept so TearDown can restore the device globals for later tests.
        savedSize_ = PicDevice.EepromSize;
        savedBaseline_ = Core12Bit;
        PicDevice.EepromSize = 256;
        Core12Bit = false; // a mid-range device: both kinds are allowed
    }
    void TearDown() override
    {
        PicDevice.EepromSize = savedSize_;
        Core12Bit = savedBaseline_;
        TElementTest::TearDown();
    }

    // The block is internal unless another bus name is given. Its PRG pin is set to RB.0 so that
    // Check has no open pin to report.
    TOEE* NewBlock(bool checksum, std::initializer_list<const char*> items, const std::string& bus = InternalEEName)
    {
        auto* block = static_cast<TOEE*>(CreateObjectByType(otEE, 100, 100));
        block->Checksum = checksum ? 1 : 0;
        for (const char* item : items)
            block->AddItem(item);
        if (bus != InternalEEName) {
            block->Kind = eeExternal;
            block->InterfaceName = bus;
        }
        block->Prg->Name = "RB.0";
        return block;
    }

    static std::vector<uint8_t> Saved(TOEE& block)
    {
        TPrjWriter out;
        block.Save(out);
        return out.Bytes();
    }

    uint16_t savedSize_ = 0;
    bool savedBaseline_ = false;
};

} // namespace

TEST_F(EE, BlocksOnOneEepromLieOneAfterTheOtherBehindTheirChecksums)
{
    TOEE* first = NewBlock(true, {"A", "B", "C"});
    TOEE* second = NewBlock(true, {"D", "E"});
    // In the first block, the checksum takes cell 0, so the data fills cells 1 to 3. In the
    // second, the checksum is at 4 and the data starts at 5.
    EXPECT_EQ(first->CalcStartAddress(), 1);
    EXPECT_EQ(second->CalcStartAddress(), 5);
    // Every earlier checksum byte counts, whatever its EEPROM; data only on the same one.
    TOEE* external = NewBlock(true, {"F"}, "BUS");
    // Two earlier checksums plus its own make 3; the five internal data bytes do not count on BUS.
    EXPECT_EQ(external->CalcStartAddress(), 3);
    TOEE* third = NewBlock(false, {"G"});
    // Three earlier checksums plus five data bytes on the internal EEPROM make 8; with no checksum
    // of its own, nothing is added.
    EXPECT_EQ(third->CalcStartAddress(), 8);
}

TEST_F(EE, RecordRoundTripKeepsEveryField)
{
    TOEE* block = NewBlock(true, {"A", "B"}, "BUS");
    block->Size = 2048;
    block->BusAddress = 5;
    const std::vector<uint8_t> bytes = Saved(*block);
    // The tail: size and bus address, little-endian.
    ASSERT_GE(bytes.size(), 8u);
    // 2048 is 0x0800, which gives 0, 8, 0, 0; then comes 5, 0, 0, 0.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 8, bytes.end()), (std::vector<uint8_t>{0, 8, 0, 0, 5, 0, 0, 0}));

    TOEE copy(0, 0);
    TPrjReader in(bytes);
    copy.Load(in);
    EXPECT_EQ(in.Remaining(), 0u);
    // The version byte equals the eight tail bytes written.
    EXPECT_EQ(copy.Flag, 8);
    EXPECT_EQ(copy.Checksum, 1);
    EXPECT_EQ(copy.Kind, eeExternal);
    EXPECT_EQ(copy.InterfaceName, "BUS");
    EXPECT_EQ(copy.Items, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(copy.Size, 2048u);
    EXPECT_EQ(copy.BusAddress, 5u);
    EXPECT_EQ(copy.Prg->Name, "RB.0");
}

// The version byte says how many tail bytes follow: fewer keep the defaults
// of the fields they lack, more are skipped, and a record shorter than its
// version claims is refused rather than read past its end.
TEST_F(EE, TailFollowsTheRecordVersion)
{
    TOEE* block = NewBlock(false, {"A"});
    block->Size = 0x01020304;
    block->BusAddress = 3;
    std::vector<uint8_t> bytes = Saved(*block);
    // Type byte, name, number, then the version.
    const size_t versionAt = 1 + 1 + block->Name.size() + 4;
    ASSERT_EQ(bytes[versionAt], 8);

    struct TRow {
        uint8_t Version;
        int TailBytes;
        uint32_t Size, Bus;
    };
    // Version 0 reads no tail and keeps the defaults. Version 4 reads only the size. Version 12
    // reads both fields and skips four extra bytes.
    for (const TRow& row : {TRow{0, 0, 256, 0}, TRow{4, 4, 0x01020304, 0}, TRow{12, 12, 0x01020304, 3}}) {
        SCOPED_TRACE(int(row.Version));
        std::vector<uint8_t> record(bytes.begin(), bytes.end() - 8);
        record[versionAt] = row.Version;
        for (int i = 0; i < row.TailBytes; ++i)
            record.push_back(i < 8 ? bytes[bytes.size() - 8 + i] : 0xEE);
        record.push_back(0x77); // the next record's first byte
        TOEE copy(0, 0);
        TPrjReader in(record);
        copy.Load(in);
        // One byte left shows that the extra tail was consumed and the next record's byte was not.
        EXPECT_EQ(in.Remaining(), 1u);
        EXPECT_EQ(copy.Size, row.Size);
        EXPECT_EQ(copy.BusAddress, row.Bus);
    }
    // The version is still 8 but only five tail bytes are present, so Load throws instead of
    // reading past the end.
    std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 3);
    TOEE copy(0, 0);
    TPrjReader in(truncated);
    EXPECT_THROW(copy.Load(in), PrjIOError);
}

TEST_F(EE, OldRecordReadsPinOptionsAndItems)
{
    TPrjWriter out;
    WriteOldBase(out, otEE, 60, "EE3");
    WriteOldPin(out, otInput, "RA.4", psLeft, true);
    out.WriteBool(true);  // checksum
    out.WriteBool(false); // reserved
    out.WriteBool(true);  // external
    out.WriteWord(2);
    out.WriteWord(1024);
    out.WriteByte(6);
    out.WriteShortString("old1");
    out.WriteShortString("old2");
    // Only X and Y become items; the two strings before them are read over.
    out.WriteShortString("X");
    out.WriteShortString("Y");
    // Supplies the old record's page, 4, which is checked below.
    WriteOldTail(out, 4, 1023);
    TOEE block(0, 0);
    TPrjReader in(out.Bytes());
    block.LoadOld(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(block.Name, "EE3");
    EXPECT_EQ(block.Prg->Name, "RA.4");
    EXPECT_TRUE(block.Prg->Inverted);
    EXPECT_EQ(block.Checksum, 1);
    EXPECT_EQ(block.Kind, eeExternal);
    EXPECT_EQ(block.Size, 1024u);
    EXPECT_EQ(block.BusAddress, 6u);
    EXPECT_EQ(block.Items, (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(block.Page, 4);
}

TEST_F(EE, CheckReportsOpenPrgMissingEepromAndOverflow)
{
    TOEE* block = NewBlock(false, {"A"});
    block->Name = "EE7";
    block->Prg->Name = ".";
    block->Check();
    ASSERT_EQ(sink.Messages.size(), 1u);
    // An open PRG pin (".") alone gives Fehler 18.
    EXPECT_EQ(sink.Messages[0].Heading, "Fehler 18");
    sink.Messages.clear();

    PicDevice.EepromSize = 0;
    block->Prg->Name = "RB.0";
    // A device with no EEPROM gives only a hint, 101, which names the block.
    block->Check();
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_NE(sink.Messages[0].Text.find("EE7"), std::string::npos);
    EXPECT_TRUE(sink.Shows(101));
    EXPECT_EQ(sink.Messages[0].Kind, mkHint);
    sink.Messages.clear();

    // Two bytes of data and a checksum need three cells; the last block reports.
    PicDevice.EepromSize = 3;
    NewBlock(true, {"B"});
    TOEE* last = NewBlock(false, {"C"});
    last->Name = "EE9";
    // The first two blocks fill all three cells, so EE7 fits and EE9's one byte would need a
    // fourth.
    block->Check();
    EXPECT_TRUE(sink.Messages.empty());
    last->Check();
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_TRUE(sink.Shows(EEOverflowMessage));
    EXPECT_EQ(sink.Messages[0].Kind, mkError);
    EXPECT_NE(sink.Messages[0].Text.find("EE9"), std::string::npos);
}

TEST_F(EE, ExternalBlocksNeedAnI2cBase)
{
    CreateObjectByType(otSPIBase, 0, 0)->Name = "SPI";
    TOEE* block = NewBlock(false, {"A"}, "SPI");
    block->Check();
    // An SPI base does not count as the bus of an external EEPROM.
    EXPECT_TRUE(sink.Shows(EENoBusMessage));
    sink.Messages.clear();
    CreateObjectByType(otIIBase, 0, 200)->Name = "BUS";
    block->InterfaceName = "BUS";
    block->Check();
    // Naming an I2C base clears the message.
    EXPECT_TRUE(sink.Messages.empty());
}

TEST_F(EE, RenamesReachItemsAndTheBaseName)
{
    TOEE* internal = NewBlock(false, {"A", "B", "A"});
    TOEE* external = NewBlock(false, {"B"}, "BUS");
    internal->NameChanged("A", "AA");
    // Every matching item changes, duplicates included.
    EXPECT_EQ(internal->Items, (std::vector<std::string>{"AA", "B", "AA"}));
    external->NameChanged("BUS", "I2C");
    EXPECT_EQ(external->InterfaceName, "I2C");
    internal->NameChanged("INTERNAL", "OTHER");
    // The internal block's interface name stays as it is when that name is renamed.
    EXPECT_EQ(internal->InterfaceName, "INTERNAL");
}

TEST_F(EE, DrawFitsTheBodyToTheInterfaceText)
{
    TOEE* block = NewBlock(false, {}, "BUS");
    TRecordingCanvas canvas;
    block->Draw(canvas, 0, 0);
    // The width is 32 beyond the interface text; with no items, the height stays 60.
    EXPECT_EQ(block->Width, canvas.TextWidth("Interface=BUS") + 32);
    EXPECT_EQ(block->Height, 60);
}
