#pragma once
// Small PIC.DAT files for tests: devices described in memory, written with
// the same record encoders the loader decodes, and made the project's device.

#include "model/PicDatRecord.h"
#include "model/PicDevice.h"
#include "support/TempDir.h"

#include <string>
#include <vector>

struct TTestDevice {
    TPicDevice Device;
    std::vector<TDeviceOption> Options;
    std::vector<TRegisterRecord> Registers;
    std::vector<TRamRangeRecord> Ranges;
};

// The PIC.DAT the build generates from gputils.
std::string GeneratedPicDatPath();

// The bytes of a PIC.DAT holding the devices in order.
std::vector<uint8_t> EncodePicDat(const std::vector<TTestDevice>& devices);

// Writes the devices into a PIC.DAT of its own (or takes an existing file)
// and points PicDatPath and the project's device name at it; restores both,
// the project settings and the empty RAM map at its end.
class TScopedPicDat {
public:
    explicit TScopedPicDat(const std::vector<TTestDevice>& devices);
    TScopedPicDat(const std::string& picDatPath, const std::string& deviceName);
    ~TScopedPicDat();
    TScopedPicDat(const TScopedPicDat&) = delete;
    TScopedPicDat& operator=(const TScopedPicDat&) = delete;

private:
    TTempDir dir_;
    std::string savedPath_;
};
