/*
 * Tests the main-window startup helpers: picking the project from the command line, pulling a
 * saved window rectangle back onto a 1920x1080 work area, and reading and writing window keys in
 * an ini file. The first three tests are table-driven and call the helpers directly. The fixture
 * tests do a round trip through a file in a fresh temp directory. They load a TInfFile, write
 * through it and flush it with IniFlushAndFree. They then check either the raw text or what a
 * newly loaded TInfFile reads back.
 */
#include "app/mainwindow/Startup.h"

#include "support/TempDir.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

// Debug options are matched regardless of case and of a "/" or "-" prefix, in any position. With
// no other argument the result is empty.
TEST(ProjectArgument, TheProjectIsTheArgumentThatIsNoDebugOption)
{
    const struct {
        std::vector<std::string> Args;
        std::string Expected;
    } cases[] = {
        {{}, ""},
        {{"/debug"}, ""},
        {{"-DEBUG"}, ""},
        {{"plan.pic"}, "plan.pic"},
        {{"/debug", "plan.pic"}, "plan.pic"},
        {{"plan.pic", "-debug"}, "plan.pic"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProjectArgument(c.Args), c.Expected);
}

// The cases fix the thresholds. Left may be at most 1920-16, and the right edge must be at least
// 16 (-784+800=16 stays, -790+800=10 resets). Top may be at most 1080-32, and the bottom edge must
// be at least 32. A window failing any of these goes to 0,0. One with -568+600=32 passes, and only
// its negative top is set to 0.
TEST(KeepReachable, AWindowOffTheWorkAreaComesBackToTheOrigin)
{
    const struct {
        int Left, Top, Width, Height;
        int ExpectedLeft, ExpectedTop;
    } cases[] = {
        {100, 50, 800, 600, 100, 50},
        {1920 - 16, 0, 800, 600, 1920 - 16, 0},
        {1920 - 15, 10, 800, 600, 0, 0}, // beyond the right edge
        {-790, 10, 800, 600, 0, 0},      // right edge left of 16
        {-784, 10, 800, 600, -784, 10},
        {10, 1080 - 31, 800, 600, 0, 0}, // below the bottom edge
        {10, -570, 800, 600, 0, 0},      // bottom edge above 32
        {10, -568, 800, 600, 10, 0},     // title bar above the screen
    };
    for (const auto& c : cases) {
        // The initializer order is Top, Left, Width, Height, StartMaximized, so Top comes first.
        TMainWindowKeys keys{c.Top, c.Left, c.Width, c.Height, false};
        KeepReachable(keys, 1920, 1080);
        EXPECT_EQ(keys.Left, c.ExpectedLeft) << c.Left << "," << c.Top;
        EXPECT_EQ(keys.Top, c.ExpectedTop) << c.Left << "," << c.Top;
        EXPECT_EQ(keys.Width, c.Width);
    }
}

// Each side is cut to the work area on its own. A width of 0 and a height of -5 both become 100.
TEST(KeepReachable, AWindowLargerThanTheWorkAreaIsCutToIt)
{
    const struct {
        int Width, Height;
        int ExpectedWidth, ExpectedHeight;
    } cases[] = {
        {100000, 600, 1920, 600},
        {800, 100000, 800, 1080},
        {100000, 100000, 1920, 1080},
        {0, -5, 100, 100}, // too small to grab
    };
    for (const auto& c : cases) {
        TMainWindowKeys keys{0, 0, c.Width, c.Height, false};
        KeepReachable(keys, 1920, 1080);
        EXPECT_EQ(keys.Width, c.ExpectedWidth) << c.Width;
        EXPECT_EQ(keys.Height, c.ExpectedHeight) << c.Height;
        EXPECT_EQ(keys.Left, 0);
        EXPECT_EQ(keys.Top, 0);
    }
}

// Each test gets its own TTempDir, so t.ini does not exist until a test writes or flushes it.
class WindowsKeysTest : public ::testing::Test {
protected:
    // Reopens the file on every call, so each check sees what the last flush left on disk.
    std::string FileText()
    {
        std::ifstream in(dir.File("t.ini"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    TInfFile Loaded()
    {
        TInfFile ini;
        ini.IniLoad(dir.File("t.ini"));
        return ini;
    }

    TTempDir dir;
};

// With no t.ini at all, the defaults are maximized at 0,0 with an 800x600 normal size.
TEST_F(WindowsKeysTest, FirstStartOpensMaximizedAt800By600)
{
    TInfFile ini = Loaded();
    const TMainWindowKeys keys = ReadMainWindowKeys(ini);
    EXPECT_TRUE(keys.StartMaximized);
    EXPECT_EQ(keys.Width, 800);
    EXPECT_EQ(keys.Height, 600);
    EXPECT_EQ(keys.Left, 0);
    EXPECT_EQ(keys.Top, 0);
}

TEST_F(WindowsKeysTest, GeometryIsWrittenOnlyInTheNormalState)
{
    {
        TInfFile ini = Loaded();
        // The third argument, not the StartMaximized key, decides whether the geometry is written.
        // Here it is false, so only STARTMAXIMIZED reaches the file.
        WriteMainWindowKeys(ini, {5, 6, 700, 500, true}, false);
        ini.IniFlushAndFree();
    }
    EXPECT_NE(FileText().find("STARTMAXIMIZED=1"), std::string::npos);
    // Keys come out upper-cased in the file, so the search uses the upper-case form.
    EXPECT_EQ(FileText().find("WIDTH="), std::string::npos);
    {
        TInfFile ini = Loaded();
        WriteMainWindowKeys(ini, {5, 6, 700, 500, false}, true);
        ini.IniFlushAndFree();
    }
    TInfFile ini = Loaded();
    const TMainWindowKeys keys = ReadMainWindowKeys(ini);
    EXPECT_FALSE(keys.StartMaximized);
    EXPECT_EQ(keys.Top, 5);
    EXPECT_EQ(keys.Left, 6);
    EXPECT_EQ(keys.Width, 700);
    EXPECT_EQ(keys.Height, 500);
}

TEST_F(WindowsKeysTest, OpenPagesAreRememberedAndClosedOnesForgotten)
{
    // All flags start false. Page 0 is set too, to show it is written but not returned as
    // remembered.
    std::vector<bool> open(RememberedPages);
    open[0] = open[3] = open[7] = true;
    {
        TInfFile ini = Loaded();
        WriteOpenPages(ini, open);
        ini.IniFlushAndFree();
    }
    EXPECT_NE(FileText().find("WINDOWOPEN0=1"), std::string::npos);
    {
        TInfFile ini = Loaded();
        // Page 0 is left out of the result, although its key is in the file.
        EXPECT_EQ(RememberedOpenPages(ini), (std::vector<int>{3, 7}));
        open[3] = false;
        WriteOpenPages(ini, open);
        ini.IniFlushAndFree();
    }
    // A page that is no longer open loses its key entirely, rather than being written as 0.
    EXPECT_EQ(FileText().find("WINDOWOPEN3"), std::string::npos);
    TInfFile ini = Loaded();
    EXPECT_EQ(RememberedOpenPages(ini), (std::vector<int>{7}));
}

TEST_F(WindowsKeysTest, TheMacroSheetIsNeverRemembered)
{
    {
        std::ofstream out(dir.File("t.ini"));
        // Written by hand in mixed case. The flush below stores the keys upper-cased.
        out << "[Windows]\nWindowOpen255=1\nWindowOpen254=1\n";
    }
    TInfFile ini = Loaded();
    EXPECT_EQ(RememberedOpenPages(ini), (std::vector<int>{254}));
    // Writing all-false flags removes 254 but leaves the 255 entry untouched, and
    // RememberedOpenPages also ignored it.
    WriteOpenPages(ini, std::vector<bool>(RememberedPages));
    ini.IniFlushAndFree();
    EXPECT_NE(FileText().find("WINDOWOPEN255=1"), std::string::npos);
    EXPECT_EQ(FileText().find("WINDOWOPEN254"), std::string::npos);
}

} // namespace
