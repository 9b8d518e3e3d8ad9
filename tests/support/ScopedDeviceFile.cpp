/*
 * Writes the given text to Device.ini in a fresh temporary folder and points DeviceIniPath at it,
 * restoring the old path on destruction.
 */
#include "support/ScopedDeviceFile.h"

#include "model/Paths.h"

#include <fstream>

// dir_ is declared before saved_ and path_, so the folder exists when path_ is built. The file is
// written before the global points at it.
TScopedDeviceFile::TScopedDeviceFile(const std::string& text) : saved_(DeviceIniPath), path_(dir_.File("Device.ini"))
{
    Write(text);
    DeviceIniPath = path_;
}

TScopedDeviceFile::~TScopedDeviceFile() { DeviceIniPath = saved_; }

void TScopedDeviceFile::Write(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }
