// Saving and loading a project of 10,000 gates with their wiring.

#include "blocks/logic/OGatter.h"
#include "BuildPaths.h"
#include "blocks/logic/OKnoten.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

const std::string projectPath = (std::filesystem::temp_directory_path() / "tovira-bench-10000.pic").string();

// Gates in a chain: each output runs through a corner node into the next gate.
void BuildPlan()
{
    ClearProject();
    SetNewProjectDefaults();
    PicDatPath = TOVIRA_BINARY_DIR "/PIC.DAT";
    TOGatter* previous = nullptr;
    for (int i = 0; i < 10000; ++i) {
        CurrentPage = i / 500;
        const int x = 100 + 100 * (i % 30), y = 100 + 60 * ((i / 30) % 60);
        auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, x, y));
        if (previous) {
            auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, x - 20, y + 10));
            NodeConnect(node, previous->Output);
            NodeConnect(node, gate->Inputs[0]);
        }
        previous = gate;
    }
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
        ClearProject();
        if (ReadProjectFile(projectPath) != prLoaded)
            state.SkipWithError("load failed");
    }
    state.counters["elements"] = static_cast<double>(ObjList.size());
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

} // namespace
