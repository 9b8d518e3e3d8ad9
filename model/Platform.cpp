/*
 * Finds per-user folders, the decimal separator and executables on PATH for a Linux desktop.
 * Folders follow the XDG variables and then HOME, falling back to ProgramFolder when HOME is not
 * an absolute path. The folders built here end in "/" through IncludeTrailingPathDelimiter, so
 * callers append file names directly.
 */
#include "model/Platform.h"

#include "model/Paths.h"
#include "model/Settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string EnvValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool IsFolder(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// The documents folder named in $XDG_CONFIG_HOME/user-dirs.dirs, a line like
// XDG_DOCUMENTS_DIR="$HOME/Documents"; empty when not named.
std::string XdgDocumentsFolder(const std::string& configFolder, const std::string& home)
{
    // Only the first XDG_DOCUMENTS_DIR line counts. For example, XDG_DOCUMENTS_DIR="$HOME/Docs"
    // with home /home/u gives /home/u/Docs, and a value that is not absolute gives empty.
    std::ifstream in(configFolder + "user-dirs.dirs");
    const std::string_view prefix = "XDG_DOCUMENTS_DIR=";
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with(prefix))
            continue;
        std::string value = line.substr(prefix.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.starts_with("$HOME"))
            value = home + value.substr(5);
        return value.starts_with("/") ? value : std::string();
    }
    return {};
}

} // namespace

std::string IncludeTrailingPathDelimiter(const std::string& path)
{
    if (path.empty() || path.back() == '/')
        return path;
    return path + '/';
}

std::string GetAppDataFolder()
{
    // An XDG_CONFIG_HOME that is not an absolute path is ignored.
    const std::string xdg = EnvValue("XDG_CONFIG_HOME");
    if (xdg.starts_with("/"))
        return IncludeTrailingPathDelimiter(xdg);
    const std::string home = EnvValue("HOME");
    if (home.starts_with("/"))
        return IncludeTrailingPathDelimiter(home) + ".config/";
    return ProgramFolder;
}

std::string GetPersonalFolder()
{
    const std::string home = EnvValue("HOME");
    if (!home.starts_with("/"))
        return ProgramFolder;
    // The documents folder is used only when it exists; otherwise the home folder is returned.
    const std::string documents = XdgDocumentsFolder(GetAppDataFolder(), home);
    if (IsFolder(documents))
        return IncludeTrailingPathDelimiter(documents);
    return IncludeTrailingPathDelimiter(home);
}

std::string GetTempFolder()
{
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    // When no temporary folder can be found, /tmp is used.
    return IncludeTrailingPathDelimiter(ec ? std::string("/tmp") : temp.string());
}

char GetDecimalSeparator()
{
    // Numbers are written as the language the user chose writes them; the
    // system's locale speaks only until a language is chosen.
    switch (Language) {
    // Language values 1 and 3 write a comma and 2 a point; any other value asks the environment's
    // locale.
    case 1:
    case 3:
        return ',';
    case 2:
        return '.';
    default:
        break;
    }
    try {
        const std::locale user("");
        return std::use_facet<std::numpunct<char>>(user).decimal_point();
    } catch (const std::exception&) {
        // A locale name in the environment that cannot be built throws, and then a comma is used.
        return ',';
    }
}

std::string FindOnPath(const std::string& name)
{
    // A name containing "/" is a path rather than a command name, so it is not searched for.
    if (name.empty() || name.find('/') != std::string::npos)
        return {};
    const std::string path = EnvValue("PATH");
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string folder = path.substr(start, end - start);
        // An empty entry means the current folder; only absolute ones are trusted.
        if (folder.starts_with("/")) {
            const std::string candidate = IncludeTrailingPathDelimiter(folder) + name;
            std::error_code ec;
            // A candidate must be a regular file that this process may execute; the first such
            // match in PATH order wins.
            if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}
