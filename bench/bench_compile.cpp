// Compiling a plan of 1,000 gates on 20 pages, side by side with gpasm
// assembling the source that the compile wrote.

#include "blocks/logic/OGatter.h"
#include "BuildPaths.h"
#include "codegen/CompileDriver.h"
#include "codegen/GEN.h"
#include "model/DeviceConfig.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The folder the compile writes gates.asm into, under the system temp folder; BuildThousandGates
// creates it and gpasm later runs there.
const std::filesystem::path workFolder = std::filesystem::temp_directory_path() / "tovira-bench-compile";

void BuildThousandGates()
{
    ClearProject();
    SetNewProjectDefaults();
    // PIC.DAT from the build tree is set before LoadProjectDevice loads the device, and the config
    // words take its defaults after that.
    PicDatPath = TOVIRA_BINARY_DIR "/PIC.DAT";
    ProjectSettings.DeviceName = "PIC18F4520";
    LoadProjectDevice();
    SetDefaultConfigWords();
    static const char* const ports[] = {"RB", "RC", "RD"};
    for (int i = 0; i < 1000; ++i) {
        CurrentPage = i % 20;
        // Consecutive gates go to pages 0 to 19 in turn, 40 to a row and 80 units apart. For
        // example, i = 45 lands on page 5 at x = 500, y = 60.
        auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 100 + 80 * (i % 40), 60 * (i / 40)));
        gate->Function = static_cast<uint8_t>(i % 3);
        gate->Layout();
        // Inputs take bits of RB, RC and RD, and outputs take RA.0 to RA.5. For i = 4 the names
        // are RC.4, RD.7 and RA.4.
        gate->Inputs[0]->SetSignalName(std::string(ports[i % 3]) + "." + std::to_string(i % 8));
        gate->Inputs[1]->SetSignalName(std::string(ports[(i + 1) % 3]) + "." + std::to_string((i + 3) % 8));
        gate->Output->SetSignalName("RA." + std::to_string(i % 6));
    }
    // Numbering starts again from 1, so each build names its elements alike.
    RenumberCounter = 1;
    RenumberAll(RenumberCounter);
    std::filesystem::create_directories(workFolder);
    AsmFileName = (workFolder / "gates.asm").string();
}

void BM_CompileThousandGates(benchmark::State& state)
{
    BuildThousandGates();
    // The count is taken before the loop, so the counter shows only the PIC.DAT reads made by the
    // timed compiles.
    const uint64_t reads = PicDatFileReads();
    for (auto _ : state)
        CreateSource();
    state.counters["PIC.DAT reads"] = static_cast<double>(PicDatFileReads() - reads);
    state.counters["passes"] = PassCount;
    state.counters["words"] = ProgramCounter / 2;
}
BENCHMARK(BM_CompileThousandGates)->Unit(benchmark::kMillisecond);

void BM_GpasmOnTheSameSource(benchmark::State& state)
{
    BuildThousandGates();
    CreateSource();
    // A nonzero exit from gpasm marks the run as failed. Real time is used because the assembling
    // happens in a child process.
    const std::string command = "cd '" + workFolder.string() + "' && gpasm -k -i -w 1 gates.asm > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("gpasm failed");
}
BENCHMARK(BM_GpasmOnTheSameSource)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
