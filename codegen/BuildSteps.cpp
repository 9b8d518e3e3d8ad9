/*
 * Runs the assembler and linker on a written source and classifies the build by the files they
 * leave, then raises the project's build number. AssembleAndLink deletes the earlier HEX and error
 * files first, so any file found afterwards comes from this run.
 */
#include "codegen/BuildSteps.h"

#include "codegen/CallDepth.h"
#include "codegen/OutsideTools.h"
#include "model/DFehler.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int FileNotFoundMessage = 85;

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

} // namespace

bool FileHasContent(const std::string& path)
{
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return !ec && size > 0;
}

TAssembleOutcome AssembleAndLink(const std::string& asmPath)
{
    const std::string hexPath = HexFileOf(asmPath);
    std::error_code ec;
    // The error code is ignored: a file that was never there is not a failure.
    fs::remove(hexPath, ec);
    fs::remove(ErrorFileOf(asmPath), ec);

    const TAssembleResult assembled = RunAssembler(asmPath);
    if (assembled == arNotStarted)
        return aoNotStarted;
    // A non-empty error file outranks the exit status, so messages there mean failure even after a
    // clean run.
    if (FileHasContent(ErrorFileOf(asmPath)))
        return aoErrorFile;
    if (assembled == arOk) {
        RunLinker(asmPath);
        // A HEX file whose call chain overflows the stack is deleted, so it cannot pass for a
        // finished build.
        if (FileExists(hexPath) && !CallChainFitsStack(ListingFileOf(asmPath))) {
            fs::remove(hexPath, ec);
            return aoStackTooDeep;
        }
        if (FileExists(hexPath))
            return aoHexFile;
    }
    ShowError(FileNotFoundMessage, mkError, hexPath);
    return aoNoHexFile;
}

void RaiseBuildNumber()
{
    if (!ProjectSettings.AutoIncrement)
        return;
    ++ProjectSettings.VersionBuild;
    if (ProjectSettings.VersionBuild == 0)
        ++ProjectSettings.VersionMinor;
    ProjectUnchanged = 0;
}
