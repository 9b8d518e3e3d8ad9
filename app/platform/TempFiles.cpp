#include "app/platform/TempFiles.h"

#include "model/DFehler.h"
#include "model/Paths.h"
#include "model/Platform.h"

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <random>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int MsgNoTempFolder = 236;
constexpr const char* FolderPrefix = "tovira-";

std::string BaseFolder() { return TempFolder.empty() ? GetTempFolder() : TempFolder; }

// The running program that made a folder "tovira-<pid>-<random>"; 0 for any other name.
pid_t OwnerOf(const std::string& name)
{
    if (!name.starts_with(FolderPrefix))
        return 0;
    const char* first = name.data() + std::char_traits<char>::length(FolderPrefix);
    const char* last = name.data() + name.size();
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(first, last, pid);
    return error == std::errc() && end != last && *end == '-' && pid > 0 ? pid : 0;
}

bool ProcessRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

class TInstanceFolder {
public:
    const std::string& Path()
    {
        if (!tried_) {
            tried_ = true;
            path_ = Make();
            // Without a folder of its own the program keeps no scratch files:
            // fixed names in the shared folder could be read or planted by others.
            if (path_.empty())
                ShowError(MsgNoTempFolder, mkError, BaseFolder());
        }
        return path_;
    }

    ~TInstanceFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            fs::remove_all(path_, ignored);
    }

private:
    static std::string Make() { return MakeInstanceFolder(BaseFolder()); }

    bool tried_ = false;
    std::string path_;
};

TInstanceFolder instanceFolder;

} // namespace

std::string MakeInstanceFolder(const std::string& base)
{
    std::random_device seed;
    std::mt19937_64 random(seed());
    // mkdir reports an existing folder, so a taken name is never shared;
    // only this user may look inside (undo snapshots, the clipboard).
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        name << base << FolderPrefix << ::getpid() << '-' << std::hex << random();
        if (::mkdir(name.str().c_str(), 0700) == 0)
            return name.str() + "/";
        if (errno != EEXIST)
            break;
    }
    return {};
}

std::string TempInstanceFolder() { return instanceFolder.Path(); }

std::string TempInstanceFile(const std::string& name)
{
    const std::string& folder = TempInstanceFolder();
    return folder.empty() ? std::string() : folder + name;
}

void RemoveAbandonedTempFolders()
{
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(BaseFolder(), error)) {
        const std::string name = entry.path().filename().string();
        const pid_t owner = OwnerOf(name);
        struct stat status {};
        // Only real folders of this user, never through a link.
        if (owner == 0 || owner == ::getpid() || ::lstat(entry.path().c_str(), &status) != 0
            || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid() || ProcessRuns(owner))
            continue;
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
    }
}
