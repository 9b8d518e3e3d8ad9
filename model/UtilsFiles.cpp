/*
 * Thin helpers over paths, files, time and processes: cutting the extension off a path, choosing a
 * file dialog's start folder, copying with overwrite, sleeping, and handing a program run to
 * ProcessRunner.
 */
#include "model/Utils.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

bool RunProgram(const std::string& program, const std::vector<std::string>& args, bool wait, int* exitCode)
{
    return ProcessRunner().Run(program, args, wait, exitCode);
}

std::string ExtractFileNameNoExt(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // Only a dot after the last slash counts, so "dir.v2/readme" (dot 3, nameStart 7) comes back
    // whole.
    const size_t dot = path.rfind('.');
    // A name whose only dot leads it (".config") has no extension.
    if (dot == std::string::npos || dot <= nameStart)
        return path;
    return path.substr(0, dot);
}

void DelayMs(int milliseconds)
{
    // Zero or negative delays return at once.
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string FileDialogStartFolder(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        // The folder keeps its trailing slash; with no slash, or no such folder, the personal
        // folder is used instead.
        const std::string folder = path.substr(0, slash + 1);
        std::error_code ec;
        if (fs::is_directory(folder, ec))
            return folder;
    }
    return GetPersonalFolder();
}

int ShellCopyFile(const std::string& source, const std::string& destination)
{
    std::error_code ec;
    fs::path target = destination;
    if (fs::is_directory(target, ec))
        target /= fs::path(source).filename();
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    // Zero on success, else the error's value; an existing target is overwritten, and a
    // destination folder gets the source's file name.
    return ec ? ec.value() : 0;
}
