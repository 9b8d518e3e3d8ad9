#pragma once
// Byte layouts of the PIC.DAT records (documented in model/PicDevice.h). The
// loader decodes and the build-time generator encodes through the same
// field tables, so the two cannot disagree about an offset.

#include <cstdint>
#include <string>
#include <vector>

#include "model/PicDevice.h"

struct TRegisterRecord {
    std::string Address; // decimal
    std::string Names;   // ";"-separated aliases of the address
    uint32_t BankMask = 0;
};

struct TRamRangeRecord {
    std::string First; // decimal
    std::string Last;
    uint32_t BankMask = 0;
};

// The device name at the start of a device record (its first
// DeviceNameFieldSize bytes are enough).
constexpr size_t DeviceNameFieldSize = 21;
std::string DecodeDeviceName(const uint8_t* p);
// Each Decode reads exactly one record of its size from p.
TPicDevice DecodeDeviceRecord(const uint8_t* p);
TDeviceOption DecodeDeviceOption(const uint8_t* p);
TRegisterRecord DecodeRegisterRecord(const uint8_t* p);
TRamRangeRecord DecodeRamRangeRecord(const uint8_t* p);

std::vector<uint8_t> EncodeDeviceRecord(const TPicDevice& device);
std::vector<uint8_t> EncodeDeviceOption(const TDeviceOption& option);
std::vector<uint8_t> EncodeRegisterRecord(const TRegisterRecord& reg);
std::vector<uint8_t> EncodeRamRangeRecord(const TRamRangeRecord& range);
