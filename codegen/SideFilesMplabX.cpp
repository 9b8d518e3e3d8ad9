// The MPLAB X side files: Makefile, the nbproject folder with project.xml
// and configurations.xml, and the watch list (.xwatch).

#include "codegen/SideFiles.h"

#include "codegen/SideFilesCommon.h"
#include "model/DFehler.h"
#include "model/ProjectHeaders.h"
#include "model/Settings.h"

#include <filesystem>
#include <iterator>

namespace {

// Project and device names go into element text: a file name may hold "&".
std::string XmlText(const std::string& text)
{
    // Quotes are left as they are: the results here only go between tags, never into an attribute
    // value.
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

const std::string XmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Every target chains pre, impl and post rules; the impl rules come from the included nbproject
// makefiles, which this writer does not create.
const std::vector<std::string> MakefileLines = {"MKDIR=mkdir", "CP=cp", "CCADMIN=CCadmin", "RANLIB=ranlib", "",
    "build: .build-post", ".build-pre:", ".build-post: .build-impl", "", "clean: .clean-post", ".clean-pre:",
    ".clean-post: .clean-impl", "", "clobber: .clobber-post", ".clobber-pre:", ".clobber-post: .clobber-impl", "",
    "all: .all-post", ".all-pre:", ".all-post: .all-impl", "", "help: .help-post", ".help-pre:",
    ".help-post: .help-impl", "", "include nbproject/Makefile-impl.mk", "",
    "include nbproject/Makefile-variables.mk"};

// The creation UUID is fixed, so every project written here carries the same one.
std::vector<std::string> ProjectXmlLines(const std::string& name)
{
    return {XmlDeclaration, "", "<project xmlns=\"http://www.netbeans.org/ns/project/1\">",
        "    <type>com.microchip.mplab.nbide.embedded.makeproject</type>", "", "    <configuration>",
        "        <data xmlns=\"http://www.netbeans.org/ns/make-project/1\">",
        "            <name>" + XmlText(name) + "</name>",
        "            <creation-uuid>dc08474b-4ba3-4ce8-9a7a-b5e1ff594b6f</creation-uuid>",
        "            <make-project-type>0</make-project-type>",
        "            <sourceEncoding>ISO-8859-1</sourceEncoding>", "        </data>", "    </configuration>", "",
        "</project>"};
}

// Lists <name>.asm as the one source file and sets the target device, the MPASM toolchain and
// absolute mode.
std::vector<std::string> ConfigurationsXmlLines(const std::string& name, const std::string& deviceName)
{
    return {XmlDeclaration, "", "<configurationDescriptor version=\"62\">", "",
        "  <logicalFolder name=\"root\" displayName=\"root\" projectFiles=\"true\">",
        "    <logicalFolder name=\"SourceFiles\" displayName=\"Source Files\" projectFiles=\"true\">",
        "      <itemPath>" + XmlText(name) + ".asm</itemPath>", "    </logicalFolder>", "  </logicalFolder>", "",
        "  <projectmakefile>Makefile</projectmakefile>", "", "  <confs>", "    <conf name=\"default\" type=\"2\">",
        "      <toolsSet>", "        <developmentServer>localhost</developmentServer>",
        "        <targetDevice>" + XmlText(deviceName) + "</targetDevice>", "        <platformTool></platformTool>",
        "        <languageToolchain>MPASMWIN</languageToolchain>",
        "        <languageToolchainVersion>5.0</languageToolchainVersion>", "        <platform>3</platform>",
        "      </toolsSet>", "      <mpasmsuite>", "        <property key=\"absolute-mode\" value=\"true\"/>",
        "      </mpasmsuite>", "    </conf>", "", "  </confs>", "", "</configurationDescriptor>"};
}

std::vector<std::string> WatchListLines()
{
    std::vector<std::string> lines = {"MPLAB X Watch List: 111C88EF-7DE7-4f63-96F8-D54C51A6C4DB"};
    // Each watched name goes on its own line, followed by a comma unless its signal is the last
    // entry of SignalList.
    for (auto it = SignalList.begin(); it != SignalList.end(); ++it) {
        if (IsWatchedSignal(*it))
            lines.push_back(it->Name + (std::next(it) != SignalList.end() ? "," : ""));
    }
    return lines;
}

} // namespace

void WriteMplabXProject()
{
    // Both gates are checked before any folder is created.
    if (!SideFilesWanted() || !EnvSettings.UseMplabX)
        return;
    const TSideFileNames names = SideFileNames(ProjectFileName);
    const std::string projectFolder = names.Folder + "nbproject/";
    std::error_code ec;
    // create_directories also makes missing parents and succeeds when the folder already exists;
    // only a real failure sets ec and is reported as message 6.
    std::filesystem::create_directories(projectFolder, ec);
    if (ec) {
        ShowError(6, mkError, projectFolder);
        return;
    }
    // The && chain stops at the first write that fails, which has already been reported; an
    // existing file is kept and counts as written.
    const bool written = WriteNewTextLines(names.Folder + "Makefile", MakefileLines, teUtf8)
        && WriteNewTextLines(projectFolder + "project.xml", ProjectXmlLines(names.Name), teUtf8)
        && WriteNewTextLines(projectFolder + "configurations.xml",
            ConfigurationsXmlLines(names.Name, MplabDeviceName(ProjectSettings.DeviceName)), teUtf8);
    // The watch list is rewritten on every build, but only once all three project files exist.
    if (written)
        WriteTextLines(names.Stem + ".xwatch", WatchListLines(), teUtf8);
}
