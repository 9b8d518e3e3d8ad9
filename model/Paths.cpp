/*
 * Holds the program, temporary and device file paths, and points the default folders of
 * EnvSettings at one user folder below the personal folder.
 */
#include "model/Paths.h"

#include "model/Platform.h"
#include "model/Settings.h"

std::string ProgramFolder;
std::string TempFolder;
std::string DeviceIniPath;

std::string DefaultUserFolder() { return GetPersonalFolder() + "Tovira/"; }

void SetupFolders(const std::string& programFolder)
{
    // The trailing delimiter lets file names be joined directly onto the folder.
    ProgramFolder = IncludeTrailingPathDelimiter(programFolder);
    TempFolder = GetTempFolder();
    const std::string userFolder = DefaultUserFolder();
    EnvSettings.BasePath = userFolder;
    EnvSettings.MacPath = userFolder;
    EnvSettings.ExtObjPath = userFolder;
    DeviceIniPath = userFolder + "Device.ini";
    EnvSettings.DeviceFile = DeviceIniPath;
}
