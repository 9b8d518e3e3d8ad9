// Element records from any bytes: the current and the older record layouts
// must end in a clean PrjIOError or a loaded plan, never in a crash. A
// loaded plan writes records that read back; the first save may cut names
// and order link slots, from then on every save writes the same bytes, so
// no element drops or changes a field between saving and loading.
#include "model/ObjList.h"
#include "model/ProjectFile.h"
#include "model/RecordStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

std::vector<uint8_t> ListBytes()
{
    TPrjWriter out;
    PrjWriteObjects(out);
    PrjWriteNodeLinks(out);
    return out.Bytes();
}

void CheckSavesToAFixedPoint()
{
    std::vector<uint8_t> saved = ListBytes();
    for (int round = 0; round < 2; ++round) {
        ObjList.Clear();
        TPrjReader in(saved);
        try {
            if (!PrjReadObjects(in))
                std::abort();
            PrjReadNodeLinks(in);
        } catch (const PrjIOError&) {
            std::abort();
        }
        std::vector<uint8_t> bytes = ListBytes();
        if (round == 1 && bytes != saved)
            std::abort();
        saved = std::move(bytes);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool old : {false, true}) {
        TPrjReader in(std::span<const uint8_t>(data, size));
        in.OldFormat = old;
        bool loaded = false;
        try {
            loaded = old ? PrjReadObjectsOld(in) : PrjReadObjects(in);
            PrjReadNodeLinks(in);
        } catch (const PrjIOError&) {
            loaded = false;
        }
        if (loaded)
            CheckSavesToAFixedPoint();
        ObjList.Clear();
    }
    return 0;
}
