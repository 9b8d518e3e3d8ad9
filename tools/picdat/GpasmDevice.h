#pragma once
// What "gpasm -s -p <device>" says about a device.

#include <cstdint>
#include <string>
#include <vector>

struct TGpasmOption {
    std::string Name;
    uint32_t Value = 0;
    bool IsDefault = false;
};

struct TGpasmDirective {
    std::string Name;
    std::vector<TGpasmOption> Options;
};

struct TGpasmConfigWord {
    uint32_t Address = 0;
    uint32_t Mask = 0;
    uint32_t Default = 0;
    std::vector<TGpasmDirective> Directives;
};

struct TGpasmDevice {
    std::string Name; // "p16f887"
    std::string Class; // PIC12, PIC12E, PIC14, PIC14E, PIC16E
    uint32_t BankSize = 0;
    uint32_t BankCount = 1;
    bool HasCommonRam = false;
    uint32_t CommonFirst = 0, CommonLast = 0;
    uint32_t MaxRam = 0;
    uint32_t AccessSplit = 0;
    uint32_t PageSize = 0;
    uint32_t PageCount = 1;
    uint32_t ProgramSize = 0;
    bool HasIdLocs = false;
    uint32_t ConfigFirst = 0, ConfigLast = 0;
    std::vector<TGpasmConfigWord> ConfigWords;
    bool HasEeprom = false;
    uint32_t EepromFirst = 0, EepromLast = 0;
    std::string HeaderFile;
    std::string LinkerScript;
};

// Parses the output of one "gpasm -s" run; false when it names no device.
bool ParseGpasmDevice(const std::string& text, TGpasmDevice& device);
