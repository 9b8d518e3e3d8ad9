#pragma once
// A file in the temporary folder that a fuzz target rewrites for every input,
// made once per process.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// stem: the start of the file's name, e.g. "tovira-fuzz-ini".
inline std::string MakeScratchFile(const std::string& stem)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        std::abort();
    ::close(fd);
    return pattern;
}
