// Element records from any bytes: the current and the older record layouts
// must end in a clean PrjIOError or a loaded plan, never in a crash.
#include "model/ObjList.h"
#include "model/ProjectFile.h"
#include "model/RecordStream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool old : {false, true}) {
        TPrjReader in(std::span<const uint8_t>(data, size));
        in.OldFormat = old;
        try {
            if (old)
                PrjReadObjectsOld(in);
            else
                PrjReadObjects(in);
            PrjReadNodeLinks(in);
        } catch (const PrjIOError&) {
        }
        ObjList.Clear();
    }
    return 0;
}
