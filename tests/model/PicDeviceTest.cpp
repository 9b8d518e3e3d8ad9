/*
 * Tests how the device loader reads PIC.DAT. Each test builds the file's bytes with the encode
 * helpers, writes them to a temporary path and calls LoadDevice, then checks the global RamMap,
 * PicDevice, register lookups and device list that the load fills. PicDatBytes lays out a version
 * word and an entry count, followed by the entries as EntryBytes produces them: a device record,
 * then counted option, register and RAM range records. The fixture points PicDatPath at a temp
 * directory and installs a sink that records every message. It restores the path and the project
 * settings afterwards, so no test depends on another having run first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "model/DFehler.h"
#include "model/PicDatRecord.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "model/RecordStream.h"
#include "support/TempDir.h"

namespace {

// One message as the sink received it: its kind and either the dialog text or the message-window
// line.
struct TRecordedMessage {
    int Kind;
    std::string Line;
};

// Captures dialog and message-window output in one list, in arrival order; ShowDialog answers
// mrOk, so a load that reports an error never waits for a user.
class TRecordingSink : public TMessageSink {
public:
    std::vector<TRecordedMessage> Messages;
    int ShowDialog(int kind, const std::string&, const std::string& text) override
    {
        Messages.push_back({kind, text});
        return mrOk;
    }
    void AppendToMessageWindow(int kind, const std::string&, const std::string& line) override
    {
        Messages.push_back({kind, line});
    }
};

// Everything one PIC.DAT entry holds, kept as separate lists so a test can change a field or
// append records before encoding.
struct TTestEntry {
    TPicDevice Device;
    std::vector<TDeviceOption> Options;
    std::vector<TRegisterRecord> Registers;
    std::vector<TRamRangeRecord> Ranges;
};

// A two-bank, one-page mid-range device whose single RAM range runs from decimal 32 to 111, that
// is 0x20 to 0x6F, 80 addresses with bank mask 1. Register records give the address as text, then
// one or more names split by ';', then the bank mask; CCPR1 and CCPR1L share address 21.
TTestEntry MidRangeDevice(const std::string& name)
{
    TTestEntry e;
    e.Device.Name = name;
    e.Device.CoreFamily = cfMidRange;
    e.Device.RamBanks = 2;
    e.Device.RomPages = 1;
    e.Device.WordsPerPage = 2048;
    e.Device.ProgramSize = 2048;
    e.Device.HighestRamAddress = 0xFF;
    e.Registers = {{"3", "STATUS", 3}, {"21", "CCPR1;CCPR1L", 1}};
    e.Ranges = {{"32", "111", 1}};
    return e;
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// Low byte first: 0x1234 is appended as 0x34, then 0x12.
void AppendWord(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Each record list is preceded by its count as a 16-bit word, in the order options, registers,
// ranges; a count above 65535 would wrap in the cast.
std::vector<uint8_t> EntryBytes(const TTestEntry& e)
{
    std::vector<uint8_t> out = EncodeDeviceRecord(e.Device);
    AppendWord(out, static_cast<uint16_t>(e.Options.size()));
    for (const auto& o : e.Options)
        Append(out, EncodeDeviceOption(o));
    AppendWord(out, static_cast<uint16_t>(e.Registers.size()));
    for (const auto& r : e.Registers)
        Append(out, EncodeRegisterRecord(r));
    AppendWord(out, static_cast<uint16_t>(e.Ranges.size()));
    for (const auto& r : e.Ranges)
        Append(out, EncodeRamRangeRecord(r));
    return out;
}

// Whole-file image: version word, entry count, then the entries back to back; passing another
// version lets a test provoke a mismatch.
std::vector<uint8_t> PicDatBytes(const std::vector<TTestEntry>& entries, uint16_t version = PicDatVersion)
{
    std::vector<uint8_t> out;
    AppendWord(out, version);
    AppendWord(out, static_cast<uint16_t>(entries.size()));
    for (const auto& e : entries)
        Append(out, EntryBytes(e));
    return out;
}

class PicDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path and settings are process globals, so they are saved here and put back in
        // TearDown.
        savedPath_ = PicDatPath;
        savedSettings_ = ProjectSettings;
        // User RAM exclusion is zeroed so only tests that set it see addresses withheld from the
        // free pool.
        ProjectSettings.UserRamStart = 0;
        ProjectSettings.UserRamEnd = 0;
        PicDatPath = dir_.File("PIC.DAT");
        // Routes all load messages into sink_ so tests can count and inspect them.
        SetMessageSink(&sink_);
        ErrorCount = 0;
        BuildAborted = 0;
    }
    void TearDown() override
    {
        // Detached before sink_ is destroyed along with the fixture.
        SetMessageSink(nullptr);
        PicDatPath = savedPath_;
        ProjectSettings = savedSettings_;
        ErrorCount = 0;
        BuildAborted = 0;
    }
    // Written beside and renamed into place, as an installer does, so that
    // each version is a file of its own even within one tick of the clock.
    void WriteDat(const std::vector<uint8_t>& bytes) { WriteFileAtomic(PicDatPath, bytes); }
    // Number of RAM map cells still available for allocation, meaning those whose Free flag is 1.
    static size_t CountFree()
    {
        return static_cast<size_t>(std::count_if(RamMap.begin(), RamMap.end(), [](const TRamMapEntry& e) { return e.Free == 1; }));
    }

    TTempDir dir_;
    TRecordingSink sink_;
    std::string savedPath_;
    TProjectSettings savedSettings_;
};

TEST_F(PicDeviceTest, RangeRecordMakesOneFreeEntryPerAddressWithItsNumber)
{
    WriteDat(PicDatBytes({MidRangeDevice("PIC16FTEST")}));
    ASSERT_EQ(LoadDevice("PIC16FTEST"), ldLoaded);
    // 0x20 to 0x6F inclusive is 80 cells, each tagged with range number 1 and bank mask 1; the
    // neighbours 0x1F and 0x70 carry -1, meaning no range.
    EXPECT_EQ(CountFree(), 80u);
    for (int a = 0x20; a <= 0x6F; ++a) {
        EXPECT_EQ(RamMap[a].Range, 1) << a;
        EXPECT_EQ(RamMap[a].BankMask, 1) << a;
    }
    EXPECT_EQ(RamMap[0x1F].Range, -1);
    EXPECT_EQ(RamMap[0x70].Range, -1);
    EXPECT_EQ(RamMap[3].Special, 1);
}

TEST_F(PicDeviceTest, ExcludedUserRangeLeavesTheFreePool)
{
    ProjectSettings.UserRamStart = 0x20;
    ProjectSettings.UserRamEnd = 0x2F;
    WriteDat(PicDatBytes({MidRangeDevice("PIC16FTEST")}));
    ASSERT_EQ(LoadDevice("PIC16FTEST"), ldLoaded);
    // Excluding 0x20 to 0x2F removes 16 cells, so 80 - 16 = 64; an excluded cell also gets range
    // number 0, while 0x30 stays free.
    EXPECT_EQ(CountFree(), 64u);
    EXPECT_EQ(RamMap[0x2F].Range, 0);
    EXPECT_EQ(RamMap[0x30].Free, 1);
}

TEST_F(PicDeviceTest, RegisterIsFoundUnderEachOfItsNames)
{
    WriteDat(PicDatBytes({MidRangeDevice("PIC16FTEST")}));
    ASSERT_EQ(LoadDevice("PIC16FTEST"), ldLoaded);
    // Both names from the ';'-separated field resolve to address 21 and mask 1.
    for (const char* name : {"CCPR1", "CCPR1L"}) {
        int address = -1, mask = -1;
        ASSERT_TRUE(FindRegister(name, address, mask)) << name;
        EXPECT_EQ(address, 21);
        EXPECT_EQ(mask, 1);
    }
    int address = -1, mask = -1;
    EXPECT_FALSE(FindRegister("CCPR", address, mask)); // whole fields only
    std::vector<std::string> names;
    // The list holds each name separately, in record order, rather than the raw combined field.
    FillRegisterList(names);
    EXPECT_EQ(names, (std::vector<std::string>{"STATUS", "CCPR1", "CCPR1L"}));
}

TEST_F(PicDeviceTest, WrongVersionIsReportedByLoadAndDeviceList)
{
    // 1050 is a version word the loader does not accept.
    WriteDat(PicDatBytes({MidRangeDevice("PIC16FTEST")}, 1050));
    EXPECT_EQ(LoadDevice("PIC16FTEST"), ldVersionMismatch);
    std::vector<std::string> items;
    std::string text;
    // On a mismatch the device list holds only the error line, and the selection text is that same
    // line.
    FillDeviceList(items, text);
    EXPECT_EQ(items, std::vector<std::string>{"PIC.DAT version mismatch"});
    EXPECT_EQ(text, "PIC.DAT version mismatch");
}

TEST_F(PicDeviceTest, MissingFileGivesResultOneAndDefaults)
{
    // No file was written in this test, so the load leaves the device at its default values.
    EXPECT_EQ(LoadDevice("PIC16FTEST"), ldMissing);
    EXPECT_EQ(PicDevice.ProgramSize, 1024u);
    EXPECT_EQ(PicDevice.RomPages, 1);
    EXPECT_EQ(PicDevice.HighestRamAddress, 20);
}

TEST_F(PicDeviceTest, DeviceListNamesEveryDeviceInFileOrder)
{
    WriteDat(PicDatBytes({MidRangeDevice("PIC16FB"), MidRangeDevice("PIC16FA")}));
    ASSERT_EQ(LoadDevice("PIC16FA"), ldLoaded);
    std::vector<std::string> items;
    std::string text;
    FillDeviceList(items, text);
    // Order follows the file, not the names; the selection text is the device that was loaded.
    EXPECT_EQ(items, (std::vector<std::string>{"PIC16FB", "PIC16FA"}));
    EXPECT_EQ(text, "PIC16FA");
}

TEST_F(PicDeviceTest, UnknownDeviceIsReportedAndLeavesNoOtherDeviceLoaded)
{
    WriteDat(PicDatBytes({MidRangeDevice("PIC16FA")}));
    ASSERT_EQ(LoadDevice("PIC16FA"), ldLoaded);
    // A failed lookup also clears the previously loaded device: one message naming the missing
    // device, no free RAM, an empty name and no registers.
    EXPECT_EQ(LoadDevice("PIC16FZ"), ldNotFound);
    ASSERT_EQ(sink_.Messages.size(), 1u);
    EXPECT_NE(sink_.Messages[0].Line.find("PIC16FZ"), std::string::npos);
    EXPECT_EQ(CountFree(), 0u);
    EXPECT_TRUE(PicDevice.Name.empty());
    int address, mask;
    EXPECT_FALSE(FindRegister("STATUS", address, mask));
}

TEST_F(PicDeviceTest, AddressesOutsideTheRamMapAreBounded)
{
    // Each added value lies outside the map or fails to parse: a RAM top of 0xFFFF, a W save
    // address of 99999, registers at 8192, -1 and the non-number x1, and a range from 8100 to
    // 4000000000 in bank 2.
    TTestEntry e = MidRangeDevice("PIC16FTEST");
    e.Device.HighestRamAddress = 0xFFFF;
    e.Device.WSaveAddress = "99999";
    e.Registers.push_back({"8192", "FAR", 1});
    e.Registers.push_back({"-1", "NEG", 1});
    e.Registers.push_back({"x1", "JUNK", 1});
    e.Ranges.push_back({"8100", "4000000000", 2});
    // Excluding 8190 to 65535 clips the far range to 8100..8189, which is 90 cells, so the free
    // count is 80 + 90 and cell 8191 holds no range.
    ProjectSettings.UserRamStart = 8190;
    ProjectSettings.UserRamEnd = 65535;
    WriteDat(PicDatBytes({e}));
    ASSERT_EQ(LoadDevice("PIC16FTEST"), ldLoaded);
    EXPECT_EQ(CountFree(), 80u + 90u);
    EXPECT_EQ(RamMap[8191].Range, 0);
    int address, mask;
    // Registers that cannot be placed are neither found nor listed, which leaves the three
    // original names.
    for (const char* name : {"FAR", "NEG", "JUNK"})
        EXPECT_FALSE(FindRegister(name, address, mask)) << name;
    std::vector<std::string> names;
    FillRegisterList(names);
    EXPECT_EQ(names.size(), 3u);
}

TEST_F(PicDeviceTest, WSaveAddressIsReservedUnderItsName)
{
    TTestEntry e = MidRangeDevice("PIC16FTEST");
    // Address 112 also starts a range, so the reservation must take precedence: the cell gets the
    // name _WSAV, is not free and has range 0, while 113 remains free.
    e.Device.WSaveAddress = "112";
    e.Ranges.push_back({"112", "127", 3});
    WriteDat(PicDatBytes({e}));
    ASSERT_EQ(LoadDevice("PIC16FTEST"), ldLoaded);
    EXPECT_EQ(RamMap[112].Names, "_WSAV");
    EXPECT_EQ(RamMap[112].Free, 0);
    EXPECT_EQ(RamMap[112].Range, 0);
    EXPECT_EQ(RamMap[113].Free, 1);
}

TEST_F(PicDeviceTest, CutOrCorruptFileIsAVersionMismatchWithoutPartialLoad)
{
    const std::vector<uint8_t> whole = PicDatBytes({MidRangeDevice("PIC16FTEST")});
    // The cuts fall inside the header, right after the header, inside the device record, right
    // after the device record, and one byte short of the end. Each must fail as a whole and leave
    // the default ProgramSize of 1024 rather than a half-read device.
    for (size_t length : {size_t(3), size_t(4), size_t(100), PicDeviceRecordSize + 4, whole.size() - 1}) {
        WriteDat(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(length)));
        EXPECT_EQ(LoadDevice("PIC16FTEST"), ldVersionMismatch) << length;
        EXPECT_EQ(PicDevice.ProgramSize, 1024u) << length;
    }
    std::vector<uint8_t> hugeCount = whole;
    // The count sits right after the four-byte header and the device record; 0xFFFF claims far
    // more option records than the file holds.
    PutWordAt(hugeCount.data() + 4 + PicDeviceRecordSize, 0xFFFF); // option count
    WriteDat(hugeCount);
    EXPECT_EQ(LoadDevice("PIC16FTEST"), ldVersionMismatch);
}

TEST_F(PicDeviceTest, ReadDeviceEntryOfACutEntryThrowsAndKeepsTheLoadedDevice)
{
    WriteDat(PicDatBytes({MidRangeDevice("PIC16FA")}));
    ASSERT_EQ(LoadDevice("PIC16FA"), ldLoaded);
    // An entry one byte short, read straight from memory rather than from PIC.DAT.
    std::vector<uint8_t> entry = EntryBytes(MidRangeDevice("PIC16FB"));
    entry.pop_back();
    TPrjReader reader(entry);
    // Nothing from the cut entry is committed, so the device loaded earlier keeps its name and its
    // 80 free cells.
    EXPECT_THROW(ReadDeviceEntry(reader), PrjIOError);
    EXPECT_EQ(PicDevice.Name, "PIC16FA");
    EXPECT_EQ(CountFree(), 80u);
}

TEST_F(PicDeviceTest, ProjectDeviceSetsCoreAndSwitchingFlags)
{
    // A single RAM bank and four ROM pages reverse the mid-range device's switching flags.
    TTestEntry pic18 = MidRangeDevice("PIC18FTEST");
    pic18.Device.CoreFamily = cfPic18;
    pic18.Device.RamBanks = 1;
    pic18.Device.RomPages = 4;
    WriteDat(PicDatBytes({MidRangeDevice("PIC16FTEST"), pic18}));
    ProjectSettings.DeviceName = "PIC16FTEST";
    LoadProjectDevice();
    // The mid-range device is expected to give the 14-bit core, with bank switching for two banks
    // and no page switching for one page.
    EXPECT_TRUE(Core14Bit);
    EXPECT_FALSE(Core16Bit || Core12Bit || Core14BitEnh);
    EXPECT_TRUE(BankSwitching);
    EXPECT_FALSE(PageSwitching);
    ProjectSettings.DeviceName = "PIC18FTEST";
    LoadProjectDevice();
    EXPECT_TRUE(Core16Bit);
    EXPECT_FALSE(Core14Bit);
    EXPECT_FALSE(BankSwitching);
    EXPECT_TRUE(PageSwitching);
}

TEST_F(PicDeviceTest, TheFileIsReadOnceAndOnlyAnotherDevicesEntryAfterwards)
{
    WriteDat(PicDatBytes({MidRangeDevice("PIC16FA"), MidRangeDevice("PIC16FB")}));
    ASSERT_EQ(LoadDevice("PIC16FA"), ldLoaded);
    // PicDatFileReads counts reads of the file itself; the later checks compare against this
    // value.
    const uint64_t reads = PicDatFileReads();
    // Every RAM allocation loads the device again, on a map it has used up.
    for (int i = 0; i < 3; ++i) {
        // Uses up one cell; the reload must restore all 80 without reading the file again.
        RamMap[0x30].Free = 0;
        ASSERT_EQ(LoadDevice("PIC16FA"), ldLoaded);
        EXPECT_EQ(CountFree(), 80u);
        EXPECT_EQ(PicDevice.Name, "PIC16FA");
    }
    std::vector<std::string> items;
    std::string text;
    FillDeviceList(items, text);
    EXPECT_EQ(items, (std::vector<std::string>{"PIC16FA", "PIC16FB"}));
    // Reloading the same device and filling the list were both answered without another file read.
    EXPECT_EQ(PicDatFileReads(), reads);
    ASSERT_EQ(LoadDevice("PIC16FB"), ldLoaded);
    EXPECT_EQ(PicDevice.Name, "PIC16FB");
    // Loading a different device costs exactly one more read.
    EXPECT_EQ(PicDatFileReads(), reads + 1);
}

TEST_F(PicDeviceTest, AFileChangedOnDiskIsReadAgain)
{
    TTestEntry device = MidRangeDevice("PIC16FTEST");
    WriteDat(PicDatBytes({device}));
    ASSERT_EQ(LoadDevice("PIC16FTEST"), ldLoaded);
    device.Device.ProgramSize = 8192;
    // The new size and a 32 to 63 range of 32 cells show whether the second load saw the new file.
    device.Ranges = {{"32", "63", 1}};
    WriteDat(PicDatBytes({device}));
    ASSERT_EQ(LoadDevice("PIC16FTEST"), ldLoaded);
    EXPECT_EQ(PicDevice.ProgramSize, 8192u);
    EXPECT_EQ(CountFree(), 32u);
    // A later version mismatch and a deleted file are also noticed, rather than answered from what
    // was read before.
    WriteDat(PicDatBytes({device}, 1050));
    EXPECT_EQ(LoadDevice("PIC16FTEST"), ldVersionMismatch);
    std::filesystem::remove(PicDatPath);
    EXPECT_EQ(LoadDevice("PIC16FTEST"), ldMissing);
}

// Devices ahead of a corrupt entry still load; the corrupt one and those
// after it are a version mismatch, as is the list.
TEST_F(PicDeviceTest, ACorruptEntryHidesOnlyTheDevicesFromItOn)
{
    std::vector<uint8_t> bytes = PicDatBytes({MidRangeDevice("PIC16FA"), MidRangeDevice("PIC16FB")});
    // Dropping the last byte cuts the final range record of PIC16FB's entry, while PIC16FA's entry
    // stays whole.
    bytes.pop_back();
    WriteDat(bytes);
    EXPECT_EQ(LoadDevice("PIC16FA"), ldLoaded);
    EXPECT_EQ(LoadDevice("PIC16FB"), ldVersionMismatch);
    // An unknown name cannot be ruled out past the corrupt entry, so it too is a mismatch, and
    // unlike a not-found result it posts no message.
    EXPECT_EQ(LoadDevice("PIC16FZ"), ldVersionMismatch);
    EXPECT_TRUE(sink_.Messages.empty());
    std::vector<std::string> items;
    std::string text;
    FillDeviceList(items, text);
    // PIC16FB's name is still listed because its device record is intact; the error line follows
    // it and becomes the selection text.
    EXPECT_EQ(items, (std::vector<std::string>{"PIC16FA", "PIC16FB", "PIC.DAT version mismatch"}));
    EXPECT_EQ(text, "PIC.DAT version mismatch");
}

// The offsets that code generation reads must not move.
TEST(PicDatRecordLayout, FieldsStandAtTheirFixedOffsets)
{
    TPicDevice d;
    d.Name = "PIC16F887";
    d.CoreFamily = cfEnhanced;
    // 0x12345678 fills all four bytes of a long, so a shifted or truncated field fails the check.
    d.ProgramSize = 0x12345678;
    d.RomPages = 4;
    d.WordsPerPage = 2048;
    d.HighestRamAddress = 0x1FF;
    d.EepromSize = 256;
    d.WSaveAddress = "112";
    d.ConfigWordCount = 2;
    d.AdcChannels = 14;
    d.AdcResolution = 10;
    d.UartCount = 1;
    d.Comparators = 2;
    d.Ccp[1].UnitText = "2";
    const std::vector<uint8_t> r = EncodeDeviceRecord(d);
    ASSERT_EQ(r.size(), PicDeviceRecordSize);
    // Strings are fixed-width short-string fields, such as the name in 20 bytes at offset 0;
    // numbers are words or longs at fixed offsets.
    EXPECT_EQ(ReadShortStringField(&r[0], 20), "PIC16F887");
    EXPECT_EQ(GetWordAt(&r[43]), 2);
    EXPECT_EQ(GetLongAt(&r[80]), 0x12345678u);
    EXPECT_EQ(GetWordAt(&r[84]), 4);
    EXPECT_EQ(GetLongAt(&r[86]), 2048u);
    EXPECT_EQ(GetWordAt(&r[94]), 0x1FF);
    EXPECT_EQ(GetWordAt(&r[108]), 256);
    EXPECT_EQ(ReadShortStringField(&r[131], 5), "112");
    EXPECT_EQ(GetWordAt(&r[137]), 2);
    EXPECT_EQ(GetWordAt(&r[157]), 14);
    EXPECT_EQ(GetWordAt(&r[159]), 10);
    // The second CCP unit's text lies 16 bytes past offset 1041.
    EXPECT_EQ(ReadShortStringField(&r[1041 + 16], 2), "2");
    EXPECT_EQ(GetWordAt(&r[1188]), 1);
    EXPECT_EQ(GetWordAt(&r[1327]), 2);
    // Decoding the encoded record must give back the name and the CCP text.
    const TPicDevice back = DecodeDeviceRecord(r.data());
    EXPECT_EQ(back.Name, d.Name);
    EXPECT_EQ(back.Ccp[1].UnitText, "2");

    TDeviceOption o;
    o.Group = 7;
    o.Key = "CF1";
    o.Value = 0x3FF9;
    o.Mask = 0x0007;
    o.OptionText = "XT oscillator";
    // Option records have their own fixed size and offsets: group word at 0, key at 4, value and
    // mask words at 75 and 79, and text at 125 in a 128-byte field.
    const std::vector<uint8_t> b = EncodeDeviceOption(o);
    ASSERT_EQ(b.size(), DeviceOptionRecordSize);
    EXPECT_EQ(GetWordAt(&b[0]), 7);
    EXPECT_EQ(ReadShortStringField(&b[4], 8), "CF1");
    EXPECT_EQ(GetWordAt(&b[75]), 0x3FF9);
    EXPECT_EQ(GetWordAt(&b[79]), 0x0007);
    EXPECT_EQ(ReadShortStringField(&b[125], 128), "XT oscillator");
}

} // namespace
