// One PIC.DAT device entry from hostile bytes: it loads or is refused with
// PrjIOError, and the RAM map stays usable either way, also for the RAM
// allocation of a small plan.

#include <cstddef>
#include <cstdint>
#include <span>

#include "blocks/logic/OGatter.h"
#include "model/DFehler.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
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

    auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 0, 0));
    gate->Inputs[0]->Name = "COUNT.0";
    gate->Output->Name = "RESULT";
    AllocateRam();
    LargestFreeRamBlock();
    ObjList.Clear();
    ErrorCount = 0;
    BuildAborted = 0;
    return 0;
}
