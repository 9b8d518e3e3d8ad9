/*
 * Tests the folder lookups, locale-dependent number formatting and PATH search that decide where
 * the program and its user files live. The fixture points HOME and XDG_CONFIG_HOME into a
 * temporary directory through env_, so the lookups read only files the tests write. Tests that set
 * the global ProgramFolder or EnvSettings clear them again before returning.
 */
#include "model/Platform.h"

#include "model/Paths.h"
#include "model/Settings.h"
#include "model/Utils.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <tuple>

namespace fs = std::filesystem;

namespace {

class PlatformTest : public ::testing::Test {
protected:
    PlatformTest()
    {
        env_.Set("HOME", Home());
        env_.Set("XDG_CONFIG_HOME", dir_.File("config"));
        fs::create_directories(Home());
        fs::create_directories(dir_.File("config"));
    }
    std::string Home() const { return dir_.File("home"); }

    TTempDir dir_;
    TScopedEnv env_;
};

TEST_F(PlatformTest, PersonalFolderIsTheDocumentsFolderWhenItExists)
{
    // The documents entry names a folder under $HOME, which is used only once that folder exists;
    // until then the home folder itself is returned.
    std::ofstream(dir_.File("config/user-dirs.dirs")) << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    EXPECT_EQ(GetPersonalFolder(), Home() + "/") << "named but missing";
    fs::create_directories(Home() + "/Dokumente");
    EXPECT_EQ(GetPersonalFolder(), Home() + "/Dokumente/");
}

TEST_F(PlatformTest, FoldersFallBackToTheProgramFolderWithoutAHome)
{
    env_.Unset("HOME");
    // Without HOME, a relative config path is ignored too, leaving the program folder as the
    // answer for both lookups.
    env_.Set("XDG_CONFIG_HOME", "relative/is/ignored");
    ProgramFolder = "/opt/tovira/";
    EXPECT_EQ(GetPersonalFolder(), "/opt/tovira/");
    EXPECT_EQ(GetAppDataFolder(), "/opt/tovira/");
    ProgramFolder.clear();
}

TEST_F(PlatformTest, TempFolderFollowsTmpdir)
{
    env_.Set("TMPDIR", dir_.File("tmp"));
    fs::create_directories(dir_.File("tmp"));
    EXPECT_EQ(GetTempFolder(), dir_.File("tmp") + "/");
}

TEST_F(PlatformTest, DecimalSeparatorComesFromTheLanguageElseTheLocale)
{
    env_.Set("LC_ALL", "C");
    const int before = Language;
    // Languages 1 and 3 use ',' for decimals and '.' for thousands, and language 2 the reverse.
    // Language 0 defers to the locale: C gives '.', and a locale that cannot be loaded gives ','.
    for (const auto& [language, separator, fosc] :
         {std::tuple{1, ',', "4.000.000"}, std::tuple{2, '.', "4,000,000"}, std::tuple{3, ',', "4.000.000"}}) {
        Language = language;
        EXPECT_EQ(GetDecimalSeparator(), separator) << language;
        EXPECT_EQ(InsertThousandsSep("4000000"), fosc) << language;
        EXPECT_EQ(RemoveThousandsSep(fosc), "4000000") << language;
    }
    Language = 0;
    EXPECT_EQ(GetDecimalSeparator(), '.');
    env_.Set("LC_ALL", "xx_NOWHERE.UTF-8");
    EXPECT_EQ(GetDecimalSeparator(), ',') << "an unreadable locale gives the default";
    Language = before;
}

TEST_F(PlatformTest, FindOnPathTakesOnlyExecutableFiles)
{
    const std::string a = dir_.File("a"), b = dir_.File("b");
    fs::create_directories(a);
    fs::create_directories(b);
    std::ofstream(a + "/tool") << "not executable";
    std::ofstream(b + "/tool") << "#!/bin/sh\n";
    ::chmod((b + "/tool").c_str(), 0755);
    fs::create_directories(a + "/dir");
    // The relative entry is skipped, a's tool is not executable and a/dir is a directory, so only
    // b's tool matches; a name containing '/' is refused.
    env_.Set("PATH", "relative:" + a + ":" + b);
    EXPECT_EQ(FindOnPath("tool"), b + "/tool");
    EXPECT_EQ(FindOnPath("dir"), "");
    EXPECT_EQ(FindOnPath("missing"), "");
    EXPECT_EQ(FindOnPath("a/tool"), "") << "a name, not a path";
}

TEST_F(PlatformTest, SetupFoldersPlacesTheProgramAndUserFiles)
{
    // A trailing '/' is appended to the program folder, and the device ini and all user paths go
    // into one folder under the home directory.
    SetupFolders("/opt/tovira");
    EXPECT_EQ(ProgramFolder, "/opt/tovira/");
    EXPECT_EQ(DeviceIniPath, Home() + "/Tovira/Device.ini");
    EXPECT_EQ(EnvSettings.BasePath, Home() + "/Tovira/");
    EXPECT_EQ(EnvSettings.MacPath, Home() + "/Tovira/");
    EXPECT_EQ(EnvSettings.ExtObjPath, Home() + "/Tovira/");
    EXPECT_EQ(TempFolder, GetTempFolder());
    ProgramFolder.clear();
    EnvSettings = {};
}

} // namespace
