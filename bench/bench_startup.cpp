// Start-up of the program with a project of 10,000 elements, beside a bare Qt
// main window measured in the same run. Each start is a process of its own
// (this program again, in a child role), so both include starting Qt and
// reading PIC.DAT the first time, and end when the window has been painted.

#include "app/mainwindow/Main.h"
#include "BuildPaths.h"
#include "GateChain.h"
#include "model/InfFiles.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/SettingsFile.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path workFolder = fs::temp_directory_path() / "tovira-bench-startup";
const std::string projectPath = (workFolder / "plan10000.pic").string();

// 5,000 gates in a chain through 4,999 corner nodes, on a device whose RAM
// holds all their signals: a plan that does not fit would start with
// thousands of messages instead.
void WriteProject()
{
    ClearProject();
    SetNewProjectDefaults();
    ProjectSettings.DeviceName = "PIC18F4620";
    PicDatPath = TOVIRA_BINARY_DIR "/PIC.DAT";
    BuildGateChain(5000, 500);
    TidyProject();
    fs::create_directories(workFolder / "config");
    WriteProjectFile(projectPath);
    ClearProject();
}

// A settings file that has seen the language dialog already.
void PrepareSettings()
{
    setenv("XDG_CONFIG_HOME", (workFolder / "config").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TInfFile ini;
    ini.IniLoad(GetProgramIniName());
    ini.IniWriteInteger("Umgebung", "Lang", 2);
    ini.IniFlushAndFree();
}

// With the project, or with none: the program's own window is the floor
// that any project's start-up stands on.
int StartTovira(int argc, char** argv, bool withProject)
{
    QApplication application(argc, argv);
    PicDatPath = TOVIRA_BINARY_DIR "/PIC.DAT";
    auto* form = new TMainForm;
    std::vector<std::string> args;
    if (withProject)
        args.push_back(projectPath);
    form->Start(TOVIRA_BINARY_DIR, args);
    QApplication::processEvents();
    std::_Exit(ObjList.size() > 9000 || !withProject ? 0 : 1);
}

int StartBareWindow(int argc, char** argv)
{
    QApplication application(argc, argv);
    auto* window = new QMainWindow;
    window->menuBar()->addMenu("File");
    window->resize(1024, 768);
    window->show();
    QApplication::processEvents();
    std::_Exit(0);
}

// Runs this program in the child role and waits for it.
bool RunChild(const char* role)
{
    char self[] = "/proc/self/exe";
    std::string roleText = role;
    char* argv[] = {self, roleText.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void StartWithTenThousandElements(benchmark::State& state)
{
    for (auto _ : state)
        if (!RunChild("--start-tovira"))
            state.SkipWithError("the program did not start with the project");
}
BENCHMARK(StartWithTenThousandElements)->Unit(benchmark::kMillisecond)->UseRealTime();

void StartWithoutProject(benchmark::State& state)
{
    for (auto _ : state)
        if (!RunChild("--start-tovira-empty"))
            state.SkipWithError("the program did not start");
}
BENCHMARK(StartWithoutProject)->Unit(benchmark::kMillisecond)->UseRealTime();

void StartBareQtMainWindow(benchmark::State& state)
{
    for (auto _ : state)
        if (!RunChild("--bare-window"))
            state.SkipWithError("the bare window did not start");
}
BENCHMARK(StartBareQtMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--start-tovira") == 0)
        return StartTovira(argc, argv, true);
    if (argc == 2 && std::strcmp(argv[1], "--start-tovira-empty") == 0)
        return StartTovira(argc, argv, false);
    if (argc == 2 && std::strcmp(argv[1], "--bare-window") == 0)
        return StartBareWindow(argc, argv);
    WriteProject();
    PrepareSettings();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
