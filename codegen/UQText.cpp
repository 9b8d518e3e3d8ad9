// The source writer's frame: the header, the order of the steps, the main
// body, the end of the program and the file the pass is stored in.

#include "codegen/UQText.h"

#include "codegen/GEN.h"
#include "codegen/PageRecord.h"
#include "codegen/PageBreaks.h"
#include "codegen/RomTables.h"
#include "codegen/UQTextInternal.h"
#include "model/Cp1252.h"
#include "model/DFehler.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <locale>
#include <sstream>

std::array<std::string, PortTableSize> PortDirBits;
std::array<std::string, PortTableSize> PortInitBits;
std::string SourceProcessorName;

namespace {

constexpr int SaveFailedMessage = 5;
constexpr size_t EepromBytesPerLine = 16;
constexpr size_t EepromOrgDigits = 8;
constexpr double UnixEpochDays = 25569.0; // 30 December 1899 to 1 January 1970
constexpr double SecondsPerDay = 86400.0;
constexpr double LatestDateDays = 2958466.0; // 1 January 10000

// Elements that write no main code of their own: nodes, comments, tables, labels.
bool WritesNoMainCode(uint8_t type) { return type == otKnoten || type == otText || type == otTabelle || type == otSPL; }

// After these the polled timer of a baseline core is not called: they write
// no code that takes time.
bool SkipsTimerPoll(uint8_t type)
{
    return type == otData || type == otGND || type == otMacro || type == otMacroEingang || type == otMacroAusgang;
}

std::string LocalTimeText(std::time_t seconds)
{
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return {};
    std::ostringstream text;
    try {
        text.imbue(std::locale(""));
    } catch (const std::runtime_error&) {
        // An unknown locale in the environment: the classic format will do.
    }
    text << std::put_time(&local, "%x %X");
    return text.str();
}

void WriteEepromData()
{
    if (!NeedEepromData || Core12Bit)
        return;
    std::string origin;
    if (!PicDevice.EepromOrg.empty())
        origin = PicDevice.EepromOrg.substr(1, EepromOrgDigits);
    else
        origin = Core16Bit ? "F00000" : Core14BitEnh ? "F000" : "2100";
    WriteDirective("ORG H'" + origin + "'");
    GenEmptyLine();
    std::string zeros = "0";
    for (size_t i = 1; i < EepromBytesPerLine; ++i)
        zeros += ",0";
    for (size_t line = 0; line < PicDevice.EepromSize / EepromBytesPerLine; ++line)
        WriteDirective("DE " + zeros);
    GenEmptyLine();
}

constexpr int32_t CalibrationWordWarning = 220;

void WriteCalibrationValue()
{
    if (!PicDevice.HasOscCal)
        return;
    GenEmptyLine();
    GenComment("OSCCAL");
    // gpasm marks the factory calibration word as reserved ROM (Warning 220),
    // which would leave the error file non-empty on every such device.
    GenErrorlevel(-CalibrationWordWarning);
    // The word is the device's, not the program's: the counter keeps the end
    // of the code, which the compile driver compares with what is left.
    const int32_t codeEnd = ProgramCounter;
    WriteDirective("ORG " + std::to_string(static_cast<int64_t>(PicDevice.ProgramSize) - 1));
    GenEmptyLine();
    GenLabel("CALIBRATION_VALUE");
    GenEmptyLine();
    // The baseline core executes the last word at reset, before address 0.
    if (Core12Bit)
        GenMovlw(ProjectSettings.OscCalibration, 0);
    else
        GenRetlw(ProjectSettings.OscCalibration, 0, 0);
    GenErrorlevel(CalibrationWordWarning);
    ProgramCounter = codeEnd;
}

} // namespace

void WriteDirective(const std::string& text) { GenLine(AsmIndent + text); }

void WriteSectionTitle(const std::string& title)
{
    GenComment("");
    GenComment(title);
    GenComment("");
}

void WriteBitsTo(const std::string& bits, const std::string& reg)
{
    GenMovlwText("B'" + bits + "'");
    GenMovwf(reg, 0);
}

std::string ProcessorNameOf(const std::string& deviceName)
{
    const std::string device = deviceName.substr(0, deviceName.find(' '));
    return device.size() > 3 ? device.substr(3) : std::string();
}

void RunElementPhase(void (TOBauteil::*phase)(), uint32_t TOBauteil::*field)
{
    // By index: a macro swaps the lists while it forwards the phase.
    for (size_t i = 0; i < ObjList.size(); ++i) {
        TOBauteil& element = *ObjList.at(i);
        (element.*phase)();
        RecordElementPage(element, element.*field);
    }
}

std::string SourceDateTimeText(double dateTime)
{
    if (!std::isfinite(dateTime) || dateTime < 0 || dateTime >= LatestDateDays)
        return {};
    const double seconds = std::round((dateTime - UnixEpochDays) * SecondsPerDay);
    return LocalTimeText(static_cast<std::time_t>(seconds));
}

void WriteSourceHeader(const std::string& programVersion, const std::string& timeText)
{
    const TProjectSettings& p = ProjectSettings;
    GenComment("Source created with Tovira Version " + programVersion);
    GenEmptyLine();
    GenComment("Time            : " + timeText);
    GenEmptyLine();
    GenEmptyLine();
    GenComment("Project File    : " + ProjectFileName);
    GenEmptyLine();
    GenComment("Project Version : " + std::to_string(p.VersionMajor) + "." + std::to_string(p.VersionMinor) + "." +
               std::to_string(p.VersionBuild));
    GenEmptyLine();
    GenComment("Created         : " + SourceDateTimeText(p.Created));
    GenEmptyLine();
    GenComment("Last change     : " + SourceDateTimeText(p.LastChange));
    GenEmptyLine();
}

void WriteSourcePrologue()
{
    WriteProcessorLines();
    WriteIdLocations();
    WriteConfiguration();
    WriteConstants();
    WriteVariables();
    WritePortTablesAndDefinitions();
    WriteProgramStart();
    WriteInterruptRoutine();
    WriteLibraries();
    WriteInitialisation();
    WriteMainStart();
}

void WriteObjectDefinitions()
{
    for (size_t i = 0; i < ObjList.size(); ++i)
        ObjList.at(i)->GenDefinitions();
}

bool WriteMainBody()
{
    for (size_t i = 0; i < ObjList.size(); ++i) {
        TOBauteil& element = *ObjList.at(i);
        if (WritesNoMainCode(element.Typ))
            continue;
        element.GenMain();
        RecordElementPage(element, element.PageMain);
        if (BuildAborted)
            return false;
        // Without interrupts the timer is polled between the elements.
        if (Core12Bit && NeedTimerInt && !SkipsTimerPoll(element.Typ)) {
            GenComment("");
            GenEmptyLine();
            GenCall("SYS_INTERRUPT");
            GenSetBank(1); // the polled routine returns in bank 0
            GenEmptyLine();
        }
    }
    return true;
}

void WriteSourceEpilogue()
{
    GenComment("");
    GenGoto("MAIN");
    GenComment("");
    GenEmptyLine();
    EndPageBreaks();
    WriteTablesAfterMain();
    for (size_t i = 0; i < ObjList.size(); ++i)
        ObjList.at(i)->GenAfterMain();
    WriteEepromData();
    WriteCalibrationValue();
    GenEmptyLine();
    WriteDirective("END");
    GenEmptyLine();
}

bool OpenSourceFile() { return GenOpenAsmFile(); }

bool CloseSourceFile()
{
    GenCloseAsmFile();
    const std::string bytes = Utf8ToCp1252(AsmFile);
    try {
        if (AsmFileName.empty())
            throw PrjIOError("No source file name");
        // Written anew by every build: replaced whole, but not forced to the
        // disk, whose flush would take longer than the compile.
        WriteFileAtomic(AsmFileName, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                        TFileDurability::Scratch);
    } catch (const std::exception&) {
        // The previous source must not be assembled as if it were this one.
        ShowError(SaveFailedMessage, mkError, AsmFileName);
        BuildAborted = 1;
        return false;
    }
    return true;
}
