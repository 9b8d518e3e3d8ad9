// The I2C/SPI device file: command lists split into editor lines and joined
// back, names the file can hold, device lists read and written, writes that
// reach the file at once, and damaged files that give a message and nothing.

#include "model/DeviceFile.h"
#include "model/Paths.h"
#include "support/FileText.h"
#include "support/RecordingSink.h"
#include "support/ScopedDeviceFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Lines = std::vector<std::string>;

// Commas split items only outside parentheses, empty items are dropped, and text after a closing
// parenthesis stays with its group. Joining and then splitting again gives the same lines.
TEST(DeviceCommands, SplitKeepsParenthesisedGroupsAndJoinRestoresTheValue)
{
    struct TRow {
        const char* Stored;
        Lines Split;
    };
    const TRow rows[] = {
        {"START,WRITE(CC,BADR,WR),WRITE(ADR1),ERR,STOP", {"START", "WRITE(CC,BADR,WR)", "WRITE(ADR1)", "ERR", "STOP"}},
        {"WRITE(CC,BADR,RD)", {"WRITE(CC,BADR,RD)"}},
        {"A,,B,", {"A", "B"}},
        {"", {}},
        {"RAW($12,DOUT1)X,Y", {"RAW($12,DOUT1)X", "Y"}},
        {"WRITE(1,2", {"WRITE(1,2"}}, // an open group runs to the end
    };
    for (const TRow& row : rows) {
        EXPECT_EQ(SplitCommands(row.Stored), row.Split) << row.Stored;
        EXPECT_EQ(SplitCommands(JoinCommands(row.Split)), row.Split) << row.Stored;
    }
    // Joining skips empty editor lines, so no ",," appears in the stored value.
    EXPECT_EQ(JoinCommands({"START", "", "WRITE(1,2)", "STOP"}), "START,WRITE(1,2),STOP");
}

TEST(DeviceNames, ReservedKeysAndLineBreakingCharactersAreRefused)
{
    // Reserved keys are refused in any case, but only as whole names, so "CCX" and "MY COMMENT"
    // pass.
    for (const char* name : {"CC", "cc", "Comment", "COMMENT", "", "A]B", "KEY=1", "X\nY"})
        EXPECT_FALSE(IsStorableFunctionName(name)) << name;
    for (const char* name : {"READ", "WRITE4", "CCX", "MY COMMENT"})
        EXPECT_TRUE(IsStorableFunctionName(name)) << name;
    EXPECT_TRUE(IsStorableDeviceName("24LC256"));
    // Device names become section names rather than keys, so "CC" is allowed there while ']' and
    // '=' are not.
    EXPECT_TRUE(IsStorableDeviceName("CC"));
    EXPECT_FALSE(IsStorableDeviceName("BAD]"));
    EXPECT_FALSE(IsStorableDeviceName("A=B"));
}

class DeviceFileTest : public ::testing::Test {
protected:
    // Replaces the scoped file's contents and returns its path for Open.
    std::string Write(const std::string& text)
    {
        file_.Write(text);
        return file_.Path();
    }

    TScopedDeviceFile file_{""};
    TRecordingSink sink_;
};

TEST_F(DeviceFileTest, DeviceListsKeepOnlyCountedEntriesWithTheirSuffix)
{
    TDeviceFile file;
    // Only Device0 to Device3 are read because Count is 4. Entries without the bus suffix are
    // dropped, and the suffix is matched in any case and then removed: "pcf_i2c" becomes "pcf".
    ASSERT_TRUE(file.Open(Write("[I2CDevices]\nCount=4\nDevice0=24C02_I2C\nDevice1=PLAIN\nDevice2=MAX_SPI\n"
                                "Device3=pcf_i2c\nDevice4=BEYOND_I2C\n"
                                "[SPIDevices]\nCount=1\nDevice0=595_SPI\n")));
    EXPECT_EQ(file.Devices(bkI2C), (Lines{"24C02", "pcf"}));
    EXPECT_EQ(file.Devices(bkSPI), (Lines{"595"}));
    EXPECT_TRUE(sink_.Messages.empty());
}

TEST_F(DeviceFileTest, DamagedCountGivesAMessageAndNoDevices)
{
    // A negative count, a count above 1000, a count that overflows and a non-number are each
    // reported as damage, with no devices.
    for (const char* count : {"-1", "1001", "99999999999", "many"}) {
        sink_.Messages.clear();
        TDeviceFile file;
        ASSERT_TRUE(file.Open(Write(std::string("[I2CDevices]\nCount=") + count + "\nDevice0=24C02_I2C\n")));
        EXPECT_TRUE(file.Devices(bkI2C).empty()) << count;
        EXPECT_TRUE(sink_.Shows(DamagedDeviceFileMessage)) << count;
    }
}

TEST_F(DeviceFileTest, UnreadableFileGivesAMessageAndIsNeverWritten)
{
    const std::string folder = file_.File("folder.ini");
    std::filesystem::create_directory(folder);
    TDeviceFile file;
    // A folder cannot be read as a file. The failed Open makes later writes do nothing, so the
    // folder survives.
    EXPECT_FALSE(file.Open(folder));
    EXPECT_TRUE(sink_.Shows(DamagedDeviceFileMessage));
    file.Write("X_I2C", "CC", "1");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(file.Devices(bkI2C).empty());
}

TEST_F(DeviceFileTest, WritesReachTheFileAtOnce)
{
    const std::string path = file_.File("new/Device.ini");
    TDeviceFile file;
    ASSERT_TRUE(file.Open(path)); // missing: empty, created by the first write
    file.Write("EE_I2C", "CC", "1010");
    file.Write("EE_I2C", "READ", "START,WRITE(CC,BADR,RD),STOP");
    file.WriteDevices(bkI2C, {"AA", "EE"});
    // The names are read back through DeviceIniPath without closing the file, so each write has
    // already reached disk. Device and function names are matched in any case, and ControlCode
    // comes from the CC key.
    DeviceIniPath = path;
    EXPECT_EQ(ReadDeviceNames(bkI2C), (Lines{"AA", "EE"}));
    const TDeviceFunction function = ReadDeviceFunction("ee", bkI2C, "read");
    EXPECT_EQ(function.Script, "START,WRITE(CC,BADR,RD),STOP");
    EXPECT_EQ(function.ControlCode, "1010");

    file.DeleteKey("EE_I2C", "READ");
    EXPECT_TRUE(ReadDeviceFunction("EE", bkI2C, "READ").Script.empty());
    file.EraseSection("EE_I2C");
    EXPECT_TRUE(ReadDeviceFunction("EE", bkI2C, "CC").Script.empty());
    EXPECT_EQ(FileText(path).find("EE_I2C]"), std::string::npos);
    // The list is only rewritten on request: the erased device stays in it.
    EXPECT_EQ(ReadDeviceNames(bkI2C), (Lines{"AA", "EE"}));
}

TEST_F(DeviceFileTest, StarterFileIsWrittenOnceWithDevicesOfBothKinds)
{
    const std::string path = file_.File("user/Tovira/Device.ini");
    // Creates the missing folders and writes the starter devices of both buses.
    ASSERT_TRUE(EnsureDeviceFile(path));
    DeviceIniPath = path;
    EXPECT_EQ(ReadDeviceNames(bkI2C), (Lines{"24C02", "24C256", "PCF8574"}));
    EXPECT_EQ(ReadDeviceNames(bkSPI), (Lines{"25LC256", "74HC595"}));
    EXPECT_EQ(ReadDeviceFunction("24C02", bkI2C, "WRITE").Script,
              "START,WRITE(CC,BADR,WR),WRITE(ADR1),WRITE(DIN1),ERR,STOP");
    std::ofstream(path, std::ios::app) << "[MINE_I2C]\nCC=1\n";
    // A second call finds the file already there and leaves the user's own section in place.
    ASSERT_TRUE(EnsureDeviceFile(path));
    EXPECT_NE(FileText(path).find("[MINE_I2C]"), std::string::npos); // a user's file stays as it is
    EXPECT_TRUE(sink_.Messages.empty());
}

} // namespace
