// The MPLAB 8 side files: project (.mcp), watch window (.wtch) and
// workspace (.mcw).

#include "codegen/SideFiles.h"

#include "codegen/SideFilesCommon.h"
#include "model/Cp1252.h"
#include "model/DFehler.h"
#include "model/Paths.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "model/RecordStream.h"
#include "model/Settings.h"

#include <cstdio>
#include <filesystem>

namespace {

std::vector<std::string> ProjectLines(const std::string& name)
{
    return {"[HEADER]", "magic_cookie={66E99B07-E706-4689-9E80-9B2582898A13}", "file_version=1.0",
        "[CAT_FILTERS]", "filter_src=*.asm", "filter_inc=*.h;*.inc", "filter_obj=*.o", "filter_lib=*.lib",
        "filter_lkr=*.lkr", "[FILE_INFO]", "file_000=" + name + ".ASM", "[SUITE_INFO]",
        "suite_guid={6B3DAA78-59C1-46DD-B6AA-DBDAE4E06484}", "suite_state=generate-absolute-code",
        "[TOOL_SETTINGS]", "TS{DD2213A8-6310-47B1-8376-9430CDFC013F}=/c-",
        "TS{BFD27FBA-4A02-4C0E-A5E5-B812F3E7707C}=/o\"$(BINDIR_)$(TARGETBASE).cof\""};
}

// The watch window's type code for the variable's width in bytes.
const char* WatchSizeCode(const std::string& name)
{
    if (IsRegisterName3(name))
        return "4 0 0 0 1 ";
    if (IsRegisterName2(name))
        return "3 0 0 0 1 ";
    if (IsRegisterName1(name))
        return "2 0 0 0 1 ";
    return "1 0 0 0 1 ";
}

std::vector<std::string> WatchLines(const std::string& name)
{
    std::vector<std::string> lines = {"ZZ73104ZZZ", name};
    for (const TSignalRec& signal : SignalList) {
        int address = 0;
        int bankMask = 0;
        // A signal the allocation could not place has no address to watch.
        if (!IsWatchedSignal(signal) || !FindRegister(signal.Name, address, bankMask))
            continue;
        char hex[16];
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(address));
        lines.push_back(hex + std::string(" c") + '\0' + "3 " + WatchSizeCode(signal.Name) + signal.Name + " ");
    }
    return lines;
}

// The workspace template keeps the two names MPLAB shows in zero-filled
// UTF-16LE fields; capacities in bytes, terminator included.
struct TWorkspaceField {
    size_t Offset;
    size_t Capacity;
};
constexpr TWorkspaceField WorkspaceDevice{2116, 130};
constexpr TWorkspaceField WorkspaceProject{5640, 520};

// The text, cut to fit, then a zero terminator.
void PutWideText(std::vector<uint8_t>& bytes, TWorkspaceField field, const std::string& text)
{
    std::u16string units = Utf8ToUtf16(text);
    const size_t room = field.Capacity / 2 - 1;
    if (units.size() > room) {
        units.resize(room);
        if (units.back() >= 0xD800 && units.back() < 0xDC00) // no half of a surrogate pair
            units.pop_back();
    }
    uint8_t* p = bytes.data() + field.Offset;
    for (char16_t unit : units) {
        *p++ = static_cast<uint8_t>(unit & 0xFF);
        *p++ = static_cast<uint8_t>(unit >> 8);
    }
    *p++ = 0;
    *p = 0;
}

void WriteWorkspace(const std::string& path, const std::string& deviceName, const std::string& projectName)
{
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        return;
    const std::string templatePath = ProgramFolder + "default.mcw";
    std::vector<uint8_t> bytes;
    try {
        bytes = ReadWholeFile(templatePath);
    } catch (const PrjIOError&) {
        ShowError(85, mkHint, templatePath + "\" !");
        return;
    }
    // A template without room for the fields is not one this program made.
    if (bytes.size() < WorkspaceProject.Offset + WorkspaceProject.Capacity) {
        ShowError(94, mkHint, templatePath + "\" !");
        return;
    }
    PutWideText(bytes, WorkspaceDevice, deviceName);
    PutWideText(bytes, WorkspaceProject, projectName);
    WriteSideFile(path, bytes);
}

} // namespace

void WriteMplabProject()
{
    if (!SideFilesWanted() || !EnvSettings.UseMplab8)
        return;
    const TSideFileNames names = SideFileNames(ProjectFileName);
    if (!WriteNewTextLines(names.Stem + ".mcp", ProjectLines(names.Name), teCp1252))
        return;
    if (!WriteTextLines(names.Stem + ".wtch", WatchLines(names.Name), teCp1252))
        return;
    WriteWorkspace(names.Stem + ".mcw", MplabDeviceName(ProjectSettings.DeviceName), names.Name + ".mcp");
}
