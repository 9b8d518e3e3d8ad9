// One PIC.DAT device entry from hostile bytes: it loads or is refused with
// PrjIOError, and the RAM map stays usable either way.

#include <cstddef>
#include <cstdint>
#include <span>

#include "model/PicDevice.h"
#include "model/RecordStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TPrjReader reader(std::span<const uint8_t>(data, size));
    try {
        ReadDeviceEntry(reader);
    } catch (const PrjIOError&) {
    }
    int address = 0, bank = 0;
    FindRegister("STATUS", address, bank);
    std::vector<std::string> names;
    FillRegisterList(names);
    return 0;
}
