// Reading and saving whole files: what is refused, and what a save leaves
// unchanged about the file it replaces.
#include "model/RecordStream.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Copies each character of the text as one byte, so a test can state file contents as plain
// strings.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

void Save(const std::string& path, const std::string& text) { WriteFileAtomic(path, Bytes(text)); }

std::string Read(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    return {bytes.begin(), bytes.end()};
}

// Returns the ErrorNumber of a PrjIOError thrown by the action, or 0 if nothing is thrown; any
// other exception passes through to the test.
int ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const PrjIOError& error) {
        return error.ErrorNumber();
    }
    return 0;
}

// Keeps only the permission bits, so modes compare without the file-type bits.
fs::perms Mode(const std::string& path) { return fs::status(path).permissions() & fs::perms::mask; }

TEST(WholeFile, ReadRefusesWhatIsNoRegularFileOrTooLargeWithoutReadingIt)
{
    TTempDir dir;
    const std::string sparse = dir.File("huge.pic");
    // 64 GiB that take no disk space: only the size tells.
    std::ofstream(sparse).close();
    // 64 << 30 is 68,719,476,736 bytes, so EFBIG here must come from the size alone, before any
    // read.
    fs::resize_file(sparse, uintmax_t{64} << 30);
    const std::string fifo = dir.File("pipe.pic");
    // A FIFO opened for reading waits for a writer, so the ENODEV expected below must come without
    // any wait.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    EXPECT_EQ(ErrorOf([&] { ReadWholeFile(sparse); }), EFBIG);
    EXPECT_EQ(ErrorOf([&] { ReadWholeFile(dir.Path().string()); }), EISDIR);
    EXPECT_EQ(ErrorOf([&] { ReadWholeFile("/dev/zero"); }), ENODEV) << "an endless stream";
    EXPECT_EQ(ErrorOf([&] { ReadWholeFile(fifo); }), ENODEV) << "a pipe nobody writes to";
    EXPECT_EQ(ErrorOf([&] { ReadWholeFile(dir.File("none.pic")); }), ENOENT);

    Save(dir.File("small.txt"), "12345");
    // The second argument is a byte limit: five bytes against a limit of 4 fail, while a limit of
    // 5 passes, so the limit is inclusive.
    EXPECT_EQ(ErrorOf([&] { ReadWholeFile(dir.File("small.txt"), 4); }), EFBIG);
    EXPECT_EQ(ReadWholeFile(dir.File("small.txt"), 5).size(), 5u);
}

TEST(WholeFile, SaveKeepsThePermissionsOfTheFileItReplaces)
{
    TTempDir dir;
    const std::string path = dir.File("plan.pic");
    Save(path, "old");
    // Owner read and write only, 0600, must survive the save of new content.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    Save(path, "new");
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(Mode(path), fs::perms::owner_read | fs::perms::owner_write);

    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read);
    Save(path, "newer");
    EXPECT_EQ(Mode(path), fs::perms::owner_all | fs::perms::group_read);

    // A new file gets what the user's file-creation mask allows.
    const mode_t mask = ::umask(022);
    Save(dir.File("fresh.pic"), "x");
    ::umask(mask);
    EXPECT_EQ(Mode(dir.File("fresh.pic")), static_cast<fs::perms>(0644));
}

TEST(WholeFile, SaveRefusesAReadOnlyFileAndWhatIsNoFile)
{
    TTempDir dir;
    const std::string path = dir.File("plan.pic");
    Save(path, "protected");
    // 0444 makes the file read-only. The save must fail with EROFS and leave both the content and
    // the mode as they were.
    fs::permissions(path, static_cast<fs::perms>(0444));
    EXPECT_EQ(ErrorOf([&] { Save(path, "lost"); }), EROFS);
    EXPECT_EQ(Read(path), "protected");
    EXPECT_EQ(Mode(path), static_cast<fs::perms>(0444));

    fs::create_directory(dir.File("folder.pic"));
    EXPECT_EQ(ErrorOf([&] { Save(dir.File("folder.pic"), "x"); }), EISDIR);
    EXPECT_TRUE(fs::is_directory(dir.File("folder.pic")));
    // A folder that does not exist gives ENOENT. After all three refusals the folder must still
    // hold only plan.pic and folder.pic.
    EXPECT_EQ(ErrorOf([&] { Save(dir.File("missing/plan.pic"), "x"); }), ENOENT);
    // Nothing half-made is left beside the files.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 2);
}

TEST(WholeFile, SaveThroughALinkUpdatesItsTargetAndKeepsTheLink)
{
    TTempDir dir;
    fs::create_directory(dir.File("real"));
    const std::string target = dir.File("real/plan.pic");
    Save(target, "old");
    const std::string link = dir.File("plan.pic");
    // The link's target is relative, so it resolves from the link's own folder to real/plan.pic.
    fs::create_symlink("real/plan.pic", link);
    Save(link, "new");
    // The save writes through the link: the link stays a link, and the file it names gets the new
    // text.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(target), "new");

    // A link to a file that does not exist yet makes that file.
    const std::string dangling = dir.File("next.pic");
    fs::create_symlink(dir.File("real/next.pic"), dangling);
    Save(dangling, "first");
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(Read(dir.File("real/next.pic")), "first");
}

TEST(WholeFile, SaveKeepsHardLinksTogether)
{
    TTempDir dir;
    const std::string path = dir.File("plan.pic");
    Save(path, "old");
    // Both names share one file. The test needs backup.pic to read the new text and the link count
    // to stay 2, so the save must keep that shared file instead of putting a new one under the
    // name.
    fs::create_hard_link(path, dir.File("backup.pic"));
    Save(path, "new content");
    EXPECT_EQ(Read(dir.File("backup.pic")), "new content");
    EXPECT_EQ(fs::hard_link_count(path), 2u);
}

TEST(WholeFile, ALinkPlantedAtATemporaryNameIsNeverFollowed)
{
    TTempDir dir;
    const std::string victim = dir.File("victim.txt");
    Save(victim, "precious");
    const std::string path = dir.File("plan.pic");
    Save(path, "old");
    // The names a save could have used: the old fixed pattern and the new one's prefix.
    fs::create_symlink(victim, path + ".tmp" + std::to_string(::getpid()));
    fs::create_symlink(victim, dir.File(".plan.pic.tovira-0"));
    Save(path, "new");
    EXPECT_EQ(Read(path), "new");
    EXPECT_EQ(Read(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(path));
}

} // namespace
