// The outside assembler and linker.
//
// These are gputils' gpasm and gplink. What the generated source and the
// build rely on from Microchip's tools, and how gputils is driven to give
// the same:
// - The source is assembled in absolute mode and writes the HEX file itself;
//   gpasm does that by default ("/c-" of the Windows assembler).
// - Labels and register names are written in any case: "-i" makes gpasm case
//   insensitive like the Windows assembler.
// - The error file "<stem>.err" beside the source must be absent or empty
//   after a clean run: gpasm writes it only with "-k" (and "-q" would leave
//   it empty even on errors). Its lines keep the layout
//   "Error[113]   <file> 7 : text"; gpasm also has 4-digit numbers.
// - The Windows assembler has no notes of the kind gpasm reports at level 0
//   (Message[302] and the like): "-w 1" keeps warnings and errors only.
// - The source's folder is the working folder, so INCLUDE lines of the
//   user's own files are found beside the source.
// - The linker gets the processor from the object file and picks gputils'
//   default linker script for it ("/p" of the Windows linker), and its
//   output is a HEX file, not a COF file.

#include "codegen/OutsideTools.h"

#include "model/DFehler.h"
#include "model/Settings.h"
#include "model/Utils.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int AssemblerNotFoundMessage = 2;

std::string WithExtension(const std::string& asmPath, const char* extension)
{
    return fs::path(asmPath).replace_extension(extension).string();
}

std::string FolderOf(const std::string& path) { return fs::path(path).parent_path().string(); }

std::string FileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

bool IsEmptyOrAbsent(const std::string& path)
{
    std::error_code ec;
    if (!fs::exists(path, ec))
        return true;
    const auto size = fs::file_size(path, ec);
    return !ec && size == 0;
}

// An object file written for this source, not one left from an older build.
bool FreshObjectFile(const std::string& asmPath)
{
    std::error_code ec;
    const std::string object = ObjectFileOf(asmPath);
    if (!fs::is_regular_file(object, ec))
        return false;
    const auto objectTime = fs::last_write_time(object, ec);
    if (ec)
        return false;
    const auto sourceTime = fs::last_write_time(asmPath, ec);
    return ec || objectTime >= sourceTime;
}

bool Start(const TToolCall& call, int* exitCode)
{
    return ProcessRunner().RunIn(call.Folder, call.Program, call.Args, true, exitCode);
}

} // namespace

std::string ErrorFileOf(const std::string& asmPath) { return WithExtension(asmPath, ".err"); }
std::string ObjectFileOf(const std::string& asmPath) { return WithExtension(asmPath, ".o"); }
std::string HexFileOf(const std::string& asmPath) { return WithExtension(asmPath, ".hex"); }
std::string ListingFileOf(const std::string& asmPath) { return WithExtension(asmPath, ".lst"); }

TToolCall AssemblerCall(const std::string& asmPath)
{
    return {FolderOf(asmPath), ToolSettings.AssemblerPath, {"-k", "-i", "-w", "1", FileNameOf(asmPath)}};
}

std::optional<TToolCall> LinkerCall(const std::string& asmPath)
{
    if (!FreshObjectFile(asmPath))
        return std::nullopt;
    return TToolCall{FolderOf(asmPath), ToolSettings.LinkerPath,
                     {"-o", FileNameOf(HexFileOf(asmPath)), FileNameOf(ObjectFileOf(asmPath))}};
}

TAssembleResult RunAssembler(const std::string& asmPath)
{
    std::error_code ec;
    fs::remove(ErrorFileOf(asmPath), ec);
    int exitCode = 0;
    if (!Start(AssemblerCall(asmPath), &exitCode)) {
        ShowError(AssemblerNotFoundMessage, mkError, ToolSettings.AssemblerPath);
        return arNotStarted;
    }
    // An assembler that failed without a message has not assembled either.
    return exitCode == 0 && IsEmptyOrAbsent(ErrorFileOf(asmPath)) ? arOk : arErrors;
}

bool RunLinker(const std::string& asmPath)
{
    const std::optional<TToolCall> call = LinkerCall(asmPath);
    int exitCode = 0;
    return call && Start(*call, &exitCode);
}
