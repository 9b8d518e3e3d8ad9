#pragma once
// The two headers of a project file, held in memory as named fields. The
// project file module converts them to and from their fixed byte layouts.

#include <array>
#include <cstdint>
#include <string>

struct TProjectSettings {
    std::string DeviceName = "PIC16F887";
    uint16_t Stamp = 0; // the V4.3 generation keeps the project stamp here
    uint8_t VersionMajor = 1;
    uint8_t VersionMinor = 0;
    uint8_t VersionBuild = 0;
    uint8_t AutoIncrement = 1;
    double Created = 0; // days since 30 December 1899, time as fraction
    double LastChange = 0;
    uint16_t UserRamStart = 0; // RAM range the user excludes from allocation
    uint16_t UserRamEnd = 0;
    uint8_t PortBPullUps = 0;
    uint8_t Watchdog = 0; // the configuration enables the watchdog: loops clear it
    uint8_t OscCalibration = 0;
    uint32_t OscFrequency = 4000000; // Hz
    std::string Password; // plain in memory, XOR FF hex in the file
    std::array<uint16_t, 14> ConfigWords{};
};

struct TProjectInfo {
    uint32_t Stamp = 0;
    uint32_t Reserved = 0;
    uint8_t InternalOsc = 0;
    std::string InternalOscRegister;
    uint32_t InternalOscValue = 0;
    uint32_t InternalOscMask = 0;
    uint32_t InternalOscMultiplier = 0;
    std::array<std::string, 10> CcpPins;
    uint32_t FormatVersion = 0;
    uint8_t VersionAsUserId = 0;
};

// The open project's headers and file; owned by the project file module.
extern TProjectSettings ProjectSettings;
extern TProjectInfo ProjectInfo;
extern std::string ProjectFileName;
