// The check every HEX line passes before the download sends anything.

#include "app/download/HexRecords.h"
#include "support/TempDir.h"

#include <fstream>

#include <gtest/gtest.h>

TEST(HexRecords, OnlyWholeRecordsWithTheirChecksumPass)
{
    struct Row {
        std::string line;
        bool record;
    } rows[] = {
        {":00000001FF", true},
        {":10000000000102030405060708090A0B0C0D0E0F78", true},
        {":10000000000102030405060708090a0b0c0d0e0f78", true},
        {":020000040000FA", true},
        {"00000001FF", false},                                   // no colon
        {":00000001FE", false},                                  // checksum
        {":01000000FF", false},                                  // count says one byte, none there
        {":0000001FF", false},                                   // odd number of digits
        {":00000001FG", false},                                  // not a hex digit
        {":00000001FF\r", false},                                // a line end left in
        {":00000001FF ", false},
        {"", false},
        {":" + std::string(2046, '0') + "00", false},            // beyond the 2048-character buffer
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsHexRecord(row.line), row.record) << row.line;

    // The longest record that fits: 255 data bytes take 521 characters.
    std::string longest = ":FF000000" + std::string(510, '0');
    longest += "01"; // 0xFF + 0x01 = 0 modulo 256
    EXPECT_TRUE(IsHexRecord(longest));
}

TEST(HexRecords, LineEndsAreStrippedAndTheFirstBadLineIsNamed)
{
    TTempDir folder;
    const std::string path = folder.File("p.hex");
    std::ofstream(path, std::ios::binary) << ":020000040000FA\r\n:00000001FF\r\n:bad\n:00000001FF";
    const std::optional<THexRecords> hex = ReadHexRecords(path);
    ASSERT_TRUE(hex);
    EXPECT_EQ(hex->Lines, (std::vector<std::string>{":020000040000FA", ":00000001FF", ":bad", ":00000001FF"}));
    EXPECT_EQ(hex->BadLine, 3);

    std::ofstream(path, std::ios::binary) << "";
    EXPECT_TRUE(ReadHexRecords(path)->Lines.empty());
    EXPECT_EQ(ReadHexRecords(path)->BadLine, 0);
    EXPECT_FALSE(ReadHexRecords(folder.File("missing.hex")));
}
