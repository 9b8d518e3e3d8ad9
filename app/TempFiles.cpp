#include "app/TempFiles.h"

#include "model/Paths.h"
#include "model/Platform.h"

#include <filesystem>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class TInstanceFolder {
public:
    const std::string& Path()
    {
        if (path_.empty())
            path_ = Make();
        return path_;
    }

    ~TInstanceFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            fs::remove_all(path_, ignored);
    }

private:
    static std::string Make()
    {
        const std::string base = TempFolder.empty() ? GetTempFolder() : TempFolder;
        std::random_device seed;
        std::mt19937_64 random(seed());
        // create_directory reports an existing folder, so a taken name is never shared.
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::ostringstream name;
            name << base << "tovira-" << std::hex << random();
            std::error_code error;
            if (fs::create_directory(name.str(), error))
                return name.str() + "/";
        }
        // No folder of our own: the temporary folder itself still works for one instance.
        return base;
    }

    std::string path_;
};

TInstanceFolder instanceFolder;

} // namespace

std::string TempInstanceFolder() { return instanceFolder.Path(); }

std::string TempInstanceFile(const std::string& name) { return TempInstanceFolder() + name; }
