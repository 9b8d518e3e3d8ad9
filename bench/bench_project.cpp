// Saving and loading a project of 10,000 gates with their wiring.

#include "BuildPaths.h"
#include "GateChain.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// The one file that both the save and the load benchmarks use, in the system temp folder.
const std::string projectPath = (std::filesystem::temp_directory_path() / "tovira-bench-10000.pic").string();

void BuildPlan()
{
    ClearProject();
    SetNewProjectDefaults();
    PicDatPath = TOVIRA_BINARY_DIR "/PIC.DAT";
    // 10,000 gates at 500 to a page fill 20 pages, with no timers.
    BuildGateChain(10000, 500);
    RenumberCounter = 1;
    RenumberAll(RenumberCounter);
}

void BM_SaveProject(benchmark::State& state)
{
    BuildPlan();
    for (auto _ : state)
        WriteProjectFile(projectPath);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(projectPath));
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

void BM_LoadProject(benchmark::State& state)
{
    BuildPlan();
    WriteProjectFile(projectPath);
    for (auto _ : state) {
        // Clearing the project first means every load starts from an empty project.
        ClearProject();
        if (ReadProjectFile(projectPath) != prLoaded)
            state.SkipWithError("load failed");
    }
    // This is the element count after the last load, for comparison with the saved plan.
    state.counters["elements"] = static_cast<double>(ObjList.size());
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

} // namespace
