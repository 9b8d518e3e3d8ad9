// Any bytes as the I2C/SPI device file: reading the device lists, the
// functions and their scripts never crashes nor runs away, command lists
// survive a join and split, and a data block laid out from the file shows
// only pins it has.
#include "FuzzCheck.h"
#include "ScratchFile.h"
#include "blocks/periph/BusCode.h"
#include "blocks/periph/BusScript.h"
#include "blocks/periph/OIIData.h"
#include "model/DeviceFile.h"
#include "model/ObjList.h"
#include "model/Paths.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const std::string& ScratchFile()
{
    static const TScratchFile file("tovira-fuzz-device");
    return file.Name();
}

void CheckScript(const std::string& script)
{
    TScriptTokens tokens(script);
    size_t count = 0;
    for (std::string word = tokens.Next(); word != "END"; word = tokens.Next()) {
        Check(++count <= script.size()); // every token takes at least one character
        const int index = PinWordIndex(word, "DOUT");
        Check(index >= -1 && index <= BusPinCount);
    }
    const std::vector<std::string> lines = SplitCommands(script);
    Check(SplitCommands(JoinCommands(lines)) == lines);
}

void CheckLayout(const std::string& device, const std::string& function)
{
    CreateObjectByType(otIIBase, 0, 0)->Name = "IB";
    auto* block = static_cast<TOIIData*>(CreateObjectByType(otIIData, 200, 0));
    block->Interface = "IB";
    block->Device = device;
    block->Function = function;
    block->Layout();
    Check(block->Height >= 110 && block->Height <= 105 + 20 * (BusPinCount + 1) + 5);
    ObjList.Clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = ScratchFile();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    DeviceIniPath = path;

    TDeviceFile file;
    if (!file.Open(path))
        return 0;
    for (int kind : {bkI2C, bkSPI}) {
        const std::vector<std::string> devices = file.Devices(kind);
        Check(devices.size() <= static_cast<size_t>(DeviceListLimit));
        for (size_t d = 0; d < devices.size() && d < 4; ++d)
            for (const std::string& function : file.Functions(devices[d], kind)) {
                const TDeviceFunction read = ReadDeviceFunction(devices[d], kind, function);
                CheckScript(read.Script);
                if (kind == bkI2C)
                    CheckLayout(devices[d], function);
            }
    }
    return 0;
}
