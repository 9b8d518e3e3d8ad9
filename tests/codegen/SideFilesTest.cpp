/*
 * Checks the side files that the clean-up, MPLAB 8 and MPLAB X writers put next to a project,
 * comparing them byte for byte with golden files and with a workspace template patched here. The
 * fixture's members copy the project file name, settings, environment and program folder before
 * SetUp changes them, and TearDown puts them back. Each test calls the writers, then reads what
 * landed in a temporary folder: file contents, the folder listing, or the numbers of the messages
 * the sink recorded. An error's number is read from its heading, and a hint's number from the
 * catalogue text its line ends with.
 */
#include "codegen/SideFiles.h"
#include "BuildPaths.h"

#include "model/DFehler.h"
#include "model/MessageCatalogue.h"
#include "model/Paths.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Settings.h"
#include "model/Utils.h"
#include "support/PicDatFile.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"
#include "support/TestDevices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string GoldenFolder = TOVIRA_SOURCE_DIR "/tests/codegen/golden/";
const std::string TemplatePath = TOVIRA_SOURCE_DIR "/resources/default.mcw";

// Where the workspace carries the device and project names.
constexpr size_t DeviceField = 2116;
// 130 bytes are 65 UTF-16 units, so the field holds at most 64 characters plus the terminator; the
// 80-character case below expects 130 / 2 - 1 = 64.
constexpr size_t DeviceFieldSize = 130;
// 520 bytes hold at most 259 characters plus the terminator.
constexpr size_t ProjectField = 5640;
constexpr size_t ProjectFieldSize = 520;

// The bytes are taken as they are, so CR LF line ends survive the comparison with the golden
// files.
std::string ReadText(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

void WriteText(const std::string& path, const std::string& text)
{
    // Binary mode writes "\r\n" unchanged on every platform.
    std::ofstream(path, std::ios::binary) << text;
}

// The text as UTF-16LE bytes with the two-byte terminator.
std::vector<uint8_t> Wide(const std::u16string& text)
{
    // Each unit is written low byte first; for example u"AB" gives 41 00 42 00 followed by the 00
    // 00 terminator.
    std::vector<uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

// The template with the two names written into their fields.
std::vector<uint8_t> PatchedTemplate(const std::u16string& device, const std::u16string& project)
{
    // Only the name and its terminator are overwritten; the rest of each field keeps the
    // template's bytes. The template must be long enough, because std::copy does not grow the
    // vector.
    std::vector<uint8_t> bytes = ReadWholeFile(TemplatePath);
    const std::vector<uint8_t> d = Wide(device);
    const std::vector<uint8_t> p = Wide(project);
    std::copy(d.begin(), d.end(), bytes.begin() + DeviceField);
    std::copy(p.begin(), p.end(), bytes.begin() + ProjectField);
    return bytes;
}

// An error's number stands in its heading; a hint's line ends with its
// catalogue text (the longest that fits: "not found!" ends "File not found!").
int MessageNumber(const TRecordedMessage& message)
{
    // A heading such as "Fehler 280" yields 280, the text after its last space.
    if (message.Kind == mkError)
        return std::stoi(message.Heading.substr(message.Heading.rfind(' ') + 1));
    int number = 0;
    size_t matched = 0;
    // The longest catalogue text wins, so a hint is not credited to a shorter text that is only
    // its suffix. A line that matches no catalogue text gives 0.
    for (int n : MessageNumbers()) {
        const std::string text = MessageText(n);
        if (!text.empty() && text.size() > matched && message.Text.ends_with(text)) {
            number = n;
            matched = text.size();
        }
    }
    return number;
}

// A project "blink.pic" in a fresh folder on a 16F887 with both IDEs chosen,
// the shipped workspace template, and a signal list of every kind: ports,
// variables of 1 to 4 bytes with their higher bytes, a signal the allocation
// never placed and one at a single-digit address.
class SideFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProjectFileName = Dir.File("blink.pic");
        EnvSettings.UseMplab8 = true;
        EnvSettings.UseMplabX = true;
        // The writers look for default.mcw here, so the shipped template is used.
        ProgramFolder = TOVIRA_SOURCE_DIR "/resources/";
        LoadProjectDevice();
        // The sizes fit the signal list: Counter's 2 bytes give Counter_1, Total's 4 give Total_1
        // to Total_3, and Level's 3 give Level_1 and Level_2. Ghost gets no placement, and Alias
        // at 0x0B has a single-digit address.
        PlaceVariable("Counter", 2, 0x20);
        PlaceVariable("Flags", 1, 0x7A);
        PlaceVariable("Total", 4, 0xA0);
        PlaceVariable("Level", 3, 0x120);
        PlaceVariable("Alias", 1, 0x0B);
        for (const char* name : {"PORTB"})
            SignalList.push_back({.Name = name, .Port = true});
        for (const char* name : {"Counter", "Counter_1", "Flags", "Total", "Total_1", "Total_2", "Total_3", "Level",
                 "Level_1", "Level_2", "Ghost", "Alias"})
            SignalList.push_back({.Name = name});
        SignalList.push_back({.Name = "PORTA", .Port = true});
    }
    void TearDown() override
    {
        ProjectFileName = savedProjectFile_;
        ProjectSettings = savedProjectSettings_;
        EnvSettings = savedEnvironment_;
        ProgramFolder = savedProgramFolder_;
        SignalList.clear();
    }

    // Static because the writers work only on the globals that SetUp filled.
    static void WriteAll()
    {
        WriteCleanUpBat();
        WriteMplabProject();
        WriteMplabXProject();
    }
    std::string Path(const std::string& name) const { return Dir.File(name); }
    // Numbers come in the order the sink recorded them.
    std::vector<int> Messages() const
    {
        std::vector<int> numbers;
        for (const TRecordedMessage& m : Sink.Messages)
            numbers.push_back(MessageNumber(m));
        return numbers;
    }

    TRecordingSink Sink;
    TTempDir Dir;

private:
    // Initialised when the fixture is constructed, so before SetUp changes the globals, which lets
    // TearDown restore them.
    std::string savedProjectFile_ = ProjectFileName;
    TProjectSettings savedProjectSettings_ = ProjectSettings;
    TEnvironmentSettings savedEnvironment_ = EnvSettings;
    std::string savedProgramFolder_ = ProgramFolder;
    TScopedPicDat picDat_{{MidRange16F887()}};
};

// Written file (relative to the project folder) and its golden file.
struct TGolden {
    const char* File;
    const char* Golden;
};

// The nbproject files map to flat golden names. blink.mcw is binary and is compared with
// PatchedTemplate instead.
const TGolden GoldenFiles[] = {
    {"CleanUp.bat", "CleanUp.bat"},
    {"blink.mcp", "blink.mcp"},
    {"blink.wtch", "blink.wtch"},
    {"Makefile", "Makefile"},
    {"nbproject/project.xml", "project.xml"},
    {"nbproject/configurations.xml", "configurations.xml"},
    {"blink.xwatch", "blink.xwatch"},
};

TEST_F(SideFiles, WritesEveryFileByteForByteWithCrLf)
{
    WriteAll();
    for (const TGolden& g : GoldenFiles)
        EXPECT_EQ(ReadText(Path(g.File)), ReadText(GoldenFolder + g.Golden)) << g.File;
    // The workspace is the template with the device name and the project's .mcp name written into
    // their fields.
    EXPECT_EQ(ReadWholeFile(Path("blink.mcw")), PatchedTemplate(u"PIC16F887", u"blink.mcp"));
    EXPECT_TRUE(Sink.Messages.empty());
}

TEST_F(SideFiles, KeepsExistingFilesButRewritesTheWatchFiles)
{
    // Every file gets the same foreign text, so any file that was rewritten shows up as a
    // difference.
    const std::string own = "the user's own\r\n";
    fs::create_directory(Path("nbproject"));
    for (const char* name : {"CleanUp.bat", "blink.mcp", "blink.mcw", "Makefile", "nbproject/project.xml",
             "nbproject/configurations.xml", "blink.wtch", "blink.xwatch"})
        WriteText(Path(name), own);

    WriteAll();

    for (const char* kept : {"CleanUp.bat", "blink.mcp", "blink.mcw", "Makefile", "nbproject/project.xml",
             "nbproject/configurations.xml"})
        EXPECT_EQ(ReadText(Path(kept)), own) << kept;
    EXPECT_EQ(ReadText(Path("blink.wtch")), ReadText(GoldenFolder + "blink.wtch"));
    EXPECT_EQ(ReadText(Path("blink.xwatch")), ReadText(GoldenFolder + "blink.xwatch"));
}

TEST_F(SideFiles, IdeXmlFilesAreWellFormedEvenForNamesWithMarkupCharacters)
{
    // Ampersand and angle brackets must be escaped in the XML, and the UTF-8 "ä" must pass through
    // unchanged.
    ProjectFileName = Path("Pumpe & <Ventil> \xC3\xA4.pic");
    WriteMplabXProject();
    for (const char* file : {"nbproject/project.xml", "nbproject/configurations.xml"}) {
        int exitCode = -1;
        ASSERT_TRUE(RunProgram("xmllint", {"--noout", Path(file)}, true, &exitCode))
            << "xmllint (Debian package libxml2-utils) is needed";
        // With --noout, xmllint exits with 0 only for a well-formed document.
        EXPECT_EQ(exitCode, 0) << file;
    }
    EXPECT_NE(ReadText(Path("nbproject/project.xml")).find("<name>Pumpe &amp; &lt;Ventil&gt; \xC3\xA4</name>"),
        std::string::npos);
}

struct TDeviceNameCase {
    const char* Project;
    const char* Ide; // ASCII
};

class IdeDeviceName : public SideFiles, public ::testing::WithParamInterface<TDeviceNameCase> {};

TEST_P(IdeDeviceName, DropsTheIcdSuffixInWorkspaceAndConfiguration)
{
    // "_ICD" and "-ICD" endings are dropped, but "PIC16ICDX" stays as it is because ICD is not at
    // its end.
    ProjectSettings.DeviceName = GetParam().Project;
    WriteAll();
    const std::string ide = GetParam().Ide;
    // Widening each char to char16_t is correct only because the expected names are ASCII.
    EXPECT_EQ(ReadWholeFile(Path("blink.mcw")), PatchedTemplate(std::u16string(ide.begin(), ide.end()), u"blink.mcp"));
    const std::string target = "<targetDevice>" + ide + "</targetDevice>";
    EXPECT_NE(ReadText(Path("nbproject/configurations.xml")).find(target), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(SideFiles, IdeDeviceName,
    ::testing::Values(TDeviceNameCase{"PIC16F887", "PIC16F887"}, TDeviceNameCase{"PIC16F877A_ICD", "PIC16F877A"},
        TDeviceNameCase{"PIC18F4520-ICD", "PIC18F4520"}, TDeviceNameCase{"PIC16ICDX", "PIC16ICDX"}));

TEST_F(SideFiles, WorkspaceNamesAreCutToTheirFieldsWithoutSplittingACharacter)
{
    // 63 characters and one outside the basic plane: its surrogate pair would
    // take the terminator's place, so it is left out whole.
    ProjectSettings.DeviceName = std::string(63, 'D') + "\xF0\x9F\x98\x80";
    // The UTF-8 "ü" takes two bytes but only one UTF-16 unit in the project field.
    ProjectFileName = Path("Pr\xC3\xBC" "fstand.pic");
    WriteMplabProject();
    EXPECT_EQ(ReadWholeFile(Path("Pr\xC3\xBC" "fstand.mcw")),
        PatchedTemplate(std::u16string(63, u'D'), u"Pr\u00FCfstand.mcp"));

    ProjectSettings.DeviceName = std::string(80, 'E');
    // An existing workspace is kept, as the test above shows, so it must be removed for the second
    // name to be written.
    fs::remove(Path("Pr\xC3\xBC" "fstand.mcw"));
    WriteMplabProject();
    const std::vector<uint8_t> bytes = ReadWholeFile(Path("Pr\xC3\xBC" "fstand.mcw"));
    EXPECT_EQ(bytes, PatchedTemplate(std::u16string(DeviceFieldSize / 2 - 1, u'E'), u"Pr\u00FCfstand.mcp"));
}

struct TSwitchCase {
    const char* Label;
    bool Mplab8;
    bool MplabX;
    bool Aborted;
    bool NoProjectFile;
    std::vector<std::string> Files; // what the folder holds afterwards
};

class SideFileSwitches : public SideFiles, public ::testing::WithParamInterface<TSwitchCase> {};

TEST_P(SideFileSwitches, WriteOnlyWhatTheOptionsAskForAndNothingAfterAnAbort)
{
    const TSwitchCase& c = GetParam();
    EnvSettings.UseMplab8 = c.Mplab8;
    EnvSettings.UseMplabX = c.MplabX;
    BuildAborted = c.Aborted ? 1 : 0;
    // Without a project file, whatever was written would land in the current folder.
    const fs::path cwd = fs::current_path();
    // With the temporary folder as the current folder, anything written to a relative path is
    // caught by the listing below.
    fs::current_path(Dir.Path());
    if (c.NoProjectFile)
        ProjectFileName.clear();
    WriteAll();
    fs::current_path(cwd);
    std::vector<std::string> files;
    // The recursive listing also contains the nbproject folder itself, which is why "nbproject"
    // appears in the expected lists.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Dir.Path()))
        files.push_back(fs::relative(entry.path(), Dir.Path()).string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.Files);
}

INSTANTIATE_TEST_SUITE_P(SideFiles, SideFileSwitches,
    ::testing::Values(TSwitchCase{"Mplab8Only", true, false, false, false,
                          {"CleanUp.bat", "blink.mcp", "blink.mcw", "blink.wtch"}},
        TSwitchCase{"MplabXOnly", false, true, false, false,
            {"CleanUp.bat", "Makefile", "blink.xwatch", "nbproject", "nbproject/configurations.xml",
                "nbproject/project.xml"}},
        TSwitchCase{"NoIde", false, false, false, false, {"CleanUp.bat"}},
        TSwitchCase{"Aborted", true, true, true, false, {}},
        TSwitchCase{"NoProjectFile", true, true, false, true, {}}),
    [](const auto& info) { return info.param.Label; });

TEST_F(SideFiles, MissingOrForeignWorkspaceTemplateIsReportedAndTheRestWritten)
{
    TTempDir program;
    // An empty program folder has no default.mcw: message 85 names the full path, the workspace is
    // skipped, and the watch file is still written.
    ProgramFolder = program.Path().string() + "/";
    WriteMplabProject();
    EXPECT_EQ(Messages(), std::vector<int>{85});
    EXPECT_NE(Sink.Messages[0].Text.find(ProgramFolder + "default.mcw"), std::string::npos);
    EXPECT_FALSE(fs::exists(Path("blink.mcw")));
    EXPECT_TRUE(fs::exists(Path("blink.wtch")));

    // The file ends one byte before the end of the project field, so the template counts as
    // foreign (94). This is a hint, not an error, since ErrorCount stays 0.
    WriteText(program.File("default.mcw"), std::string(ProjectField + ProjectFieldSize - 1, '\0'));
    WriteMplabProject();
    EXPECT_EQ(Messages(), (std::vector<int>{85, 94}));
    EXPECT_FALSE(fs::exists(Path("blink.mcw")));
    EXPECT_EQ(ErrorCount, 0u);
}

TEST_F(SideFiles, FileThatCannotBeWrittenIsAnErrorAndStopsThatWriter)
{
    // A folder with the watch file's name makes writing fail with 235, counted as an error. The
    // workspace that would follow it is then not written.
    fs::create_directory(Path("blink.wtch")); // in the way of the watch file
    WriteMplabProject();
    EXPECT_EQ(Messages(), std::vector<int>{235}) << "a folder stands where the file goes";
    EXPECT_EQ(ErrorCount, 1u);
    EXPECT_FALSE(fs::exists(Path("blink.mcw")));

    // A plain file where the nbproject folder should be gives message 6, and the MPLAB X writer
    // stops before blink.xwatch.
    WriteText(Path("nbproject"), "a file, not a folder");
    WriteMplabXProject();
    EXPECT_EQ(Messages(), (std::vector<int>{235, 6}));
    EXPECT_FALSE(fs::exists(Path("blink.xwatch")));
}

} // namespace
