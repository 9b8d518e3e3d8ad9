#include "model/Version.h"

namespace {

// The version stamped into this build of the program.
struct TFileVersion {
    int Major, Minor, Release, Build;
};
constexpr TFileVersion fileVersion{4, 0, 0, 0};

} // namespace

std::string ProgramVersionText()
{
    return std::to_string(fileVersion.Major) + "." + std::to_string(fileVersion.Minor) + "."
        + std::to_string(fileVersion.Release) + "." + std::to_string(fileVersion.Build);
}
