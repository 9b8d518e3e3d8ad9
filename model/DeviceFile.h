#pragma once
// The I2C/SPI device file: for each bus kind a numbered list of devices, and
// per device a section with its control code ("CC"), a comment ("COMMENT")
// and named functions, each function a list of bus commands joined by ",".
// The data blocks read it at every layout and build, so every write reaches
// the file at once.

#include "model/DeviceConfig.h"
#include "model/InfFiles.h"

#include <string>
#include <string_view>
#include <vector>

constexpr size_t DeviceNameLimit = 32;
constexpr size_t FunctionNameLimit = 32;
constexpr size_t ControlCodeLimit = 4;
constexpr size_t DeviceCommentLimit = 254;
// A device list that claims more entries than this is damaged.
constexpr int DeviceListLimit = 1000;

constexpr int BadDeviceNameMessage = 290;     // reserved key, "]" or "=" in a name
constexpr int DamagedDeviceFileMessage = 291; // unreadable file or device count

// "_I2C" / "_SPI" (TBusKind).
std::string DeviceSuffix(int kind);
// "I2CDevices" / "SPIDevices".
std::string DeviceListSection(int kind);

// A function name the device section can hold as a key: not empty, not one of
// the section's own keys "CC" and "COMMENT" (in any letter case), and without
// "]" or "=", which would end the key or the section name when read back.
bool IsStorableFunctionName(std::string_view name);
// A device name that can stand in a section name: not empty, no "]" or "=".
bool IsStorableDeviceName(std::string_view name);

// The stored command list as editor lines: "," ends a line except inside a
// parenthesised group; empty lines are dropped, the text after the last ","
// is always the last line.
std::vector<std::string> SplitCommands(std::string_view stored);
// The editor lines as stored: non-empty lines joined by ",", the first line
// never preceded by one.
std::string JoinCommands(const std::vector<std::string>& lines);

class TDeviceFile {
public:
    // Reads the file; a missing file reads as empty. False, with the damaged
    // file message, when it exists but cannot be read: nothing is then
    // read from it nor written to it.
    bool Open(const std::string& path);
    const std::string& Path() const { return path_; }

    std::string Read(std::string_view section, std::string_view key);
    int ReadInteger(std::string_view section, std::string_view key, int def);
    void Write(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void DeleteKey(std::string_view section, std::string_view key);
    void EraseSection(std::string_view section);

    // The devices of the kind's list, without their suffix, in list order:
    // entries 0 .. Count - 1 that end in the suffix. A count that is no
    // number or lies outside 0..DeviceListLimit gives the damaged file
    // message and no devices at all.
    std::vector<std::string> Devices(int kind);
    // The function names of a device section (all keys but "CC" and "COMMENT").
    std::vector<std::string> Functions(const std::string& device, int kind);
    // Rewrites the kind's list: "Device<n>" := name + suffix from 0, then "Count".
    void WriteDevices(int kind, const std::vector<std::string>& names);

private:
    // Puts the change into the file and reads it back.
    void Commit();

    TInfFile ini_;
    std::string path_;
    bool readable_ = false;
};

// What a data block takes from the device file DeviceIniPath for one function.
struct TDeviceFunction {
    std::string Script;      // upper-cased; empty when missing
    std::string ControlCode; // "CC" of the device section
    bool DeviceFound = false;   // the file holds the device's section
    bool FunctionFound = false; // and the function in it
};
TDeviceFunction ReadDeviceFunction(const std::string& device, int kind, const std::string& function);
// The kind's device names of DeviceIniPath, as TDeviceFile::Devices.
std::vector<std::string> ReadDeviceNames(int kind);

// The device file a first start writes, with devices to pick at once.
extern const char* const StarterDeviceFile;
// Writes the starter device file at path when there is none; result: the
// file exists afterwards.
bool EnsureDeviceFile(const std::string& path);
