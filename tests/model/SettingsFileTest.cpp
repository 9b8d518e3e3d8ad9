/*
 * Tests the settings file, which is read into and saved from the globals ColorSettings,
 * EnvSettings, ToolSettings, Language and DeviceIniPath. The fixture points XDG_CONFIG_HOME, HOME
 * and PATH into a temporary folder and resets those globals, so each test starts from built-in
 * values and no file. A table of key cases drives the default and read checks for every key.
 * Further tests cover save-and-read round trips, keeping foreign sections, limited and fallback
 * values, and the tool list limit. They also cover finding gpasm, gplink and mplab_ide on PATH,
 * failure on an unreadable file, and where the file lives.
 */
#include "model/SettingsFile.h"

#include "model/Paths.h"
#include "model/Settings.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Every test gets its own configuration and home folder and a PATH without
// gputils, and starts from the built-in settings.
class SettingsFileTest : public ::testing::Test {
protected:
    // Only home and bin are created. The config folder appears once WriteIni or a save writes the
    // file, so the reading tests start with no file at all.
    SettingsFileTest()
    {
        fs::create_directories(dir_.File("home"));
        fs::create_directories(dir_.File("bin"));
        env_.Set("XDG_CONFIG_HOME", dir_.File("config"));
        env_.Set("HOME", dir_.File("home"));
        env_.Set("PATH", dir_.File("bin"));
        ResetSettings();
    }

    // Tests that read more than once call this between reads, so a second read cannot pass on
    // values left over from the first.
    static void ResetSettings()
    {
        ColorSettings = {};
        EnvSettings = {};
        ToolSettings = {};
        Language = 0;
        DeviceIniPath.clear();
    }

    // Matches what GetProgramIniName returns while XDG_CONFIG_HOME is set, as the last test
    // checks.
    std::string IniName() const { return dir_.File("config") + "/Tovira.ini"; }
    // The home-based folder that BasePath, MacPath, ExtObjPath and DeviceFile take by default.
    std::string UserFolder() const { return dir_.File("home") + "/Tovira/"; }

    void WriteIni(const std::string& text)
    {
        fs::create_directories(dir_.File("config"));
        // Binary mode keeps "\r\n" exactly as written, so the CRLF case really reaches the reader.
        std::ofstream(IniName(), std::ios::binary) << text;
    }
    std::string IniText() const
    {
        std::ifstream in(IniName(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void PutExecutable(const std::string& name)
    {
        const std::string path = dir_.File("bin") + "/" + name;
        // The search on PATH finds the file by its name and execute bits. The script body is just
        // a shebang line.
        std::ofstream(path) << "#!/bin/sh\n";
        ::chmod(path.c_str(), 0755);
    }

    TTempDir dir_;
    TScopedEnv env_;
};

// Num and Flag turn held values into the same text form as the table, with flags as "1" or "0".
std::string Num(long long value) { return std::to_string(value); }
std::string Flag(bool value) { return value ? "1" : "0"; }

// One key of the file: where it lands in memory, its default, and a value in
// the file with what it must read as.
struct TKeyCase {
    const char* Section;
    const char* Key;
    std::function<std::string()> Held;
    std::string Default;
    std::string FileValue;
    std::string Expected;
};

// The lambdas capture by reference, so each call to Held sees the current globals rather than a
// copy made when the table was built.
std::vector<TKeyCase> KeyCases(const std::string& userFolder)
{
    const auto& c = ColorSettings;
    const auto& e = EnvSettings;
    // Some rows check more than the stored key. Lang sets both EnvSettings.Lang and Language, and
    // DeviceFile sets both DeviceFile and DeviceIniPath. DragDir 258 reads as 2 because it is kept
    // in a byte, and SimRate 65537 is limited to 65000. The four path keys default to the user
    // folder.
    return {
        {"Colors", "BackColor", [&] { return Num(c.BackColor); }, Num(0), "1", "1"},
        {"Colors", "GridColor", [&] { return Num(c.GridColor); }, Num(0x808080), "2", "2"},
        {"Colors", "LineBitColor", [&] { return Num(c.LineBitColor); }, Num(0xFFFF), "3", "3"},
        {"Colors", "LineByteColor", [&] { return Num(c.LineByteColor); }, Num(0xC0C0C0), "4", "4"},
        {"Colors", "ObjectBackColor3D", [&] { return Num(c.ObjectBackColor3D); }, Num(0xD5FFFF), "5", "5"},
        {"Colors", "ObjectBackColor", [&] { return Num(c.ObjectBackColor); }, Num(0), "6", "6"},
        {"Colors", "ObjectBorderColor", [&] { return Num(c.ObjectBorderColor); }, Num(0xFFFFFF), "7", "7"},
        {"Colors", "ObjectSelectedBorderColor", [&] { return Num(c.ObjectSelectedBorderColor); }, Num(0xFF), "8", "8"},
        {"Colors", "ObjectIdentifierColor", [&] { return Num(c.ObjectIdentifierColor); }, Num(0xFF), "9", "9"},
        {"Colors", "ObjectAnschlussColor", [&] { return Num(c.ObjectAnschlussColor); }, Num(0xFFAD5B), "10", "10"},
        {"Colors", "ObjectAnschlussTextColor", [&] { return Num(c.ObjectAnschlussTextColor); }, Num(0xFF00), "11", "11"},
        {"Colors", "ObjectDesignColor", [&] { return Num(c.ObjectDesignColor); }, Num(0xFF), "12", "12"},
        {"Colors", "ObjectInnerTextColor", [&] { return Num(c.ObjectInnerTextColor); }, Num(0xFFFF00), "13", "13"},
        {"Colors", "ColorHigh", [&] { return Num(c.ColorHigh); }, Num(0xFF), "14", "14"},
        {"Colors", "ColorLow", [&] { return Num(c.ColorLow); }, Num(0xFF972F), "15", "15"},
        {"Colors", "LCDBackColor", [&] { return Num(c.LCDBackColor); }, Num(0xFF0000), "16", "16"},
        {"Colors", "LCDTextColor", [&] { return Num(c.LCDTextColor); }, Num(0xFFFFFF), "17", "17"},
        {"Umgebung", "LCDFontName", [&] { return e.LCDFontName; }, "Fixedsys", "Terminal", "Terminal"},
        {"Umgebung", "LCDFontHeight", [&] { return Num(e.LCDFontHeight); }, "-11", "-20", "-20"},
        {"Umgebung", "LCDXOffset", [&] { return Num(e.LCDXOffset); }, "0", "3", "3"},
        {"Umgebung", "LCDYOffset", [&] { return Num(e.LCDYOffset); }, "0", "4", "4"},
        {"Umgebung", "Nodes", [&] { return Flag(e.Nodes); }, "0", "1", "1"},
        {"Umgebung", "ShowNames", [&] { return Flag(e.ShowNames); }, "1", "0", "0"},
        {"Umgebung", "ShowNetNames", [&] { return Flag(e.ShowNetNames); }, "1", "0", "0"},
        {"Umgebung", "Grid", [&] { return Flag(e.Grid); }, "0", "1", "1"},
        {"Umgebung", "3D", [&] { return Flag(e.Style3D); }, "0", "1", "1"},
        {"Umgebung", "Font", [&] { return e.Font; }, "DejaVu Sans Mono", "Courier New", "Courier New"},
        {"Umgebung", "FontHeight", [&] { return Num(e.FontHeight); }, "-12", "-14", "-14"},
        {"Umgebung", "FontCharWidth", [&] { return Num(e.FontCharWidth); }, "8", "9", "9"},
        {"Umgebung", "CommentFont", [&] { return e.CommentFont; }, "DejaVu Sans Mono", "Arial", "Arial"},
        {"Umgebung", "CommentSize", [&] { return Num(e.CommentSize); }, "10", "12", "12"},
        {"Umgebung", "CommentColor", [&] { return Num(e.CommentColor); }, Num(0xFFFF), "255", "255"},
        {"Umgebung", "CommentStyles", [&] { return Num(e.CommentStyles); }, "0", "3", "3"},
        {"Umgebung", "Lang", [&] { return Num(e.Lang) + "/" + Num(Language); }, "0/0", "3", "3/3"},
        {"Umgebung", "AutoFenster", [&] { return Flag(e.AutoFenster); }, "1", "0", "0"},
        {"Umgebung", "Verbindungen", [&] { return Flag(e.Verbindungen); }, "0", "1", "1"},
        {"Umgebung", "Signale", [&] { return Flag(e.Signale); }, "1", "0", "0"},
        {"Umgebung", "RechteMaus", [&] { return Flag(e.RechteMaus); }, "1", "0", "0"},
        {"Umgebung", "WithoutShift", [&] { return Flag(e.WithoutShift); }, "1", "0", "0"},
        {"Umgebung", "ReDirectErrors", [&] { return Flag(e.ReDirectErrors); }, "1", "0", "0"},
        {"Umgebung", "UseMplab8", [&] { return Flag(e.UseMplab8); }, "1", "0", "0"},
        {"Umgebung", "UseMplabX", [&] { return Flag(e.UseMplabX); }, "0", "1", "1"},
        {"Umgebung", "DragDir", [&] { return Num(e.DragDir); }, "0", "258", "2"}, // kept in a byte
        {"Umgebung", "SingleNumbering", [&] { return Flag(e.SingleNumbering); }, "0", "1", "1"},
        {"Umgebung", "Optimize", [&] { return Flag(e.Optimize); }, "1", "0", "0"},
        {"Umgebung", "SimRate", [&] { return Num(e.SimRate); }, "10", "65537", "65000"}, // limited like the dialog's value
        {"Umgebung", "LastFile", [&] { return e.LastFile; }, "", "/p/last.pic", "/p/last.pic"},
        {"Umgebung", "SimAnalogX", [&] { return Num(e.SimAnalogX); }, "10", "20", "20"},
        {"Umgebung", "SimAnalogY", [&] { return Num(e.SimAnalogY); }, "10", "30", "30"},
        {"Umgebung", "SimAnalogW", [&] { return Num(e.SimAnalogW); }, "512", "640", "640"},
        {"Umgebung", "SimAnalogH", [&] { return Num(e.SimAnalogH); }, "100", "120", "120"},
        {"Umgebung", "BasePath", [&] { return e.BasePath; }, userFolder, "/p/base/", "/p/base/"},
        {"Umgebung", "MacPath", [&] { return e.MacPath; }, userFolder, "/p/mac/", "/p/mac/"},
        {"Umgebung", "ExtObjPath", [&] { return e.ExtObjPath; }, userFolder, "/p/ext/", "/p/ext/"},
        {"Umgebung", "DeviceFile", [&] { return e.DeviceFile + "|" + DeviceIniPath; },
            userFolder + "Device.ini|" + userFolder + "Device.ini", "/p/Dev.ini", "/p/Dev.ini|/p/Dev.ini"},
        {"Tools", "Assembler", [] { return ToolSettings.AssemblerPath; }, "", "/opt/gpasm", "/opt/gpasm"},
        {"Tools", "Linker", [] { return ToolSettings.LinkerPath; }, "", "/opt/gplink", "/opt/gplink"},
        {"Tools", "Count", [] { return Num(static_cast<long long>(ToolSettings.Tools.size())); }, "0", "0", "0"},
    };
}

// The file holding every key of the table, in the given line end.
std::string FileWithEveryKey(const std::vector<TKeyCase>& cases, const std::string& lineEnd)
{
    // Rows are grouped by section, so each header is written once, when the section name changes.
    std::string text;
    std::string section;
    for (const TKeyCase& row : cases) {
        if (row.Section != section) {
            section = row.Section;
            text += "[" + section + "]" + lineEnd;
        }
        text += std::string(row.Key) + "=" + row.FileValue + lineEnd;
    }
    return text;
}

TEST_F(SettingsFileTest, EveryKeyHasItsDefaultWithoutAFile)
{
    // No file exists here, so every key must come out at its default.
    ReadSettingsFile();
    for (const TKeyCase& row : KeyCases(UserFolder()))
        EXPECT_EQ(row.Held(), row.Default) << row.Section << "/" << row.Key;
    EXPECT_FALSE(fs::exists(IniName())) << "reading alone writes nothing";
}

TEST_F(SettingsFileTest, EveryKeyIsReadFromTheFileInEitherLineEnd)
{
    for (const std::string lineEnd : {"\n", "\r\n"}) {
        // Reset before each pass, so the CRLF pass cannot succeed on values left by the LF pass.
        ResetSettings();
        WriteIni(FileWithEveryKey(KeyCases(UserFolder()), lineEnd));
        ReadSettingsFile();
        for (const TKeyCase& row : KeyCases(UserFolder()))
            EXPECT_EQ(row.Held(), row.Expected) << row.Section << "/" << row.Key << (lineEnd == "\n" ? " LF" : " CRLF");
    }
}

TEST_F(SettingsFileTest, SavedSettingsReadBackTheSame)
{
    // Values are set away from their defaults, so a read that fell back to defaults would fail.
    // LCDTextColor 0xFFFFFFFF checks that the top byte survives the trip.
    ColorSettings.BackColor = 0x123456;
    ColorSettings.ColorHigh = 0x00FF00;
    ColorSettings.LCDTextColor = 0xFFFFFFFF;
    EnvSettings.SimRate = 250;
    EnvSettings.LCDFontName = "Unifont";
    EnvSettings.LCDFontHeight = -16;
    EnvSettings.LCDXOffset = 2;
    EnvSettings.LCDYOffset = -3;
    EnvSettings.Style3D = true;
    EnvSettings.Font = "Liberation Mono";
    EnvSettings.FontHeight = -15;
    EnvSettings.AutoFenster = false;
    EnvSettings.Verbindungen = true;
    EnvSettings.Signale = false;
    EnvSettings.RechteMaus = false;
    EnvSettings.Optimize = false;
    EnvSettings.WithoutShift = false;
    EnvSettings.ReDirectErrors = false;
    EnvSettings.SingleNumbering = true;
    EnvSettings.UseMplab8 = false;
    EnvSettings.UseMplabX = true;
    Language = 1;
    ToolSettings.AssemblerPath = "/opt/gputils/bin/gpasm";
    ToolSettings.LinkerPath = "/opt/gputils/bin/gplink";
    ToolSettings.Tools = {{"&Editor", "/usr/bin/gedit", "$FILE"}, {"Shell", "/bin/sh", ""}};
    // The copies are taken before ResetSettings clears the globals and serve as the saved
    // reference.
    const TColorSettings colors = ColorSettings;
    const TEnvironmentSettings env = EnvSettings;
    const TToolSettings tools = ToolSettings;

    SaveColorSettings();
    SaveEnvironmentSettings();
    SaveToolSettings();
    // Saving all three sections and then reading back from cleared globals proves the values came
    // from the file.
    ResetSettings();
    ReadSettingsFile();

    for (const auto& [held, saved] : {std::pair{ColorSettings.BackColor, colors.BackColor},
             {ColorSettings.ColorHigh, colors.ColorHigh}, {ColorSettings.ColorLow, colors.ColorLow},
             {ColorSettings.LCDTextColor, colors.LCDTextColor}})
        EXPECT_EQ(held, saved);
    EXPECT_EQ(EnvSettings.SimRate, 250);
    EXPECT_EQ(EnvSettings.LCDFontName, "Unifont");
    EXPECT_EQ(EnvSettings.LCDFontHeight, -16);
    EXPECT_EQ(EnvSettings.LCDXOffset, 2);
    EXPECT_EQ(EnvSettings.LCDYOffset, -3);
    EXPECT_TRUE(EnvSettings.Style3D);
    EXPECT_EQ(EnvSettings.Font, env.Font);
    EXPECT_EQ(EnvSettings.FontHeight, env.FontHeight);
    for (const auto& [held, saved] : {std::pair{EnvSettings.AutoFenster, env.AutoFenster},
             {EnvSettings.Verbindungen, env.Verbindungen}, {EnvSettings.Signale, env.Signale},
             {EnvSettings.RechteMaus, env.RechteMaus}, {EnvSettings.Optimize, env.Optimize},
             {EnvSettings.WithoutShift, env.WithoutShift}, {EnvSettings.ReDirectErrors, env.ReDirectErrors},
             {EnvSettings.SingleNumbering, env.SingleNumbering}, {EnvSettings.UseMplab8, env.UseMplab8},
             {EnvSettings.UseMplabX, env.UseMplabX}})
        EXPECT_EQ(held, saved);
    EXPECT_EQ(Language, 1);
    EXPECT_EQ(ToolSettings.AssemblerPath, tools.AssemblerPath);
    EXPECT_EQ(ToolSettings.LinkerPath, tools.LinkerPath);
    ASSERT_EQ(ToolSettings.Tools.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(ToolSettings.Tools[i].Title, tools.Tools[i].Title);
        EXPECT_EQ(ToolSettings.Tools[i].Program, tools.Tools[i].Program);
        EXPECT_EQ(ToolSettings.Tools[i].Params, tools.Tools[i].Params);
    }
}

TEST_F(SettingsFileTest, SavingKeepsWhatOthersWroteToTheFile)
{
    WriteIni("; my notes\n[Windows]\nTop=12\nWindowOpen3=1\n\n[Colors]\nBackColor=5\n");
    SaveColorSettings();
    const std::string text = IniText();
    // A save keeps the comment and the foreign [Windows] section but writes section and key names
    // in upper case. It puts a blank line after the comment. BackColor becomes 0, the reset value
    // now held, replacing 5.
    EXPECT_TRUE(text.starts_with("; my notes\n\n[WINDOWS]\nTOP=12\nWINDOWOPEN3=1\n\n[COLORS]\nBACKCOLOR=0\n")) << text;
}

TEST_F(SettingsFileTest, EqualSimulationLevelsFallBackToTheirDefaults)
{
    // ColorHigh and ColorLow must differ. When they are equal, here both 0, each falls back to its
    // own default: 0xFF and 0xFF972F.
    WriteIni("[Colors]\nColorHigh=0\nColorLow=0\n");
    ReadSettingsFile();
    EXPECT_EQ(ColorSettings.ColorHigh, 0xFFu);
    EXPECT_EQ(ColorSettings.ColorLow, 0xFF972Fu);
}

TEST_F(SettingsFileTest, RefreshTimeIsLimitedInsteadOfWrapped)
{
    // Values are held to 10..65000. So 70000 gives 65000 rather than the wrapped 4464, and 5, -3
    // and the non-number "abc" all give 10.
    const std::pair<const char*, int> rows[] = {{"70000", 65000}, {"65536", 65000}, {"5", 10}, {"-3", 10},
                                                {"abc", 10},      {"300", 300}};
    for (const auto& [stored, read] : rows) {
        WriteIni(std::string("[Umgebung]\nSimRate=") + stored + "\n");
        ReadSettingsFile();
        EXPECT_EQ(EnvSettings.SimRate, read) << stored;
    }
}

TEST_F(SettingsFileTest, EmptyProjectFolderFallsBackToTheUserFolder)
{
    // An empty BasePath falls back to the user folder, but an empty MacPath stays empty.
    WriteIni("[Umgebung]\nBasePath=\nMacPath=\n");
    ReadSettingsFile();
    EXPECT_EQ(EnvSettings.BasePath, UserFolder());
    EXPECT_EQ(EnvSettings.MacPath, "");
}

TEST_F(SettingsFileTest, ToolsAreReadInOrderUpToTheMenuLimit)
{
    // Count claims 99 and 12 tools are listed, but only MaxTools are read. Tool 9 is checked, so
    // MaxTools is at least 10 and keys are matched by index.
    std::string text = "[Tools]\nCount=99\n";
    for (int i = 0; i < 12; ++i)
        text += "Titel" + Num(i) + "=T" + Num(i) + "\nProgram" + Num(i) + "=/bin/p" + Num(i) + "\nParam" + Num(i) + "=-x " + Num(i) + "\n";
    WriteIni(text);
    ReadSettingsFile();
    ASSERT_EQ(ToolSettings.Tools.size(), static_cast<size_t>(MaxTools));
    EXPECT_EQ(ToolSettings.Tools[9].Title, "T9");
    EXPECT_EQ(ToolSettings.Tools[9].Program, "/bin/p9");
    EXPECT_EQ(ToolSettings.Tools[9].Params, "-x 9");

    // A negative count reads as no tools.
    WriteIni("[Tools]\nCount=-3\n");
    ReadSettingsFile();
    EXPECT_TRUE(ToolSettings.Tools.empty());
}

TEST_F(SettingsFileTest, RemovedToolsLeaveNoKeysBehind)
{
    ToolSettings.Tools = {{"A", "/a", ""}, {"B", "/b", ""}};
    SaveToolSettings();
    ToolSettings.Tools.pop_back();
    SaveToolSettings();
    // The second save drops TITEL1, PROGRAM1 and PARAM1 instead of leaving them from the first
    // save. ASSEMBLER, LINKER and IDE are written even when empty.
    EXPECT_EQ(IniText(), "[TOOLS]\nASSEMBLER=\nLINKER=\nIDE=\nCOUNT=1\nTITEL0=A\nPROGRAM0=/a\nPARAM0=\n");
}

TEST_F(SettingsFileTest, AssemblerOnPathIsTakenAndWrittenBack)
{
    PutExecutable("gpasm");
    PutExecutable("gplink");
    // No assembler or linker is configured, so both are taken from PATH.
    ReadSettingsFile();
    EXPECT_EQ(ToolSettings.AssemblerPath, dir_.File("bin") + "/gpasm");
    EXPECT_EQ(ToolSettings.LinkerPath, dir_.File("bin") + "/gplink");
    ResetSettings();
    // With PATH pointing nowhere, the path can only come from the file, so the first read must
    // already have written it there.
    env_.Set("PATH", "/nonexistent");
    ReadSettingsFile();
    EXPECT_EQ(ToolSettings.AssemblerPath, dir_.File("bin") + "/gpasm") << "written to the file at once";
}

TEST_F(SettingsFileTest, AnIdeOnPathIsLookedForOnceAndStartsAnEmptyToolsMenu)
{
    PutExecutable("mplab_ide");
    // A found IDE fills IdePath and, with no tools configured, becomes the single tool.
    ReadSettingsFile();
    const std::string ide = dir_.File("bin") + "/mplab_ide";
    EXPECT_EQ(ToolSettings.IdePath, ide);
    ASSERT_EQ(ToolSettings.Tools.size(), 1u);
    EXPECT_EQ(ToolSettings.Tools[0].Program, ide);

    // The user removed the tool and cleared the IDE: neither comes back.
    ToolSettings.Tools.clear();
    ToolSettings.IdePath.clear();
    SaveToolSettings();
    ResetSettings();
    // IdePath and the tool list stay empty after this read, so the earlier search on PATH does not
    // run again and refill them.
    ReadSettingsFile();
    EXPECT_TRUE(ToolSettings.IdePath.empty());
    EXPECT_TRUE(ToolSettings.Tools.empty());
}

TEST_F(SettingsFileTest, AnIdeOnPathLeavesConfiguredToolsAlone)
{
    PutExecutable("mplab_ide");
    // A configured tool list is kept as it is, and the IDE found on PATH only sets IdePath.
    WriteIni("[Tools]\nCount=1\nTitel0=Own\nProgram0=/bin/own\n");
    ReadSettingsFile();
    EXPECT_EQ(ToolSettings.IdePath, dir_.File("bin") + "/mplab_ide");
    ASSERT_EQ(ToolSettings.Tools.size(), 1u);
    EXPECT_EQ(ToolSettings.Tools[0].Title, "Own");
}

TEST_F(SettingsFileTest, ConfiguredAssemblerIsKeptOverThePathOne)
{
    PutExecutable("gpasm");
    // The configured path wins even though gpasm is on PATH.
    WriteIni("[Tools]\nAssembler=/opt/mpasm\n");
    ReadSettingsFile();
    EXPECT_EQ(ToolSettings.AssemblerPath, "/opt/mpasm");
}

TEST_F(SettingsFileTest, DamagedFileChangesNothing)
{
    fs::create_directories(IniName()); // a folder cannot be read as the file
    EnvSettings.Font = "Kept";
    // The failed read throws EInfFileError before changing any global, so the font set just above
    // stays.
    EXPECT_THROW(ReadSettingsFile(), EInfFileError);
    EXPECT_EQ(EnvSettings.Font, "Kept");
    // ReadDefaultInt fails the same way instead of returning the fallback 0.
    EXPECT_THROW(ReadDefaultInt("X", 0), EInfFileError);
}

TEST_F(SettingsFileTest, DefaultIntegersGoToTheirOwnSection)
{
    // A missing key gives back the fallback passed in.
    EXPECT_EQ(ReadDefaultInt("FormLeft", 77), 77);
    WriteDefaultInt("FormLeft", -5);
    // The value lands in a [DEFAULT] section with the key in upper case.
    EXPECT_EQ(IniText(), "[DEFAULT]\nFORMLEFT=-5\n");
    // Lookups ignore case, so "formleft" finds FORMLEFT.
    EXPECT_EQ(ReadDefaultInt("formleft", 77), -5);
}

TEST_F(SettingsFileTest, FileLivesInTheConfigurationFolder)
{
    // The file is sought in XDG_CONFIG_HOME, then in HOME/.config, and with neither set in
    // ProgramFolder.
    EXPECT_EQ(GetProgramIniName(), IniName());
    env_.Unset("XDG_CONFIG_HOME");
    EXPECT_EQ(GetProgramIniName(), dir_.File("home") + "/.config/Tovira.ini");
    env_.Unset("HOME");
    ProgramFolder = "/opt/tovira/";
    EXPECT_EQ(GetProgramIniName(), "/opt/tovira/Tovira.ini");
    // Cleared again because ProgramFolder is global and would otherwise carry over into later
    // tests.
    ProgramFolder.clear();
}

} // namespace
