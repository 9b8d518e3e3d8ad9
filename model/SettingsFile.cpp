/*
 * Loads the user settings from the program's INI file into the global colour, environment and tool
 * settings, and writes each group back when asked. Table entries pair each file key with a member
 * pointer, so one loop reads or writes a whole section. For environment keys, a std::visit on the
 * field's type picks the matching INI call. Reading fills local copies that become the globals
 * only after the file is freed. A gpasm or IDE found on PATH then causes a write of the Tools
 * section. Every save loads the file afresh, applies its keys and flushes it.
 */
#include "model/SettingsFile.h"

#include "model/Paths.h"
#include "model/Platform.h"
#include "model/Settings.h"
#include "model/Utils.h"

#include <algorithm>
#include <variant>

TColorSettings ColorSettings;
TEnvironmentSettings EnvSettings;
TToolSettings ToolSettings;
int Language = 0;

namespace {

constexpr const char* colorsSection = "Colors";
constexpr const char* environmentSection = "Umgebung";
constexpr const char* toolsSection = "Tools";
constexpr const char* defaultSection = "Default";

// Pairs a Colors key with its field, so reading and saving walk one table and cannot disagree on
// key names.
struct TColorKey {
    const char* Key;
    TColor TColorSettings::*Field;
};

constexpr TColorKey colorKeys[] = {
    {"BackColor", &TColorSettings::BackColor},
    {"GridColor", &TColorSettings::GridColor},
    {"LineBitColor", &TColorSettings::LineBitColor},
    {"LineByteColor", &TColorSettings::LineByteColor},
    {"ObjectBackColor3D", &TColorSettings::ObjectBackColor3D},
    {"ObjectBackColor", &TColorSettings::ObjectBackColor},
    {"ObjectBorderColor", &TColorSettings::ObjectBorderColor},
    {"ObjectSelectedBorderColor", &TColorSettings::ObjectSelectedBorderColor},
    {"ObjectIdentifierColor", &TColorSettings::ObjectIdentifierColor},
    {"ObjectAnschlussColor", &TColorSettings::ObjectAnschlussColor},
    {"ObjectAnschlussTextColor", &TColorSettings::ObjectAnschlussTextColor},
    {"ObjectDesignColor", &TColorSettings::ObjectDesignColor},
    {"ObjectInnerTextColor", &TColorSettings::ObjectInnerTextColor},
    {"ColorHigh", &TColorSettings::ColorHigh},
    {"ColorLow", &TColorSettings::ColorLow},
    {"LCDBackColor", &TColorSettings::LCDBackColor},
    {"LCDTextColor", &TColorSettings::LCDTextColor},
};

using TEnv = TEnvironmentSettings;
using TEnvField = std::variant<std::string TEnv::*, int TEnv::*, bool TEnv::*, uint8_t TEnv::*, uint16_t TEnv::*, TColor TEnv::*>;

// The variant alternative records the member's type, which decides whether the key is read and
// written as a string, a bool or an integer.
struct TEnvKey {
    const char* Key;
    TEnvField Field;
};

// WriteEnvironmentKey finds its key by name in this table, so every key passed to it must appear
// here.
const TEnvKey environmentKeys[] = {
    {"LCDFontName", &TEnv::LCDFontName},
    {"LCDFontHeight", &TEnv::LCDFontHeight},
    {"LCDXOffset", &TEnv::LCDXOffset},
    {"LCDYOffset", &TEnv::LCDYOffset},
    {"Nodes", &TEnv::Nodes},
    {"ShowNames", &TEnv::ShowNames},
    {"ShowNetNames", &TEnv::ShowNetNames},
    {"Grid", &TEnv::Grid},
    {"3D", &TEnv::Style3D},
    {"Font", &TEnv::Font},
    {"FontHeight", &TEnv::FontHeight},
    {"FontCharWidth", &TEnv::FontCharWidth},
    {"CommentFont", &TEnv::CommentFont},
    {"CommentSize", &TEnv::CommentSize},
    {"CommentColor", &TEnv::CommentColor},
    {"CommentStyles", &TEnv::CommentStyles},
    {"Lang", &TEnv::Lang},
    {"AutoFenster", &TEnv::AutoFenster},
    {"Verbindungen", &TEnv::Verbindungen},
    {"Signale", &TEnv::Signale},
    {"RechteMaus", &TEnv::RechteMaus},
    {"WithoutShift", &TEnv::WithoutShift},
    {"ReDirectErrors", &TEnv::ReDirectErrors},
    {"UseMplab8", &TEnv::UseMplab8},
    {"UseMplabX", &TEnv::UseMplabX},
    {"DragDir", &TEnv::DragDir},
    {"SingleNumbering", &TEnv::SingleNumbering},
    {"Optimize", &TEnv::Optimize},
    {"SimRate", &TEnv::SimRate},
    {"LastFile", &TEnv::LastFile},
    {"SimAnalogX", &TEnv::SimAnalogX},
    {"SimAnalogY", &TEnv::SimAnalogY},
    {"SimAnalogW", &TEnv::SimAnalogW},
    {"SimAnalogH", &TEnv::SimAnalogH},
    {"BasePath", &TEnv::BasePath},
    {"MacPath", &TEnv::MacPath},
    {"ExtObjPath", &TEnv::ExtObjPath},
    {"DeviceFile", &TEnv::DeviceFile},
};

// Umgebung keys that the colour dialogs own.
constexpr const char* colorDialogEnvironmentKeys[] = {"SimRate", "LCDFontName", "LCDFontHeight", "LCDXOffset", "LCDYOffset", "3D"};
// Keys that appear in environmentKeys but in neither of these lists are only read by this file,
// never written.
constexpr const char* environmentDialogKeys[] = {"Lang", "Font", "FontHeight", "AutoFenster", "Verbindungen", "Signale",
    "RechteMaus", "Optimize", "WithoutShift", "ReDirectErrors", "SingleNumbering", "UseMplab8", "UseMplabX"};

// Merges several lambdas into one callable, so that std::visit can dispatch on the variant's
// alternative.
template <class... F>
struct TOverloaded : F... {
    using F::operator()...;
};
template <class... F>
TOverloaded(F...) -> TOverloaded<F...>;

// Each branch passes the member's current value as the default, so a key missing from the file
// leaves the member unchanged. The integer-like members all go through IniReadInteger and are
// narrowed by a cast.
void ReadEnvironmentKey(TInfFile& ini, const TEnvKey& entry, TEnv& env)
{
    const char* key = entry.Key;
    auto readInt = [&](int def) { return ini.IniReadInteger(environmentSection, key, def); };
    std::visit(TOverloaded{
                   [&](std::string TEnv::*f) { env.*f = ini.IniReadString(environmentSection, key, env.*f); },
                   [&](int TEnv::*f) { env.*f = readInt(env.*f); },
                   [&](bool TEnv::*f) { env.*f = ini.IniReadBool(environmentSection, key, env.*f); },
                   [&](uint8_t TEnv::*f) { env.*f = static_cast<uint8_t>(readInt(env.*f)); },
                   [&](uint16_t TEnv::*f) { env.*f = static_cast<uint16_t>(readInt(env.*f)); },
                   [&](TColor TEnv::*f) { env.*f = static_cast<TColor>(readInt(static_cast<int>(env.*f))); },
               },
        entry.Field);
}

// Finds the key's entry to learn the field's type. It then writes through the same dispatch as
// reading, widening uint8_t, uint16_t and colour values to int.
void WriteEnvironmentKey(TInfFile& ini, std::string_view key, const TEnv& env)
{
    const auto entry = std::find_if(std::begin(environmentKeys), std::end(environmentKeys),
        [&](const TEnvKey& candidate) { return candidate.Key == key; });
    auto writeInt = [&](int value) { ini.IniWriteInteger(environmentSection, key, value); };
    std::visit(TOverloaded{
                   [&](std::string TEnv::*f) { ini.IniWriteString(environmentSection, key, env.*f); },
                   [&](int TEnv::*f) { writeInt(env.*f); },
                   [&](bool TEnv::*f) { ini.IniWriteBool(environmentSection, key, env.*f); },
                   [&](uint8_t TEnv::*f) { writeInt(env.*f); },
                   [&](uint16_t TEnv::*f) { writeInt(env.*f); },
                   [&](TColor TEnv::*f) { writeInt(static_cast<int>(env.*f)); },
               },
        entry->Field);
}

TColorSettings ReadColors(TInfFile& ini)
{
    const TColorSettings defaults;
    TColorSettings colors;
    for (const TColorKey& entry : colorKeys)
        colors.*entry.Field = static_cast<TColor>(ini.IniReadInteger(colorsSection, entry.Key, static_cast<int>(defaults.*entry.Field)));
    // Equal levels could not be told apart in the simulation.
    if (colors.ColorHigh == colors.ColorLow) {
        // Both are reset together, so the pair stays distinct. For example, both read as 0x000000
        // become 0x0000FF and 0xFF972F.
        colors.ColorHigh = defaults.ColorHigh;
        colors.ColorLow = defaults.ColorLow;
    }
    return colors;
}

// The folders and the device file start at the user folder, so a missing key keeps that value
// rather than an empty one.
TEnv ReadEnvironment(TInfFile& ini)
{
    const std::string userFolder = DefaultUserFolder();
    TEnv env;
    env.BasePath = env.MacPath = env.ExtObjPath = userFolder;
    env.DeviceFile = userFolder + "Device.ini";
    // SimRate is also read here through a uint16_t cast, which wraps. The clamp below replaces
    // that value: a file value of 70000 ends as 65000, not 4464.
    for (const TEnvKey& entry : environmentKeys)
        ReadEnvironmentKey(ini, entry, env);
    // Only BasePath has this fallback when the file holds it empty.
    if (env.BasePath.empty())
        env.BasePath = userFolder;
    // Read wider than its field, so a large number is limited instead of wrapped.
    env.SimRate = ClampSimRate(ini.IniReadInteger(environmentSection, "SimRate", MinSimRate));
    return env;
}

constexpr const char* toolKeyNames[] = {"Titel", "Program", "Param"};

// Builds the key for a tool index counted from 0: ToolKey("Titel", 2) gives "Titel2".
std::string ToolKey(const char* name, size_t index) { return name + std::to_string(index); }

TToolSettings ReadTools(TInfFile& ini)
{
    TToolSettings tools;
    tools.AssemblerPath = ini.IniReadString(toolsSection, "Assembler", "");
    tools.LinkerPath = ini.IniReadString(toolsSection, "Linker", "");
    tools.IdePath = ini.IniReadString(toolsSection, "IDE", "");
    // A Count of 25 yields ten tools and a negative Count yields none. A missing tool key reads as
    // an empty string.
    const int count = std::clamp(ini.IniReadInteger(toolsSection, "Count", 0), 0, MaxTools);
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        tools.Tools.push_back({ini.IniReadString(toolsSection, ToolKey("Titel", i), ""),
            ini.IniReadString(toolsSection, ToolKey("Program", i), ""),
            ini.IniReadString(toolsSection, ToolKey("Param", i), "")});
    }
    return tools;
}

// The outside assembler and linker of gputils when they are on PATH.
bool FindOutsideAssembler(TToolSettings& tools)
{
    // Runs only when no assembler is set. It succeeds once gpasm is found; if gplink is not found,
    // the linker path keeps what the file gave.
    const std::string assembler = FindOnPath("gpasm");
    if (assembler.empty())
        return false;
    tools.AssemblerPath = assembler;
    const std::string linker = FindOnPath("gplink");
    if (!linker.empty())
        tools.LinkerPath = linker;
    return true;
}

// The IDE on PATH, looked for while the file names none; a found IDE
// becomes the first tool of an empty Tools menu.
bool FindIde(TInfFile& ini, TToolSettings& tools)
{
    std::string value;
    // An IDE key that is present, even with an empty value, stops the search, so an IDE the user
    // cleared is not filled in again.
    if (ini.IniFindSection(toolsSection) && ini.IniFindKey("IDE", value))
        return false;
    tools.IdePath = FindOnPath("mplab_ide");
    if (tools.IdePath.empty())
        return false;
    if (tools.Tools.empty())
        tools.Tools.push_back({"&Mplab X", tools.IdePath, ""});
    return true;
}

template <class Change>
void UpdateSettingsFile(Change change)
{
    // Because the file is loaded for each change, the change applies to its current content. If
    // loading throws, change never runs.
    TInfFile ini;
    ini.IniLoad(GetProgramIniName());
    change(ini);
    ini.IniFlushAndFree();
}

} // namespace

// Clamps in 64 bits before narrowing: -5 gives 10 and 70000 gives 65000.
uint16_t ClampSimRate(int64_t ms) { return static_cast<uint16_t>(std::clamp<int64_t>(ms, MinSimRate, MaxSimRate)); }

uint16_t SimRateFromText(std::string_view text)
{
    int64_t ms = 0;
    // Text that IsNumber rejects gives MinSimRate. An accepted number is clamped, so "100000"
    // gives 65000.
    return IsNumber(text, ms) ? ClampSimRate(ms) : static_cast<uint16_t>(MinSimRate);
}

std::string GetProgramIniName() { return GetAppDataFolder() + "Tovira.ini"; }

void ReadSettingsFile()
{
    // A throw while loading or reading leaves the previous globals in place, because they are
    // assigned only after the file is freed.
    TInfFile ini;
    ini.IniLoad(GetProgramIniName());
    const TColorSettings colors = ReadColors(ini);
    const TEnv env = ReadEnvironment(ini);
    TToolSettings tools = ReadTools(ini);
    const bool ideFound = FindIde(ini, tools);
    ini.IniFlushAndFree();

    ColorSettings = colors;
    EnvSettings = env;
    Language = env.Lang;
    DeviceIniPath = env.DeviceFile;
    // The PATH search runs only when the file named no assembler, so a configured path is never
    // replaced.
    const bool assemblerFound = tools.AssemblerPath.empty() && FindOutsideAssembler(tools);
    // ToolSettings must be assigned before SaveToolSettings runs, because that function writes
    // from the global.
    ToolSettings = std::move(tools);
    if (assemblerFound || ideFound) {
        try {
            SaveToolSettings();
        } catch (const EInfFileError&) {
            // The look-up runs again at the next start; the settings in memory are right.
        }
    }
}

// Writes all Colors keys and six Umgebung keys from the current globals; the other Umgebung keys
// are left as they are.
void SaveColorSettings()
{
    UpdateSettingsFile([](TInfFile& ini) {
        for (const TColorKey& entry : colorKeys)
            ini.IniWriteInteger(colorsSection, entry.Key, static_cast<int>(ColorSettings.*entry.Field));
        for (const char* key : colorDialogEnvironmentKeys)
            WriteEnvironmentKey(ini, key, EnvSettings);
    });
}

void SaveEnvironmentSettings()
{
    // Lang is written from EnvSettings, so Language is copied there first, or the chosen language
    // would not be saved.
    EnvSettings.Lang = Language;
    UpdateSettingsFile([](TInfFile& ini) {
        for (const char* key : environmentDialogKeys)
            WriteEnvironmentKey(ini, key, EnvSettings);
    });
}

void SaveToolSettings()
{
    UpdateSettingsFile([](TInfFile& ini) {
        const size_t count = std::min(ToolSettings.Tools.size(), static_cast<size_t>(MaxTools));
        ini.IniWriteString(toolsSection, "Assembler", ToolSettings.AssemblerPath);
        ini.IniWriteString(toolsSection, "Linker", ToolSettings.LinkerPath);
        ini.IniWriteString(toolsSection, "IDE", ToolSettings.IdePath);
        // With three tools, indices 0..2 are written and the keys for indices 3..9 are deleted, so
        // a shorter list leaves no stale entries.
        ini.IniWriteInteger(toolsSection, "Count", static_cast<int>(count));
        for (size_t i = 0; i < count; ++i) {
            const TToolEntry& tool = ToolSettings.Tools[i];
            ini.IniWriteString(toolsSection, ToolKey("Titel", i), tool.Title);
            ini.IniWriteString(toolsSection, ToolKey("Program", i), tool.Program);
            ini.IniWriteString(toolsSection, ToolKey("Param", i), tool.Params);
        }
        // Keys of removed tools go, so the file holds exactly the list.
        for (size_t i = count; i < static_cast<size_t>(MaxTools); ++i)
            for (const char* name : toolKeyNames)
                ini.IniDeleteKey(toolsSection, ToolKey(name, i));
    });
}

int ReadDefaultInt(const std::string& key, int def)
{
    int value = def;
    // Each call loads the file anew and gives def when the key is missing.
    UpdateSettingsFile([&](TInfFile& ini) { value = ini.IniReadInteger(defaultSection, key, def); });
    return value;
}

void WriteDefaultInt(const std::string& key, int value)
{
    UpdateSettingsFile([&](TInfFile& ini) { ini.IniWriteInteger(defaultSection, key, value); });
}
