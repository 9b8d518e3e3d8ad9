#pragma once
// What start-up and shut-down read and write besides the windows themselves:
// the program's settings and command line, the main window's keys of section
// "Windows", the open sheet pages and the environment keys written at close.

#include "model/InfFiles.h"

#include <string>
#include <vector>

// Sheet pages 0..254 are remembered as open; the macro sheet (255) never is.
constexpr int RememberedPages = 255;

// The project named on the command line (arguments without the program
// name); "/debug" and "-debug" are options, not projects. Empty when none.
std::string ProjectArgument(const std::vector<std::string>& args);

// Folders, the empty plan with the new-project defaults, the settings file,
// and the project to open: the last one, unless the command line names one.
void LoadProgramSettings(const std::string& programFolder, const std::vector<std::string>& args);

// The main window's keys of section "Windows".
struct TMainWindowKeys {
    int Top = 0;
    int Left = 0;
    int Width = 800;
    int Height = 600;
    bool StartMaximized = true;
};

TMainWindowKeys ReadMainWindowKeys(TInfFile& ini);
// "StartMaximized" always; the geometry only when the window is in the normal state.
void WriteMainWindowKeys(TInfFile& ini, const TMainWindowKeys& keys, bool normalState);

// A window placed on a screen that is no longer there comes back to 0,0:
// each test of the left and top edges against the work area separately.
// Its size is first cut to the work area, and its top never lies above it,
// so the title bar can always be reached.
void KeepReachable(TMainWindowKeys& keys, int workAreaWidth, int workAreaHeight);

// Pages 1..254 whose "WindowOpen"n key is set, ascending.
std::vector<int> RememberedOpenPages(TInfFile& ini);
// "WindowOpen"n := True for every open page 0..254, the key deleted for the others.
void WriteOpenPages(TInfFile& ini, const std::vector<bool>& pageOpen);

// The "Umgebung" keys the main window writes when it closes, in their order.
void WriteEnvironmentOnClose(TInfFile& ini);
