/*
 * The include block stores a code phase, a file name and the length measured in the last pass.
 * Every Gen* hook first calls the base hook, then emits the file only when the hook's phase equals
 * Phase. EmitInclude translates the file into the output, measures how far the program counter
 * moved, and sets LabelsMoved when that length differs from the stored one. File names without a
 * slash are resolved against the project file's folder.
 */
#include "blocks/logic/OINC.h"

#include "codegen/GEN.h"
#include "codegen/IncludeTranslator.h"
#include "model/Canvas.h"
#include "model/DFehler.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

constexpr size_t FileNameLimit = 255;

std::string BareName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Hex6(int32_t value)
{
    char text[16];
    // Masked to 24 bits and printed as six hex digits; for example, 0x1234 becomes "001234".
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(value) & 0xFFFFFFu);
    return text;
}

} // namespace

std::string IncludePhaseText(uint8_t phase)
{
    static const char* const texts[IncludePhaseCount] = {
        "Start-Init", "End-Init", "Interrupt", "Main(start)", "Subroutine", "Definitions", "Main moveable"};
    // A phase outside the table draws as empty text.
    return phase < IncludePhaseCount ? texts[phase] : "";
}

TOINC::TOINC(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otINC;
    Prefix = "IC";
    Name = "IC";
    Height = 50;
}

void TOINC::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    out.WriteByte(Phase);
    out.WriteWord(Length);
    out.WriteShortString(FileName);
}

void TOINC::ReadPhase(TPrjReader& in)
{
    Phase = in.ReadByte();
    if (Phase >= IncludePhaseCount)
        throw PrjIOError("Corrupt include record");
}

void TOINC::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    ReadPhase(in);
    Length = in.ReadWord();
    FileName = in.ReadShortString();
}

// Old records order the fields as name, page and length, followed by 253 bytes that are skipped.
void TOINC::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    ReadPhase(in);
    FileName = in.ReadShortString();
    Page = in.ReadByte();
    Length = in.ReadWord();
    in.SkipBytes(253);
}

void TOINC::Edit() { EditInDialog(); }

void TOINC::Draw(TCanvas& canvas, int x, int y)
{
    const std::string phase = IncludePhaseText(Phase);
    const std::string file = BareName(FileName);
    // The width is recomputed on every draw from the wider of the two texts, plus a 30-pixel
    // margin.
    Width = std::max(canvas.TextWidth(file), canvas.TextWidth(phase)) + 30;
    TOBauteil::Draw(canvas, x, y);
    TextOutPin(canvas, 15, 5, phase);
    TextOutText(canvas, 15, 25, file);
}

std::string TOINC::PathOf(const std::string& fileName)
{
    // Any slash or backslash makes the name a path that is used exactly as written.
    if (fileName.find_first_of("/\\") != std::string::npos)
        return fileName;
    const std::filesystem::path folder = std::filesystem::path(ProjectFileName).parent_path();
    return folder.empty() ? fileName : (folder / fileName).string();
}

std::string TOINC::FileEntryFor(const std::string& chosenPath)
{
    namespace fs = std::filesystem;
    const fs::path chosen = fs::path(chosenPath).lexically_normal();
    const fs::path folder = fs::path(ProjectFileName).parent_path().lexically_normal();
    // Both sides are compared after lexical normalisation only. For example, "/p/x/../a.inc" with
    // the project in "/p" yields "a.inc". With no project folder, the full path is kept.
    return !folder.empty() && chosen.parent_path() == folder ? chosen.filename().string() : chosenPath;
}

void TOINC::CollectRequirements(uint16_t&)
{
    // An include in the interrupt phase makes the program require an interrupt routine.
    if (Phase == ipInterrupt)
        NeedInterrupt = true;
}

void TOINC::EmitIf(uint8_t phase)
{
    if (Phase == phase)
        EmitInclude();
}

void TOINC::GenDefinitions()
{
    TOBauteil::GenDefinitions();
    CurrentObjName = Name + ": ";
    EmitIf(ipDefinitions);
}

void TOINC::GenInterrupt()
{
    TOBauteil::GenInterrupt();
    EmitIf(ipInterrupt);
}

void TOINC::GenSubroutines()
{
    TOBauteil::GenSubroutines();
    EmitIf(ipSubroutines);
}

void TOINC::GenInitStart()
{
    TOBauteil::GenInitStart();
    EmitIf(ipInitStart);
}

void TOINC::GenInitEnd()
{
    TOBauteil::GenInitEnd();
    EmitIf(ipInitEnd);
}

void TOINC::GenMainStart()
{
    TOBauteil::GenMainStart();
    EmitIf(ipMainStart);
}

void TOINC::GenMain()
{
    TOBauteil::GenMain();
    EmitIf(ipMain);
}

// The counted length feeds back into the pass loop: when it changed, every
// label behind the insertion moved.
void TOINC::EmitInclude()
{
    const uint16_t previous = Length;
    GenComment("");
    GenLine(";---> " + FileName);
    GenComment("");
    GenEmptyLine();
    // Both values are cut to 16 bits, so the subtraction wraps and still yields the inserted size.
    const uint16_t start = static_cast<uint16_t>(ProgramCounter);
    CurrentObjName = Name + ": <" + FileName + ">: ";
    IncLabelPrefix.clear();
    const std::string path = IncludePath();
    // A file that cannot be read is reported, but emission goes on, and the length is measured
    // from whatever was emitted.
    if (!TranslateIncludeFile(path))
        ShowError(IncludeFileNotFoundMessage, mkError, CurrentObjName + path + "\" !");
    Length = static_cast<uint16_t>(static_cast<uint16_t>(ProgramCounter) - start);
    if (Length != previous)
        LabelsMoved = 1;
    GenEmptyLine();
    GenEmptyLine();
    GenComment(" Calculated length = " + std::to_string(Length));
    GenComment(" Calculated PC = " + Hex6(ProgramCounter));
    GenEmptyLine();
    GenErrorlevel(-306);
    GenErrorlevel(-302);
    GenEmptyLine();
    for (int k = 0; k < 3; ++k)
        GenComment("");
    // The included code may leave any bank selected, so the tracked bank is dropped.
    GenForgetBank();
}
