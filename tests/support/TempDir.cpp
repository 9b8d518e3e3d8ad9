/*
 * Creates a uniquely named folder under the system temporary directory and removes it with all its
 * contents on destruction.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <stdexcept>

TTempDir::TTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tovira-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's path.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TTempDir::~TTempDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}
