// Every target starts as the program does: with the build's PIC.DAT and the
// project's device loaded, so the readers meet the device data the user has.
// libFuzzer calls this once before the first input; the replay driver too.
#include "model/PicDevice.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PicDatPath = TOVIRA_FUZZ_PIC_DAT;
    LoadProjectDevice();
    if (PicDevice.Name.empty()) {
        std::fprintf(stderr, "no device loaded from %s\n", PicDatPath.c_str());
        std::abort();
    }
    return 0;
}
