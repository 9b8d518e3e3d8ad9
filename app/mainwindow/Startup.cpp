/*
 * Handles the program settings around start and close. LoadProgramSettings sets up the folders,
 * resets the project, reads the settings file and picks the project: a command-line argument wins
 * over the last file used. The main window's place and its remembered open sheet pages are read
 * from and written to the "Windows" section. KeepReachable fits a stored place to the work area.
 * The environment settings are written to their own section on close.
 */
#include "app/mainwindow/Startup.h"

#include "model/Cp1252.h"
#include "model/DFehler.h"
#include "model/ObjList.h"
#include "model/Paths.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/Settings.h"
#include "model/SettingsFile.h"

#include <algorithm>
#include <cctype>

namespace {

// Section names shared by the readers and writers below.
constexpr const char* windowsSection = "Windows";
constexpr const char* environmentSection = "Umgebung";
// A window smaller than this cannot be grabbed and resized again.
constexpr int MinimalWindowSize = 100;

// Takes a copy and lowers it, so "/DEBUG" and "-Debug" both match.
bool IsDebugOption(std::string arg)
{
    std::transform(arg.begin(), arg.end(), arg.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return arg == "/debug" || arg == "-debug";
}

// For example, page 3 gives "WindowOpen3".
std::string WindowOpenKey(int page) { return "WindowOpen" + std::to_string(page); }

} // namespace

// Returns the first argument that is neither empty nor a debug option. For example, {"/Debug", "",
// "a", "b"} gives "a"; with no such argument the result is empty.
std::string ProjectArgument(const std::vector<std::string>& args)
{
    for (const std::string& arg : args)
        if (!arg.empty() && !IsDebugOption(arg))
            return arg;
    return {};
}

// A settings file that cannot be read shows message 7 as a hint, and start-up goes on with the
// defaults set just before.
void LoadProgramSettings(const std::string& programFolder, const std::vector<std::string>& args)
{
    SetupFolders(programFolder);
    ClearProject();
    RenumberCounter = 1;
    CurrentPage = -1;
    SetNewProjectDefaults();
    try {
        ReadSettingsFile();
    } catch (const EInfFileError&) {
        ShowError(7, mkHint, GetProgramIniName());
    }
    ProjectFileName = EnvSettings.LastFile;
    const std::string project = ProjectArgument(args);
    if (!project.empty())
        ProjectFileName = project;
}

// Each missing key falls back to the value of a default-constructed TMainWindowKeys.
TMainWindowKeys ReadMainWindowKeys(TInfFile& ini)
{
    const TMainWindowKeys defaults;
    TMainWindowKeys keys;
    keys.Top = ini.IniReadInteger(windowsSection, "Top", defaults.Top);
    keys.Left = ini.IniReadInteger(windowsSection, "Left", defaults.Left);
    keys.Width = ini.IniReadInteger(windowsSection, "Width", defaults.Width);
    keys.Height = ini.IniReadInteger(windowsSection, "Height", defaults.Height);
    keys.StartMaximized = ini.IniReadBool(windowsSection, "StartMaximized", defaults.StartMaximized);
    return keys;
}

// StartMaximized is always written. Position and size are written only in normal state, so a
// maximized window keeps the remembered normal place.
void WriteMainWindowKeys(TInfFile& ini, const TMainWindowKeys& keys, bool normalState)
{
    ini.IniWriteBool(windowsSection, "StartMaximized", keys.StartMaximized);
    if (!normalState)
        return;
    ini.IniWriteInteger(windowsSection, "Left", keys.Left);
    ini.IniWriteInteger(windowsSection, "Top", keys.Top);
    ini.IniWriteInteger(windowsSection, "Width", keys.Width);
    ini.IniWriteInteger(windowsSection, "Height", keys.Height);
}

// Width and height are clamped between min(100, work area) and max(work area, 1); this keeps the
// lower bound no higher than the upper one even for a zero work area. For example, on a 1920x1080
// area, Width 50 becomes 100 and Left 1950 (beyond 1904) sends the window to 0,0. A window also
// goes to 0,0 when less than 16 pixels of it, or less than 32 pixels vertically, reach onto the
// area.
void KeepReachable(TMainWindowKeys& keys, int workAreaWidth, int workAreaHeight)
{
    keys.Width = std::clamp(keys.Width, std::min(MinimalWindowSize, workAreaWidth), std::max(workAreaWidth, 1));
    keys.Height = std::clamp(keys.Height, std::min(MinimalWindowSize, workAreaHeight), std::max(workAreaHeight, 1));
    auto home = [&] { keys.Left = 0; keys.Top = 0; };
    if (keys.Left > workAreaWidth - 16)
        home();
    if (keys.Left + keys.Width < 16)
        home();
    if (keys.Top > workAreaHeight - 32)
        home();
    if (keys.Top + keys.Height < 32)
        home();
    // The title bar must stay on the screen.
    keys.Top = std::max(keys.Top, 0);
}

// Reads pages 1 to RememberedPages-1 and returns those marked open, in rising order.
std::vector<int> RememberedOpenPages(TInfFile& ini)
{
    std::vector<int> pages;
    for (int page = 1; page < RememberedPages; ++page)
        if (ini.IniReadBool(windowsSection, WindowOpenKey(page), false))
            pages.push_back(page);
    return pages;
}

// Each page below RememberedPages is either written as open or has its key deleted, so no stale
// entry stays. Pages past the end of pageOpen count as closed.
void WriteOpenPages(TInfFile& ini, const std::vector<bool>& pageOpen)
{
    for (int page = 0; page < RememberedPages; ++page) {
        if (static_cast<size_t>(page) < pageOpen.size() && pageOpen[static_cast<size_t>(page)])
            ini.IniWriteBool(windowsSection, WindowOpenKey(page), true);
        else
            ini.IniDeleteKey(windowsSection, WindowOpenKey(page));
    }
}

// Writes the environment settings, together with the device file path and the last project name.
// The last project name is written empty when it is not valid UTF-8.
void WriteEnvironmentOnClose(TInfFile& ini)
{
    const TEnvironmentSettings& env = EnvSettings;
    auto text = [&](const char* key, const std::string& value) { ini.IniWriteString(environmentSection, key, value); };
    auto flag = [&](const char* key, bool value) { ini.IniWriteBool(environmentSection, key, value); };
    auto number = [&](const char* key, int value) { ini.IniWriteInteger(environmentSection, key, value); };
    text("BasePath", env.BasePath);
    text("MacPath", env.MacPath);
    text("ExtObjPath", env.ExtObjPath);
    text("DeviceFile", DeviceIniPath);
    // A name that is no text (given on the command line as raw bytes) would
    // make the whole file read as another encoding next time.
    text("LastFile", IsValidUtf8(ProjectFileName) ? ProjectFileName : std::string());
    flag("Nodes", env.Nodes);
    flag("ShowNames", env.ShowNames);
    flag("ShowNetNames", env.ShowNetNames);
    flag("Grid", env.Grid);
    number("DragDir", env.DragDir);
    number("SimAnalogX", env.SimAnalogX);
    number("SimAnalogY", env.SimAnalogY);
    number("SimAnalogW", env.SimAnalogW);
    number("SimAnalogH", env.SimAnalogH);
    number("FontCharWidth", env.FontCharWidth);
    text("CommentFont", env.CommentFont);
    number("CommentSize", env.CommentSize);
    number("CommentColor", static_cast<int>(env.CommentColor));
    number("CommentStyles", env.CommentStyles);
}
