#pragma once
// Points DeviceIniPath at a device file in a fresh temporary folder for as
// long as it lives, and back to where it pointed before.

#include "support/TempDir.h"

#include <string>

class TScopedDeviceFile {
public:
    explicit TScopedDeviceFile(const std::string& text);
    ~TScopedDeviceFile();
    TScopedDeviceFile(const TScopedDeviceFile&) = delete;
    TScopedDeviceFile& operator=(const TScopedDeviceFile&) = delete;

    // Replaces the file's text.
    void Write(const std::string& text) const;
    const std::string& Path() const { return path_; }
    // Another file in the same folder.
    std::string File(const std::string& name) const { return dir_.File(name); }

private:
    TTempDir dir_;
    std::string saved_;
    std::string path_;
};
