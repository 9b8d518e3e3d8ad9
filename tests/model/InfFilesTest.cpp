/*
 * Tests the settings-file class through files in a temporary folder. Most writing tests load the
 * file, change it through the class and flush it, then compare the exact bytes written or load the
 * file again. Sections and keys are matched in any case and written upper-cased, and lines the
 * class does not understand are kept. Flushing merges the object's own changes into the file as it
 * is at flush time. As a result, two objects, or two processes, that rewrite the same file keep
 * each other's keys.
 */
#include "model/InfFiles.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class InfFilesTest : public ::testing::Test {
protected:
    void WriteFile(const std::string& text)
    {
        // Binary mode writes the bytes exactly as given, including "\r\n" and Windows-1252 bytes.
        std::ofstream(fileName_, std::ios::binary) << text;
    }
    std::string FileText() const
    {
        std::ifstream in(fileName_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Loads the file, applies change, flushes.
    template <class Change>
    void Rewrite(Change change)
    {
        TInfFile ini;
        ini.IniLoad(fileName_);
        // Flushing writes the changes; a test that only loads the file leaves it untouched.
        change(ini);
        ini.IniFlushAndFree();
    }

    TTempDir dir_;
    // Declared after dir_, so the temporary folder exists before this initializer asks it for a
    // path.
    std::string fileName_ = dir_.File("Tovira.ini");
};

TEST_F(InfFilesTest, MissingFileReadsAsEmptyAndGivesDefaults)
{
    TInfFile ini;
    ini.IniLoad(fileName_);
    EXPECT_FALSE(ini.IniFindSection("Default"));
    EXPECT_EQ(ini.IniReadString("Default", "X", "def"), "def");
    EXPECT_EQ(ini.IniReadInteger("Default", "X", 42), 42);
    EXPECT_TRUE(ini.IniReadBool("Default", "X", true));
    ini.IniFlushAndFree();
    // A flush with no writes creates no file.
    EXPECT_FALSE(std::filesystem::exists(fileName_)) << "nothing written, nothing created";
}

TEST_F(InfFilesTest, SectionsAndKeysCompareCaseInsensitivelyAndAreWrittenUpperCased)
{
    Rewrite([](TInfFile& ini) {
        ini.IniWriteInteger("Default", "FormLeft", 10);
        // The second write names the same key in another case and replaces the value 10.
        ini.IniWriteInteger("DEFAULT", "formleft", 20);
        ini.IniWriteInteger("default", "FormTop", 30);
    });
    EXPECT_EQ(FileText(), "[DEFAULT]\nFORMLEFT=20\nFORMTOP=30\n");
    TInfFile ini;
    ini.IniLoad(fileName_);
    EXPECT_EQ(ini.IniReadInteger("Default", "FormLeft", 0), 20);
    EXPECT_EQ(ini.IniReadInteger("dEfAuLt", "FORMTOP", 0), 30);
}

TEST_F(InfFilesTest, ValuesAreReadAsWritten)
{
    WriteFile("[Test]\n"
              "Eq=a=b=c\n"
              "Num=-11\n"
              "Hex=$FF\n"
              "Padded = 7 \n"
              "Abc=abc\n"
              "Huge=99999999999\n"
              "Zero=0\n"
              "Two=2\n"
              "Empty=\n");
    TInfFile ini;
    ini.IniLoad(fileName_);
    EXPECT_EQ(ini.IniReadString("Test", "Eq", ""), "a=b=c") << "everything after the first '=' is the value";
    EXPECT_EQ(ini.IniReadInteger("Test", "Num", 0), -11);
    EXPECT_EQ(ini.IniReadInteger("Test", "Hex", 0), 255);
    // Blanks around a key or a number are ignored.
    EXPECT_EQ(ini.IniReadInteger("Test", "Padded", 0), 7) << "blanks around key and number are not part of them";
    EXPECT_EQ(ini.IniReadInteger("Test", "Abc", 5), 5);
    // A number beyond 32 bits, like a non-number, gives the default.
    EXPECT_EQ(ini.IniReadInteger("Test", "Huge", 5), 5) << "beyond 32 bits is not a valid integer";
    EXPECT_FALSE(ini.IniReadBool("Test", "Zero", true));
    // Any non-zero number is true. An empty value gives the default, but as a string it is "".
    EXPECT_TRUE(ini.IniReadBool("Test", "Two", false));
    EXPECT_TRUE(ini.IniReadBool("Test", "Empty", true));
    EXPECT_FALSE(ini.IniReadBool("Test", "Empty", false));
    EXPECT_EQ(ini.IniReadString("Test", "Empty", "def"), "");
}

TEST_F(InfFilesTest, LongValuesAreNotCut)
{
    const std::string value(1000, 'x');
    Rewrite([&](TInfFile& ini) { ini.IniWriteString("Umgebung", "LastFile", value); });
    TInfFile ini;
    ini.IniLoad(fileName_);
    EXPECT_EQ(ini.IniReadString("Umgebung", "LastFile", ""), value);
}

TEST_F(InfFilesTest, WindowsLineEndsAreRead)
{
    WriteFile("[Colors]\r\nBackColor=255\r\n\r\n[Umgebung]\r\nFont=Courier New\r\nGrid=1\r\n");
    TInfFile ini;
    ini.IniLoad(fileName_);
    EXPECT_EQ(ini.IniReadInteger("Colors", "BackColor", 0), 255);
    EXPECT_EQ(ini.IniReadString("Umgebung", "Font", ""), "Courier New");
    EXPECT_TRUE(ini.IniReadBool("Umgebung", "Grid", false));
}

TEST_F(InfFilesTest, UnknownLinesCommentsAndPreambleSurviveARewrite)
{
    WriteFile("; written by hand\n"
              "stray line before any section\n"
              "[Windows]\n"
              "; the main window\n"
              "Top=5\n"
              "a line without equals\n"
              "\n"
              "[Default]\n"
              "X=1\n");
    Rewrite([](TInfFile& ini) { ini.IniWriteInteger("Default", "X", 2); });
    // A blank line is added between the preamble and the first section. Comments and lines without
    // '=' are kept word for word.
    EXPECT_EQ(FileText(), "; written by hand\n"
                          "stray line before any section\n"
                          "\n"
                          "[WINDOWS]\n"
                          "; the main window\n"
                          "TOP=5\n"
                          "a line without equals\n"
                          "\n"
                          "[DEFAULT]\n"
                          "X=2\n");
}

TEST_F(InfFilesTest, NewKeysGoToTheEndOfTheirSectionAndNewSectionsToTheEndOfTheFile)
{
    WriteFile("[A]\nK1=1\n\n[B]\nK2=2\n");
    Rewrite([](TInfFile& ini) {
        ini.IniWriteInteger("A", "K3", 3);
        ini.IniWriteInteger("C", "K4", 4);
    });
    // K3 goes after K1 and before the blank line that ends section A; section C goes at the end,
    // after a blank line.
    EXPECT_EQ(FileText(), "[A]\nK1=1\nK3=3\n\n[B]\nK2=2\n\n[C]\nK4=4\n");
}

TEST_F(InfFilesTest, DeletedKeysAreGoneAfterTheRewrite)
{
    WriteFile("[Windows]\nWindowOpen1=1\nWindowOpen2=1\n");
    Rewrite([](TInfFile& ini) {
        // Deletion matches keys in any case and returns false when there is no such key.
        EXPECT_TRUE(ini.IniDeleteKey("Windows", "windowopen1"));
        EXPECT_FALSE(ini.IniDeleteKey("Windows", "WindowOpen7"));
        EXPECT_FALSE(ini.IniKeyExists("Windows", "WindowOpen1"));
        EXPECT_TRUE(ini.IniKeyExists("Windows", "WindowOpen2"));
    });
    EXPECT_EQ(FileText(), "[WINDOWS]\nWINDOWOPEN2=1\n");
}

TEST_F(InfFilesTest, LineBreaksInAValueCannotInjectLines)
{
    Rewrite([](TInfFile& ini) { ini.IniWriteString("Umgebung", "LastFile", "a\n[Tools]\r\nAssembler=/evil"); });
    TInfFile ini;
    ini.IniLoad(fileName_);
    EXPECT_FALSE(ini.IniFindSection("Tools"));
    // Each CR and each LF becomes a blank, so "\r\n" gives two blanks and the value stays on one
    // line.
    EXPECT_EQ(ini.IniReadString("Umgebung", "LastFile", ""), "a [Tools]  Assembler=/evil");
}

TEST_F(InfFilesTest, FindKeySearchesOnlyTheCurrentSection)
{
    WriteFile("[A]\nK=1\n[B]\nL=2\n");
    TInfFile ini;
    ini.IniLoad(fileName_);
    std::string value;
    // IniFindSection sets the section that IniFindKey searches; a failed find leaves no section
    // current.
    EXPECT_FALSE(ini.IniFindKey("K", value)) << "no section is current yet";
    ASSERT_TRUE(ini.IniFindSection("b"));
    EXPECT_FALSE(ini.IniFindKey("K", value));
    ASSERT_TRUE(ini.IniFindKey("l", value));
    EXPECT_EQ(value, "2");
    EXPECT_FALSE(ini.IniFindSection("C"));
    EXPECT_FALSE(ini.IniFindKey("L", value));
}

TEST_F(InfFilesTest, Windows1252FileIsReadAsItsCharacters)
{
    WriteFile("[Umgebung]\nLastFile=/home/j\xFCrgen/Z\xE4hler.pic\n");
    TInfFile ini;
    ini.IniLoad(fileName_);
    // The file's bytes are read as Windows-1252 and returned as UTF-8.
    EXPECT_EQ(ini.IniReadString("Umgebung", "LastFile", ""), "/home/jürgen/Zähler.pic");
}

TEST_F(InfFilesTest, Utf8ByteOrderMarkIsNotPartOfTheFirstSection)
{
    WriteFile("\xEF\xBB\xBF[Default]\nX=3\n");
    TInfFile ini;
    ini.IniLoad(fileName_);
    EXPECT_EQ(ini.IniReadInteger("Default", "X", 0), 3);
}

TEST_F(InfFilesTest, UnreadableFileIsReportedAsDamaged)
{
    std::filesystem::create_directory(fileName_);
    TInfFile ini;
    try {
        ini.IniLoad(fileName_);
        FAIL() << "a folder in place of the file must not load";
    } catch (const EInfFileError& e) {
        EXPECT_EQ(std::string(e.what()), "The file \"" + fileName_ + "\" is damaged!");
    }
}

TEST_F(InfFilesTest, FileThatCouldNotBeReadIsNotWrittenOver)
{
    WriteFile("[Default]\nX=1\n");
    // 17 * 1024 * 1024 is 17825792 bytes, which IniLoad refuses with EInfFileError.
    const auto oversized = 17 * 1024 * 1024;
    std::filesystem::resize_file(fileName_, oversized);
    TInfFile ini;
    EXPECT_THROW(ini.IniLoad(fileName_), EInfFileError);
    // After the failed load the write is ignored, and the file keeps its size.
    ini.IniWriteInteger("Default", "X", 2);
    ini.IniFlushAndFree();
    EXPECT_EQ(std::filesystem::file_size(fileName_), static_cast<std::uintmax_t>(oversized));
}

TEST_F(InfFilesTest, WriteCreatesTheMissingFolder)
{
    const std::string nested = dir_.File("config/sub/Tovira.ini");
    TInfFile ini;
    ini.IniLoad(nested);
    ini.IniWriteInteger("Default", "X", 1);
    ini.IniFlushAndFree();
    EXPECT_TRUE(std::filesystem::exists(nested));
    // No ".tmp" file is left beside the file once it is written.
    EXPECT_FALSE(std::filesystem::exists(nested + ".tmp"));
}

TEST_F(InfFilesTest, FailedWriteIsReported)
{
    const std::string blocked = dir_.File("blocked");
    // A file named "blocked" stands where the folder should be, so the flush cannot create it and
    // throws.
    std::ofstream(blocked) << "a file where a folder would be needed";
    TInfFile ini;
    ini.IniLoad(blocked + "/Tovira.ini");
    ini.IniWriteInteger("Default", "X", 2);
    EXPECT_THROW(ini.IniFlushAndFree(), EInfFileError);
}

// Two programs that loaded the file before either wrote it: each rewrite
// keeps what the other wrote and only changes its own keys.
TEST_F(InfFilesTest, ARewriteKeepsWhatAnotherProgramWroteSinceTheLoad)
{
    // The second object loads before the first writes, yet Form1_Left survives its flush. So each
    // flush applies only its own writes and deletes to what the file holds at that moment.
    WriteFile("[Windows]\nTop=5\nWindowOpen3=1\n");
    TInfFile first;
    TInfFile second;
    first.IniLoad(fileName_);
    second.IniLoad(fileName_);
    first.IniWriteInteger("Default", "Form1_Left", 10);
    first.IniFlushAndFree();
    second.IniWriteInteger("Colors", "BackColor", 7);
    second.IniDeleteKey("Windows", "WindowOpen3");
    second.IniFlushAndFree();

    TInfFile after;
    after.IniLoad(fileName_);
    EXPECT_EQ(after.IniReadInteger("Default", "Form1_Left", 0), 10);
    EXPECT_EQ(after.IniReadInteger("Colors", "BackColor", 0), 7);
    EXPECT_EQ(after.IniReadInteger("Windows", "Top", 0), 5);
    EXPECT_FALSE(after.IniKeyExists("Windows", "WindowOpen3"));
}

TEST_F(InfFilesTest, TwoProcessesRewritingTheFileLoseNoKey)
{
    constexpr int Rewrites = 200;
    const auto rewriteMany = [&](const std::string& prefix) {
        for (int i = 0; i < Rewrites; ++i)
            Rewrite([&](TInfFile& ini) { ini.IniWriteInteger("Default", prefix + std::to_string(i), i); });
    };
    // The child and the parent each make 200 rewrites with their own key prefix.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit ends the child without running the test framework's exit code; the exit status 1
        // or 0 tells the parent whether a rewrite threw.
        try {
            rewriteMany("CHILD");
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    rewriteMany("PARENT");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    TInfFile ini;
    ini.IniLoad(fileName_);
    // All 400 keys must be present with their values, so no rewrite overwrote the other process's
    // keys.
    for (const std::string prefix : {"CHILD", "PARENT"})
        for (int i = 0; i < Rewrites; ++i)
            EXPECT_EQ(ini.IniReadInteger("Default", prefix + std::to_string(i), -1), i) << prefix << i;
    // No temporary file is left beside the settings.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
        EXPECT_TRUE(entry.path().filename() == "Tovira.ini" || entry.path().filename() == "Tovira.ini.lock") << entry.path();
}

} // namespace
