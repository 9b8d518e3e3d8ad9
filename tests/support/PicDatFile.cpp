/*
 * Builds a PIC.DAT image in memory from test device descriptions and installs it as the
 * process-wide device file for the lifetime of a scope. EncodePicDat writes a version word and a
 * device count. For each device it then writes the device record, followed by its options,
 * registers and RAM ranges as three counted lists. TScopedPicDat points PicDatPath at a file and
 * resets the project globals, so the next load reads that file. Its destructor restores the saved
 * path and clears the device, the options and the RAM map.
 */
#include "support/PicDatFile.h"
#include "BuildPaths.h"

#include "model/ProjectHeaders.h"

#include <fstream>

namespace {

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// Writes the low 16 bits, low byte first; e.g. 300 (0x12C) gives 0x2C then 0x01.
void AppendWord(std::vector<uint8_t>& out, size_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Each list starts with its record count, followed by the encoded records back to back.
template <class Record, class EncodeFn>
void AppendRecords(std::vector<uint8_t>& out, const std::vector<Record>& records, EncodeFn encode)
{
    AppendWord(out, records.size());
    for (const Record& record : records)
        Append(out, encode(record));
}

} // namespace

std::string GeneratedPicDatPath() { return std::string(TOVIRA_BINARY_DIR) + "/PIC.DAT"; }

std::vector<uint8_t> EncodePicDat(const std::vector<TTestDevice>& devices)
{
    std::vector<uint8_t> out;
    AppendWord(out, PicDatVersion);
    AppendWord(out, devices.size());
    for (const TTestDevice& d : devices) {
        Append(out, EncodeDeviceRecord(d.Device));
        AppendRecords(out, d.Options, EncodeDeviceOption);
        AppendRecords(out, d.Registers, EncodeRegisterRecord);
        AppendRecords(out, d.Ranges, EncodeRamRangeRecord);
    }
    return out;
}

TScopedPicDat::TScopedPicDat(const std::vector<TTestDevice>& devices)
    : savedPath_(PicDatPath)
{
    const std::vector<uint8_t> bytes = EncodePicDat(devices);
    PicDatPath = dir_.File("PIC.DAT");
    std::ofstream(PicDatPath, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
        static_cast<std::streamsize>(bytes.size()));
    // Settings and info start empty, so only the device name set below carries into the next load;
    // with no devices the name stays empty.
    ProjectSettings = TProjectSettings{};
    ProjectInfo = TProjectInfo{};
    if (!devices.empty())
        ProjectSettings.DeviceName = devices.front().Device.Name;
}

// Writes no file: dir_ stays empty and the given path is used as it is.
TScopedPicDat::TScopedPicDat(const std::string& picDatPath, const std::string& deviceName)
    : savedPath_(PicDatPath)
{
    PicDatPath = picDatPath;
    ProjectSettings = TProjectSettings{};
    ProjectInfo = TProjectInfo{};
    ProjectSettings.DeviceName = deviceName;
}

TScopedPicDat::~TScopedPicDat()
{
    PicDatPath = savedPath_;
    ProjectSettings = TProjectSettings{};
    ProjectInfo = TProjectInfo{};
    PicDevice = TPicDevice{};
    FreeDeviceOptions();
    RamMap.fill(TRamMapEntry{});
}
