// Whole project files of every generation from any bytes: each ends in a
// refusal or a loaded plan, and a loaded plan saves into a file that loads
// with the same elements (less the retired ones, which only the oldest
// generation keeps on loading).
#include "model/ObjList.h"
#include "model/ProjectFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

long CurrentElements()
{
    return std::count_if(ObjList.begin(), ObjList.end(), [](const auto& element) {
        return element->Typ != otLegacyObject && element->Typ != otLegacyBlock;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (ReadProjectBytes(std::vector<uint8_t>(data, data + size)) == prLoaded) {
        const long elements = CurrentElements();
        if (ReadProjectBytes(WriteProjectBytes()) != prLoaded || CurrentElements() != elements)
            std::abort();
    }
    ClearProject();
    return 0;
}
