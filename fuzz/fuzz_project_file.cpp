// Whole project files of every generation from any bytes.
#include "model/ObjList.h"
#include "model/ProjectFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadProjectBytes(std::vector<uint8_t>(data, data + size));
    ClearProject();
    return 0;
}
