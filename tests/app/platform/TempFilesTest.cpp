// The scratch folder of a running program: private to its user, and left
// behind only until the next start finds its program gone.
#include "app/platform/TempFiles.h"

#include "model/Paths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::perms Mode(const std::string& path) { return fs::status(path).permissions() & fs::perms::mask; }

TEST(TempFiles, TheFolderOfThisProgramIsOpenToItsUserOnly)
{
    EXPECT_EQ(Mode(TempInstanceFolder()), fs::perms::owner_all);
    TTempDir dir;
    const std::string made = MakeInstanceFolder(dir.Path().string() + "/");
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(Mode(made), fs::perms::owner_all);
    EXPECT_EQ(fs::path(made).parent_path().filename().string().rfind("tovira-" + std::to_string(::getpid()) + "-", 0), 0u);
    // No fallback into a shared folder when the folder cannot be made.
    EXPECT_EQ(MakeInstanceFolder(dir.File("missing") + "/"), "");
}

TEST(TempFiles, FoldersOfProgramsThatAreGoneAreRemovedAtStart)
{
    TTempDir dir;
    const std::string saved = TempFolder;
    TempFolder = dir.Path().string() + "/";
    // A process that has certainly ended: a child that was waited for.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string gone = dir.File("tovira-" + std::to_string(child) + "-1f2e");
    const std::string running = dir.File("tovira-" + std::to_string(::getppid()) + "-3a4b");
    const std::string other = dir.File("tovira-test-5c6d");
    for (const std::string& folder : {gone, running, other}) {
        fs::create_directory(folder);
        fs::create_directory(folder + "/inner");
    }
    // A link with a gone program's name is no folder of ours to clear.
    const std::string kept = dir.File("kept");
    fs::create_directory(kept);
    fs::create_directory_symlink(kept, dir.File("tovira-" + std::to_string(child) + "-link"));

    RemoveAbandonedTempFolders();
    TempFolder = saved;
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::exists(kept));
}

} // namespace
