// The processor dialog's core: configuration word numbers of the option keys,
// the checks of typed values, and which side files a device change removes.

#include "model/ProcessorChoices.h"

#include "model/PicDevice.h"
#include "model/Utils.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Keys with an L or H suffix count byte pairs, so CFnL is word 2n-1 and CFnH is word 2n: CF3H
// gives 6 and CF7H gives 14. A key without a suffix, such as CF2, is word n.
TEST(ProcessorChoices, ConfigWordOfKeyCountsPic18BytePairs)
{
    const std::pair<const char*, int> rows[] = {{"CF1", 1}, {"CF2", 2}, {"CF1L", 1}, {"CF1H", 2},
                                                {"CF3L", 5}, {"CF3H", 6}, {"CF7H", 14}};
    for (const auto& [key, word] : rows)
        EXPECT_EQ(ConfigWordOfKey(key), word) << key;
}

// A value carrying the separators InsertThousandsSep adds is read back, and 100 is the smallest
// value taken. An exponent, a sign, letters, an empty text and an eleven-digit number each give
// nullopt.
TEST(ProcessorChoices, FoscMustBeAWholeNumberAbove99)
{
    EXPECT_EQ(ParseFosc(InsertThousandsSep("20000000")), 20000000u);
    EXPECT_EQ(ParseFosc("100"), 100u);
    for (const char* refused : {"99", "0", "", "abc", "4e6", "-4000000", "99999999999"})
        EXPECT_EQ(ParseFosc(refused), std::nullopt) << refused;
}

// Lowercase digits are read, so "a6" gives 0xA6. A third digit, a dollar prefix, a sign or an
// empty text is refused.
TEST(ProcessorChoices, CalibrationTakesUpToTwoHexadecimalDigits)
{
    EXPECT_EQ(ParseCalibration("a6"), 0xA6);
    EXPECT_EQ(ParseCalibration("0"), 0);
    for (const char* refused : {"", "XZ", "100", "$A6", "-1"})
        EXPECT_EQ(ParseCalibration(refused), std::nullopt) << refused;
}

// The refusal comes back through the out parameter, 0 when the range is taken. Hexadecimal with $
// and decimal are both read, so "112".."127" equals "$070".."$07F". A start of $000 and two empty
// texts both give 0..0, and $1FF is taken as the top byte. An end past it or an unreadable start
// gives the outside message; a reversed or missing end gives the order message.
TEST(ProcessorChoices, UserRamStaysInsideTheDeviceAndInOrder)
{
    const TPicDevice saved = PicDevice;
    PicDevice.HighestRamAddress = 0x1FF;
    struct TRow {
        const char* Start;
        const char* End;
        int Refusal; // 0: taken
        uint16_t TakenStart, TakenEnd;
    };
    const TRow rows[] = {
        {"$070", "$07F", 0, 0x70, 0x7F}, {"112", "127", 0, 0x70, 0x7F}, {"$000", "$07F", 0, 0, 0},
        {"", "", 0, 0, 0},                {"$1FF", "$1FF", 0, 0x1FF, 0x1FF},
        {"$200", "$210", UserRamOutsideMessage, 0, 0}, {"$070", "$FFF", UserRamOutsideMessage, 0, 0},
        {"abc", "$07F", UserRamOutsideMessage, 0, 0},  {"$07F", "$070", UserRamOrderMessage, 0, 0},
        {"$070", "", UserRamOrderMessage, 0, 0},
    };
    for (const TRow& row : rows) {
        int refusal = -1;
        const auto ram = ParseUserRam(row.Start, row.End, refusal);
        EXPECT_EQ(refusal, row.Refusal) << row.Start << " " << row.End;
        if (row.Refusal == 0) {
            ASSERT_TRUE(ram) << row.Start;
            EXPECT_EQ(ram->Start, row.TakenStart);
            EXPECT_EQ(ram->End, row.TakenEnd);
        } else {
            EXPECT_FALSE(ram) << row.Start << " " << row.End;
        }
    }
    PicDevice = saved;
}

// The side files share the project's base name or are configurations.xml and project.xml in
// nbproject. The project file itself, the assembler file, another base name and private.xml must
// survive.
TEST(ProcessorChoices, DeviceChangeRemovesOnlyTheProjectsOwnMplabFiles)
{
    TTempDir dir;
    fs::create_directories(dir.File("nbproject"));
    const std::vector<std::string> own = {dir.File("plan.mcp"), dir.File("plan.mcw"),
                                          dir.File("nbproject/configurations.xml"), dir.File("nbproject/project.xml")};
    const std::vector<std::string> kept = {dir.File("plan.pic"), dir.File("plan.asm"), dir.File("other.mcp"),
                                           dir.File("nbproject/private.xml")};
    const auto writeAll = [&] {
        for (const auto* files : {&own, &kept})
            for (const std::string& file : *files)
                std::ofstream(file) << "x";
    };
    writeAll();
    // A project without a name has no side files: nothing in the current folder goes.
    const fs::path before = fs::current_path();
    // The working folder is switched to the temporary one so that anything an empty name resolved
    // against would hit these files; it is restored before the checks.
    fs::current_path(dir.Path());
    DeleteMplabProjectFiles("");
    fs::current_path(before);
    for (const auto* files : {&own, &kept})
        for (const std::string& file : *files)
            EXPECT_TRUE(fs::exists(file)) << file;

    DeleteMplabProjectFiles(dir.File("plan.pic"));
    for (const std::string& file : own)
        EXPECT_FALSE(fs::exists(file)) << file;
    for (const std::string& file : kept)
        EXPECT_TRUE(fs::exists(file)) << file;
}
