// Whole-file reads and saves. Both work on file descriptors so that what is
// checked (the kind of file, its size, its permissions) is the file that is
// then read or written.

#include "model/RecordStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Links within links are followed this deep, as the kernel does.
constexpr int MaxLinkDepth = 40;
constexpr size_t ReadChunk = 64 * 1024;

[[noreturn]] void Fail(const std::string& what, const std::string& path, int errorNumber)
{
    throw PrjIOError(what + " " + path + ": " + std::strerror(errorNumber), errorNumber);
}

class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd) : fd_(fd) {}
    ~TFileDescriptor() { Close(); }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;

    int Get() const { return fd_; }
    // Result: 0, or the errno of a failed close (a delayed write error).
    int Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int fd_;
};

// Refuses what is not a regular file, naming the kind in the errno.
void RequireRegularFile(const struct stat& status, const std::string& path)
{
    if (S_ISDIR(status.st_mode))
        Fail("Not a file:", path, EISDIR);
    if (!S_ISREG(status.st_mode))
        Fail("Not a file:", path, ENODEV);
}

// Result: 0 or the errno of the first failed write.
int WriteAll(int fd, std::span<const uint8_t> bytes, TFileDurability durability)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += static_cast<size_t>(n);
    }
    if (durability == TFileDurability::Scratch)
        return 0;
    return ::fsync(fd) == 0 ? 0 : errno;
}

// The file a save must change: symbolic links are followed to their target,
// also one that does not exist yet.
std::string RealTarget(const std::string& path)
{
    fs::path current = path;
    for (int depth = 0; depth < MaxLinkDepth; ++depth) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec)))
            return current.string();
        const fs::path link = fs::read_symlink(current, ec);
        if (ec)
            Fail("Cannot follow", current.string(), ec.value());
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    Fail("Cannot follow", path, ELOOP);
}

std::string RandomSuffix()
{
    static std::mt19937_64 random{std::random_device{}()};
    std::ostringstream text;
    text << std::hex << random();
    return text.str();
}

// A new file beside target that nobody else can have prepared: created
// exclusively, never through a link, under a name nobody can predict.
std::pair<std::string, int> CreateTemporaryBeside(const fs::path& target)
{
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = (folder / ("." + target.filename().string() + ".tovira-" + RandomSuffix())).string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0)
            return {name, fd};
        if (errno != EEXIST)
            Fail("Cannot create a file in", folder.string(), errno);
    }
    Fail("Cannot create a file in", folder.string(), EEXIST);
}

// Overwrites a file in place, for a target whose other hard links must see the new content.
int OverwriteInPlace(const std::string& target, std::span<const uint8_t> bytes, TFileDurability durability)
{
    TFileDescriptor file(::open(target.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
    if (file.Get() < 0)
        return errno;
    const int error = WriteAll(file.Get(), bytes, durability);
    const int closeError = file.Close();
    return error ? error : closeError;
}

void SyncFolder(const fs::path& target)
{
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    TFileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() >= 0)
        ::fsync(directory.Get());
}

} // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& path, size_t maxSize)
{
    // Non-blocking, so that opening a pipe nobody writes to returns.
    TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0)
        Fail("Cannot open", path, errno);
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0)
        Fail("Cannot read", path, errno);
    RequireRegularFile(status, path);
    if (static_cast<uintmax_t>(status.st_size) > maxSize)
        Fail("Too large:", path, EFBIG);

    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(status.st_size));
    uint8_t chunk[ReadChunk];
    for (;;) {
        const ssize_t n = ::read(file.Get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail("Cannot read", path, errno);
        if (n == 0)
            return bytes;
        // A file may say it is small and still deliver more (one that grows, a /proc file).
        if (bytes.size() + static_cast<size_t>(n) > maxSize)
            Fail("Too large:", path, EFBIG);
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

void WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, TFileDurability durability)
{
    const std::string target = RealTarget(path);
    struct stat status {};
    const bool exists = ::stat(target.c_str(), &status) == 0;
    if (!exists && errno != ENOENT)
        Fail("Cannot save", target, errno);
    if (exists) {
        RequireRegularFile(status, target);
        // A file nobody may write to is one the user protected, whoever we are.
        if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            Fail("Read-only file:", target, EROFS);
        if (::access(target.c_str(), W_OK) != 0)
            Fail("Cannot save", target, errno);
    }

    auto [temporary, fd] = CreateTemporaryBeside(target);
    TFileDescriptor file(fd);
    int error = 0;
    if (exists) {
        // The new file keeps the old one's permissions and, where allowed, its owner.
        if (::fchmod(fd, status.st_mode & 07777) != 0)
            error = errno;
        [[maybe_unused]] const int ignored = ::fchown(fd, status.st_uid, status.st_gid);
    }
    if (!error)
        error = WriteAll(fd, bytes, durability);
    const int closeError = file.Close();
    if (!error)
        error = closeError;
    const bool hardLinked = exists && status.st_nlink > 1;
    bool renamed = false;
    if (!error && hardLinked) {
        error = OverwriteInPlace(target, bytes, durability);
    } else if (!error) {
        renamed = ::rename(temporary.c_str(), target.c_str()) == 0;
        if (!renamed)
            error = errno;
    }
    if (!renamed) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
    }
    if (error)
        Fail("Cannot save", target, error);
    if (durability == TFileDurability::Durable)
        SyncFolder(target);
}
