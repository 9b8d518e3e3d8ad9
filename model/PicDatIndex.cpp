#include "model/PicDatIndex.h"

#include "model/PicDatRecord.h"
#include "model/PicDevice.h"
#include "model/RecordStream.h"

#include <array>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads pieces of a file of known size at given offsets; a piece beyond the
// end is refused, so a corrupt count cannot send the walk anywhere. Each
// piece is one positioned read: the walk reads four small pieces of every
// entry, and a buffered stream would refill its buffer after each seek.
class TPieceReader {
public:
    TPieceReader(const std::string& path, uint64_t size) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), size_(size)
    {
    }
    ~TPieceReader()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TPieceReader(const TPieceReader&) = delete;
    TPieceReader& operator=(const TPieceReader&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    bool Fits(uint64_t at, uint64_t n) const { return at <= size_ && n <= size_ - at; }
    bool Read(uint64_t at, void* into, size_t n)
    {
        if (!IsOpen() || !Fits(at, n))
            return false;
        auto* bytes = static_cast<char*>(into);
        while (n > 0) {
            const ssize_t got = ::pread(fd_, bytes, n, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            bytes += got;
            at += static_cast<uint64_t>(got);
            n -= static_cast<size_t>(got);
        }
        return true;
    }
    std::optional<uint16_t> Word(uint64_t at)
    {
        uint8_t bytes[2];
        if (!Read(at, bytes, sizeof bytes))
            return std::nullopt;
        return GetWordAt(bytes);
    }

private:
    int fd_;
    uint64_t size_;
};

// The end of the entry whose device record starts at offset, nothing when its
// record counts run beyond the end of the file.
std::optional<uint64_t> EntryEnd(TPieceReader& file, uint64_t offset)
{
    uint64_t at = offset + PicDeviceRecordSize;
    for (size_t recordSize : {DeviceOptionRecordSize, RegisterRecordSize, RamRangeRecordSize}) {
        const auto count = file.Word(at);
        if (!count)
            return std::nullopt;
        at += 2;
        const uint64_t bytes = uint64_t{*count} * recordSize;
        if (!file.Fits(at, bytes))
            return std::nullopt;
        at += bytes;
    }
    return at;
}

} // namespace

int TPicDatIndex::Refresh(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        known_ = false;
        return ldMissing;
    }
    const TStamp stamp{static_cast<uint64_t>(info.st_size), info.st_mtim.tv_sec, info.st_mtim.tv_nsec,
                       static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    if (known_ && path == path_ && stamp == stamp_)
        return result_;
    path_ = path;
    stamp_ = stamp;
    Walk();
    return result_;
}

void TPicDatIndex::Walk()
{
    ++generation_;
    ++fileReads_;
    names_.clear();
    places_.clear();
    cutShort_ = false;
    known_ = true;
    TPieceReader file(path_, stamp_.Size);
    if (!file.IsOpen()) {
        // Not readable now; the next look tries again.
        known_ = false;
        result_ = ldMissing;
        return;
    }
    const auto version = file.Word(0);
    if (!version || *version != PicDatVersion) {
        result_ = ldVersionMismatch;
        return;
    }
    result_ = ldLoaded;
    const auto count = file.Word(2);
    cutShort_ = !count;
    uint64_t offset = 4;
    for (uint16_t i = 0; count && i < *count; ++i) {
        std::array<uint8_t, DeviceNameFieldSize> nameField{};
        if (!file.Fits(offset, PicDeviceRecordSize) || !file.Read(offset, nameField.data(), nameField.size())) {
            cutShort_ = true;
            return;
        }
        const std::string name = DecodeDeviceName(nameField.data());
        names_.push_back(name);
        const auto end = EntryEnd(file, offset);
        if (!end) {
            cutShort_ = true;
            return;
        }
        places_.try_emplace(name, TPicDatEntryPlace{offset, *end - offset});
        offset = *end;
    }
}

const TPicDatEntryPlace* TPicDatIndex::Find(const std::string& name) const
{
    const auto it = places_.find(name);
    return it == places_.end() ? nullptr : &it->second;
}

std::vector<uint8_t> TPicDatIndex::ReadEntry(const TPicDatEntryPlace& place)
{
    ++fileReads_;
    TPieceReader file(path_, stamp_.Size);
    std::vector<uint8_t> bytes(place.Size);
    if (!file.Read(place.Offset, bytes.data(), bytes.size()))
        throw PrjIOError("PIC.DAT: the device entry cannot be read");
    return bytes;
}
