/*
 * Helpers the side-file writers share: names split from the project path, the gate on build state,
 * trimming of the device name, the filter for watched signals, and CR LF text writing. Text goes
 * out through WriteSideFile, which turns a failed atomic write into a reported error and a false
 * result.
 */
#include "codegen/SideFilesCommon.h"

#include "model/Cp1252.h"
#include "model/DFehler.h"
#include "model/FileErrors.h"
#include "model/ProjectHeaders.h"
#include "model/RecordStream.h"
#include "model/Utils.h"

#include <filesystem>

TSideFileNames SideFileNames(const std::string& projectFileName)
{
    TSideFileNames names;
    // Only '/' counts as a separator: "dir/proj.prj" gives Folder "dir/", and a path without one
    // gives an empty Folder.
    const size_t slash = projectFileName.rfind('/');
    names.Folder = slash == std::string::npos ? std::string() : projectFileName.substr(0, slash + 1);
    names.Stem = ExtractFileNameNoExt(projectFileName);
    // Name cuts Folder's length off Stem, so it relies on Stem starting with the folder.
    names.Name = names.Stem.substr(names.Folder.size());
    return names;
}

bool SideFilesWanted()
{
    // Without a project file there is no folder to write into: the files
    // would land in whatever the current directory happens to be.
    return BuildAborted == 0 && !ProjectFileName.empty();
}

std::string MplabDeviceName(const std::string& deviceName)
{
    // The four characters cut include the one before "ICD": "16F877-ICD" gives "16F877".
    if (deviceName.size() >= 4 && deviceName.ends_with("ICD"))
        return deviceName.substr(0, deviceName.size() - 4);
    return deviceName;
}

bool IsWatchedSignal(const TSignalRec& signal)
{
    return !signal.Port && !signal.Name.ends_with("_1") && !signal.Name.ends_with("_2")
        && !signal.Name.ends_with("_3");
}

bool WriteSideFile(const std::string& path, std::span<const uint8_t> bytes)
{
    try {
        WriteFileAtomic(path, bytes);
    } catch (const PrjIOError& error) {
        ShowError(SaveFailureMessage(error.ErrorNumber()), mkError, path);
        return false;
    }
    return true;
}

bool WriteTextLines(const std::string& path, const std::vector<std::string>& lines, TTextEncoding encoding)
{
    std::string text;
    for (const std::string& line : lines)
        text += (encoding == teCp1252 ? Utf8ToCp1252(line) : line) + "\r\n";
    return WriteSideFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool WriteNewTextLines(const std::string& path, const std::vector<std::string>& lines, TTextEncoding encoding)
{
    std::error_code ec;
    // An error from exists counts as absent, so the write is tried and its own failure is
    // reported.
    if (std::filesystem::exists(path, ec))
        return true;
    return WriteTextLines(path, lines, encoding);
}
