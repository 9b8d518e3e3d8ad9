#pragma once
// The settings file "Tovira.ini" in the user's configuration folder: read once
// at start-up into ColorSettings, EnvSettings, ToolSettings and Language
// (Settings.h), each section written back by its settings dialog. The UI reads
// and writes its own window keys through a TInfFile on GetProgramIniName().
// Every operation throws EInfFileError (InfFiles.h) when the file cannot be
// read or written; nothing is changed then.

#include "model/InfFiles.h"

#include <cstdint>
#include <string>
#include <string_view>

// The user tools of the Tools menu are at most this many.
constexpr int MaxTools = 10;

std::string GetProgramIniName();

// Reads sections "Colors", "Umgebung" and "Tools" with their defaults. When no
// assembler is set, gpasm and gplink found on PATH are taken and section
// "Tools" is written back; so is an IDE (mplab_ide) found on PATH while the
// file names none, which also becomes the first tool of an empty list.
void ReadSettingsFile();

// The simulation's refresh time in ms is 10..65000; a text that is no
// number gives 10.
constexpr int MinSimRate = 10;
constexpr int MaxSimRate = 65000;
uint16_t ClampSimRate(int64_t ms);
uint16_t SimRateFromText(std::string_view text);

// All "Colors" keys, and "SimRate", "LCDFontName", "LCDFontHeight",
// "LCDXOffset", "LCDYOffset" and "3D" of "Umgebung".
void SaveColorSettings();
// "Lang" (from Language), "Font", "FontHeight", "AutoFenster", "Verbindungen",
// "Signale", "RechteMaus", "Optimize", "WithoutShift", "ReDirectErrors",
// "SingleNumbering", "UseMplab8", "UseMplabX" of "Umgebung".
void SaveEnvironmentSettings();
// "Assembler", "Linker", "IDE", "Count" and "Titel"i, "Program"i, "Param"i of "Tools".
void SaveToolSettings();

// Integers of section "Default" (form positions, port settings).
int ReadDefaultInt(const std::string& key, int def);
void WriteDefaultInt(const std::string& key, int value);
