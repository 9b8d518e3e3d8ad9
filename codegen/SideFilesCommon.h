#pragma once
// What the side-file writers share: the names taken from the project file,
// the device name the IDEs know, the signals that are watched and the
// writing of CR LF text files.

#include "model/RamAlloc.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct TSideFileNames {
    std::string Folder; // the project file's folder with its trailing "/"; empty for the current one
    std::string Stem;   // folder + file name without extension
    std::string Name;   // file name without folder and extension
};

TSideFileNames SideFileNames(const std::string& projectFileName);

// Whether the writers may run: a project file is open and the build goes on.
bool SideFilesWanted();

// The device name without the "ICD" variant's four-character suffix.
std::string MplabDeviceName(const std::string& deviceName);

// Ports and the higher bytes (name_1, name_2, name_3) of multi-byte
// variables are not watched: the IDE shows a variable whole.
bool IsWatchedSignal(const TSignalRec& signal);

// MPLAB 8 reads its files in the Windows code page; MPLAB X in UTF-8.
enum TTextEncoding { teCp1252, teUtf8 };

// Replaces the file with the bytes. False after reporting message 5.
bool WriteSideFile(const std::string& path, std::span<const uint8_t> bytes);
// Writes the lines, each ended by CR LF. False after reporting message 5.
bool WriteTextLines(const std::string& path, const std::vector<std::string>& lines, TTextEncoding encoding);
// The same, but leaves an existing file alone (true).
bool WriteNewTextLines(const std::string& path, const std::vector<std::string>& lines, TTextEncoding encoding);
