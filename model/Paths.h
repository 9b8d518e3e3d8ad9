#pragma once
// The folders and files the program works with, set once at start-up.

#include <string>

// The folder of the program file, with a trailing "/".
extern std::string ProgramFolder;
// The folder for scratch files (undo snapshots, clipboard), with a trailing "/".
extern std::string TempFolder;
// The I2C/SPI device definition file.
extern std::string DeviceIniPath;

// The user's own folder below the documents folder: projects, macros, Device.ini.
std::string DefaultUserFolder();

// Sets the program folder (given by the caller, usually the executable's
// folder), the temporary folder, DeviceIniPath and the default project, macro
// and external-object folders of EnvSettings. PicDatPath (PicDevice.h) finds
// the device database by itself.
void SetupFolders(const std::string& programFolder);
