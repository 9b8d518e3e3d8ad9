// The lines of the used-variables view per core family.

#include "model/PicDevice.h"
#include "model/UsedVariables.h"

#include <gtest/gtest.h>

namespace {

// The fixture writes a small RAM map into the global RamMap and PicDevice, and its destructor puts
// both back as they were.
class UsedVariablesTest : public ::testing::Test {
protected:
    UsedVariablesTest() : savedDevice(PicDevice), savedMap(RamMap)
    {
        // The whole map is cleared first, so only the entries that Set writes below can reach the
        // view.
        RamMap.fill(TRamMapEntry{});
        // With 0x1FF the entry at 0x1A0 lies in range; StopsAtTheDevicesLastRamAddress lowers this
        // to 0xFF.
        PicDevice.HighestRamAddress = 0x1FF;
        Set(0x05, {0x1, "PORTA", 1, 0, 1});         // special-function register
        Set(0x20, {0x1, "COUNT", 0, 0, 1});
        Set(0x21, {0x1, "", 0, 1, 1});              // free byte
        Set(0x70, {0xF, "SYS_TMP1;ALIAS", 0, 0, 1}); // common RAM
        Set(0x80, {0x2, "RESERVED", 0, 0, 0});      // outside the user's ranges
        Set(0x1A0, {0x8, "LAST", 0, 0, 2});
    }
    ~UsedVariablesTest() override
    {
        PicDevice = savedDevice;
        RamMap = savedMap;
    }

    static void Set(size_t address, const TRamMapEntry& entry) { RamMap[address] = entry; }

    TPicDevice savedDevice;
    std::array<TRamMapEntry, RamMapSize> savedMap;
};

TEST_F(UsedVariablesTest, MidRangeListsTheBanksPaddedSoTheNamesLineUp)
{
    PicDevice.CoreFamily = cfMidRange;
    // On mid-range the first field is listed as bank numbers (0xF gives "0,1,2,3", 0x8 gives "3").
    // Every bank list is padded to the widest one, "0,1,2,3: ", which is nine characters, so "0:"
    // gets seven blanks.
    EXPECT_EQ(UsedVariableLines(), (std::vector<std::string>{
        "$020:0:       COUNT",
        "$070:0,1,2,3: SYS_TMP1;ALIAS",
        "$1A0:3:       LAST",
    }));
}

TEST_F(UsedVariablesTest, EnhancedCoreShowsTheMaskInHex)
{
    PicDevice.CoreFamily = cfEnhanced;
    EXPECT_EQ(UsedVariableLines().at(1), "$070:F: SYS_TMP1;ALIAS");
}

TEST_F(UsedVariablesTest, Pic18ShowsTheBankOrTheAccessBank)
{
    PicDevice.CoreFamily = cfPic18;
    // This overwrites the entry at 0x70 with mask 0x10, which the PIC18 view must show as "A".
    Set(0x70, {0x10, "ACCESSVAR", 0, 0, 1});
    const std::vector<std::string> lines = UsedVariableLines();
    EXPECT_EQ(lines.at(0), "$020:1: COUNT");
    EXPECT_EQ(lines.at(1), "$070:A: ACCESSVAR");
}

TEST_F(UsedVariablesTest, StopsAtTheDevicesLastRamAddress)
{
    PicDevice.HighestRamAddress = 0xFF;
    // At 0xFF the entry at 0x1A0 is out of range, so only COUNT and SYS_TMP1;ALIAS remain.
    EXPECT_EQ(UsedVariableLines().size(), 2u);
}

} // namespace
