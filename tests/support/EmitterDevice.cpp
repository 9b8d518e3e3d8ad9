/*
 * Swaps the process-wide PIC.DAT path, project device name and optimize flag for a test's choice,
 * and puts the saved values back when the object ends. PlaceVariable marks RAM map bytes as taken
 * and collects their EQU lines. GenerateUntilSettled repeats passes of a body while labels keep
 * moving; each pass is opened by StartEmitterPass and closed by GenCloseAsmFile.
 */
#include "support/EmitterDevice.h"
#include "BuildPaths.h"

#include "codegen/GEN.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "model/Settings.h"

#include <cstdio>

TEmitterDevice::TEmitterDevice(const std::string& deviceName, bool optimize)
    : savedOptimize_(EnvSettings.Optimize), savedPicDat_(PicDatPath), savedDevice_(ProjectSettings.DeviceName)
{
    PicDatPath = std::string(TOVIRA_BINARY_DIR) + "/PIC.DAT";
    ProjectSettings.DeviceName = deviceName;
    LoadProjectDevice();
    // Loaded is true only when LoadProjectDevice left PicDevice under the requested name; any
    // other outcome leaves it false.
    loaded_ = PicDevice.Name == deviceName;
    EnvSettings.Optimize = optimize;
}

TEmitterDevice::~TEmitterDevice()
{
    EnvSettings.Optimize = savedOptimize_;
    PicDatPath = savedPicDat_;
    ProjectSettings.DeviceName = savedDevice_;
}

void TEmitterDevice::PlaceVariable(const std::string& name, uint32_t address, int bytes)
{
    for (int k = 0; k < bytes; ++k) {
        // Example: name "cnt", address 0x20, bytes 2 gives "cnt" at 0x20 and "cnt_1" at 0x21, each
        // as a CRLF-ended EQU line; bytes of 0 or less place nothing.
        const std::string byteName = k == 0 ? name : name + "_" + std::to_string(k);
        RamMap[address + k].Names = byteName;
        RamMap[address + k].Free = 0;
        char line[96];
        std::snprintf(line, sizeof line, "%s\tEQU\t0x%X\r\n", byteName.c_str(), address + k);
        equs_ += line;
    }
}

void StartEmitterPass()
{
    GenOpenAsmFile();
    ProgramCounter = 0;
    CurBank = -1;
    CurPage = -1;
    LabelsMoved = 0;
}

int GenerateUntilSettled(const std::function<void()>& body)
{
    GenClearLabels();
    PassCount = 0;
    do {
        ++PassCount;
        StartEmitterPass();
        body();
        GenCloseAsmFile();
    } while (LabelsMoved && PassCount <= 10);
    return PassCount;
}
