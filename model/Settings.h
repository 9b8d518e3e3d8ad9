#pragma once
// The user settings held in memory: colours, environment options and tools.
// Read once at start-up from the settings file and written back by the
// settings dialogs (SettingsFile.h); drawing and code generation read them here.

#include "model/Canvas.h"

#include <cstdint>
#include <string>
#include <vector>

// Section "Colors".
struct TColorSettings {
    TColor BackColor = 0x000000;
    TColor GridColor = 0x808080;
    TColor LineBitColor = 0x00FFFF;
    TColor LineByteColor = 0xC0C0C0;
    TColor ObjectBackColor3D = 0xD5FFFF;
    TColor ObjectBackColor = 0x000000;
    TColor ObjectBorderColor = 0xFFFFFF;
    TColor ObjectSelectedBorderColor = 0x0000FF;
    TColor ObjectIdentifierColor = 0x0000FF;
    TColor ObjectAnschlussColor = 0xFFAD5B;
    TColor ObjectAnschlussTextColor = 0x00FF00;
    TColor ObjectDesignColor = 0x0000FF;
    TColor ObjectInnerTextColor = 0xFFFF00;
    TColor ColorHigh = 0x0000FF;
    TColor ColorLow = 0xFF972F;
    TColor LCDBackColor = 0xFF0000;
    TColor LCDTextColor = 0xFFFFFF;
};

// Section "Umgebung" (environment).
struct TEnvironmentSettings {
    std::string LCDFontName = "Fixedsys";
    int LCDFontHeight = -11;
    int LCDXOffset = 0;
    int LCDYOffset = 0;
    bool Nodes = false;
    bool ShowNames = true;
    bool ShowNetNames = true;
    bool Grid = false;
    bool Style3D = false; // key "3D"
    std::string Font = "DejaVu Sans Mono";
    int FontHeight = -12;
    int FontCharWidth = 8;
    std::string CommentFont = "DejaVu Sans Mono";
    int CommentSize = 10;
    TColor CommentColor = 0x00FFFF;
    int CommentStyles = 0;
    int Lang = 0;
    bool AutoFenster = true;
    bool Verbindungen = false;
    bool Signale = true;
    bool RechteMaus = true;
    bool WithoutShift = true;
    bool ReDirectErrors = true;
    bool UseMplab8 = true;
    bool UseMplabX = false;
    uint8_t DragDir = 0;
    bool SingleNumbering = false;
    bool Optimize = true;
    uint16_t SimRate = 10;
    std::string LastFile;
    int SimAnalogX = 10;
    int SimAnalogY = 10;
    int SimAnalogW = 512;
    int SimAnalogH = 100;
    std::string BasePath;
    std::string MacPath;
    std::string ExtObjPath;
    std::string DeviceFile;

    // The sheet windows' display mode: 1 for names, plus 2 for connection names.
    int DisplayMode() const { return (ShowNames ? 1 : 0) | (ShowNetNames ? 2 : 0); }
};

// Section "Tools": one entry of the Tools menu.
struct TToolEntry {
    std::string Title;
    std::string Program;
    std::string Params;
};

struct TToolSettings {
    std::string AssemblerPath;
    std::string LinkerPath;
    // An IDE started from the Tools menu; may stay empty.
    std::string IdePath;
    std::vector<TToolEntry> Tools;
};

// The program's settings; owned by the settings module.
extern TColorSettings ColorSettings;
extern TEnvironmentSettings EnvSettings;
extern TToolSettings ToolSettings;

// User-interface language: 1 German, 2 English, 3 Italian, 0 until chosen.
extern int Language;
