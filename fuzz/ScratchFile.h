#pragma once
// A file in the temporary folder that a fuzz target rewrites for every input,
// made once per process and removed, with the settings lock beside it, when
// the run ends.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

class TScratchFile {
public:
    // stem: the start of the file's name, e.g. "tovira-fuzz-ini".
    explicit TScratchFile(const std::string& stem)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            std::abort();
        ::close(fd);
        name_ = pattern;
    }
    ~TScratchFile()
    {
        std::error_code ignored;
        std::filesystem::remove(name_, ignored);
        std::filesystem::remove(name_ + ".lock", ignored);
    }
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;

    const std::string& Name() const { return name_; }

private:
    std::string name_;
};
