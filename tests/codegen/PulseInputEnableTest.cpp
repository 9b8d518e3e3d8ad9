// The per-pin interrupt-on-change enables of the pulse inputs: without them
// devices such as the 16F887 never raise the port-change flag.

#include "codegen/GEN.h"
#include "codegen/SysRoutines.h"
#include "model/Requirements.h"
#include "support/EmitterDevice.h"

#include <gtest/gtest.h>

#include <string>

TEST(PulseInputEnables, SetTheUsedPinsInTheDevicesEnableRegisters)
{
    struct Row {
        const char* device;
        std::string want; // the enable lines, in order
    } rows[] = {
        {"PIC16F887", "BSF IOCB,4|BSF IOCB,7|"},
        {"PIC16F1827", "BSF IOCBP,4|BSF IOCBP,7|BSF IOCBN,4|BSF IOCBN,7|"},
        {"PIC12F675", "BSF IOCB,0|BSF IOCB,3|"}, // GPIO: the header also names it IOCB
        {"PIC18F4520", ""}, // RB4..RB7 always raise RBIF
    };
    for (const Row& row : rows) {
        TEmitterDevice device(row.device, true);
        ASSERT_TRUE(device.Loaded()) << row.device;
        ClearRequirements();
        PulseInputUsed[0] = true;
        PulseInputUsed[3] = true;
        StartEmitterPass();
        WritePulseInputChangeEnables();
        std::string lines;
        size_t start = 0;
        while (start < AsmFile.size()) {
            const size_t end = AsmFile.find("\r\n", start);
            std::string line = AsmFile.substr(start, end - start);
            start = end == std::string::npos ? AsmFile.size() : end + 2;
            if (const size_t cut = line.find(';'); cut != std::string::npos)
                line.erase(cut);
            while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
                line.pop_back();
            line.erase(0, line.find_first_not_of(" \t"));
            if (line.starts_with("BSF I"))
                lines += line + "|";
        }
        EXPECT_EQ(lines, row.want) << row.device;
    }
    ClearRequirements();
}
