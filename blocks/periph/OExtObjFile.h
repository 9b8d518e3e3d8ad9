#pragma once
// The external-object file: hand-written assembler split into marked
// sections (information text, routines, main-loop code, variable
// declarations). Reading it is all this module does; the block keeps what it
// read in the project.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum TExtVarKind : int32_t { evConstant = 0, evVariable = 1, evAbsolute = 2 };

// A declared size: 0 one bit, 1..4 bytes; larger values are array byte counts.
constexpr int32_t ExtSizeBit = 0;
constexpr int32_t ExtSizeUnknown = -1;

struct TExtVar {
    std::string Name;
    int32_t Kind = evVariable;
    int32_t Address = 0;
    int32_t SizeOrValue = ExtSizeUnknown; // a constant's value
    std::string Base;                    // absolute: the variable the address refers to
    int32_t Offset = 0;
    int32_t Public = 0;

    bool operator==(const TExtVar&) const = default;
};

struct TExtObjContent {
    std::vector<std::string> Info;
    std::vector<std::string> Interrupt; // one TAB "CALL " line per interrupt routine
    std::vector<std::string> Init;      // one TAB "CALL " line per INIT routine
    std::vector<std::string> Subroutines;
    std::vector<std::string> Main;
    std::vector<TExtVar> Vars;

    bool operator==(const TExtObjContent&) const = default;
};

// Far beyond any hand-written object; also the bounds a project record must keep.
constexpr size_t ExtObjFileLimit = 1024 * 1024;
constexpr size_t ExtObjLineLimit = 255;
constexpr size_t ExtObjMaxLines = 65535;
constexpr size_t ExtObjMaxVars = 1024;
// No PIC has more RAM than this, so no array or address goes beyond it.
constexpr int32_t ExtObjMaxAddress = 0xFFFF;

// A variable that becomes a pin: "INP_" inputs, "OUTP_" outputs, with a bit or 1..4 byte size.
bool IsExtPinVar(const TExtVar& var);
bool IsExtInputName(const std::string& name);
bool IsExtOutputName(const std::string& name);
// The bounds a project record keeps: the reader refuses a declaration beyond
// them, so no file it accepts makes a project that cannot be opened again.
bool IsStorableExtVar(const TExtVar& var);

// Parses file text (Windows-1252 bytes; the lists come out in UTF-8). False
// with "line <n>: " and the offending line in fault when a declaration is
// damaged or a bound is passed; content is then left unchanged.
bool ParseExtObjText(std::string_view text, TExtObjContent& content, std::string& fault);

// Reads and parses the file; a file that cannot be read is a fault too.
bool ReadExtObjFile(const std::string& path, TExtObjContent& content, std::string& fault);
