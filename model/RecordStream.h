#pragma once
// The record stream: the primitives through which every project, macro,
// clipboard and undo file is written and read. Little-endian, no padding,
// strings as a length byte and Windows-1252 characters.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// The one input/output error: a short read, a corrupt count or a failed write.
// A failed file operation carries its errno, which says why (0: the bytes
// themselves were at fault). A text with a character Windows-1252 cannot hold
// is refused with UnstorableTextError, its what() naming the character, before
// anything reaches the file.
class PrjIOError : public std::runtime_error {
public:
    explicit PrjIOError(const std::string& what, int errorNumber = 0) : std::runtime_error(what), errorNumber_(errorNumber) {}
    int ErrorNumber() const { return errorNumber_; }

private:
    int errorNumber_;
};

inline constexpr int UnstorableTextError = EILSEQ;

class TPrjWriter {
public:
    void WriteBuffer(const void* data, size_t n);
    void WriteShortString(const std::string& text); // UTF-8 in; cut to 255 characters; see PrjIOError
    void WriteBool(bool value) { WriteByte(value ? 1 : 0); }
    // The primitives are inline: saving a big plan writes them a million times.
    void WriteByte(uint8_t value) { bytes_.push_back(value); }
    void WriteWord(uint16_t value)
    {
        WriteByte(static_cast<uint8_t>(value));
        WriteByte(static_cast<uint8_t>(value >> 8));
    }
    void WriteLongInt(uint32_t value)
    {
        WriteWord(static_cast<uint16_t>(value));
        WriteWord(static_cast<uint16_t>(value >> 16));
    }

    // Room for that many bytes, so that a big plan's record is not moved
    // while it grows.
    void Reserve(size_t size) { bytes_.reserve(size); }

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    // The bytes written, handed over without a copy; the writer is empty after.
    std::vector<uint8_t> TakeBytes() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

class TPrjReader {
public:
    explicit TPrjReader(std::span<const uint8_t> data) : data_(data) {}

    void ReadBuffer(void* data, size_t n);
    std::string ReadShortString(); // UTF-8 out
    // The same into a string of the caller's, whose buffer it reuses.
    void ReadShortString(std::string& text);
    bool ReadBool() { return ReadByte() != 0; }
    // The primitives are inline: a big plan reads them a million times.
    uint8_t ReadByte()
    {
        Need(1);
        return data_[pos_++];
    }
    // The byte that many bytes ahead of the next one, not consumed.
    uint8_t PeekByte(size_t ahead) const;
    uint16_t ReadWord()
    {
        Need(2);
        const uint16_t value = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return value;
    }
    uint32_t ReadLongInt()
    {
        Need(4);
        const uint32_t value = data_[pos_] | (static_cast<uint32_t>(data_[pos_ + 1]) << 8)
            | (static_cast<uint32_t>(data_[pos_ + 2]) << 16) | (static_cast<uint32_t>(data_[pos_ + 3]) << 24);
        pos_ += 4;
        return value;
    }
    void SkipBytes(long n);

    size_t Position() const { return pos_; }
    size_t Remaining() const { return data_.size() - pos_; }

    // A file of the predecessor generation is being read: its "_HI" names
    // become today's "_1", and base records carry no reserved word.
    bool OldFormat = false;

private:
    void Need(size_t n) const
    {
        if (n > Remaining())
            ThrowShortRead();
    }
    [[noreturn]] static void ThrowShortRead();

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

// Fixed-size ShortString fields inside raw headers (capacity characters plus
// the length byte). Reading stops at the capacity; writing zeroes the rest.
std::string ReadShortStringField(const uint8_t* field, size_t capacity);
void WriteShortStringField(uint8_t* field, size_t capacity, const std::string& text);

// Little-endian fields inside raw headers.
uint16_t GetWordAt(const uint8_t* p);
uint32_t GetLongAt(const uint8_t* p);
void PutWordAt(uint8_t* p, uint16_t value);
void PutLongAt(uint8_t* p, uint32_t value);

// Whole files (model/WholeFile.cpp).
// A project or macro file of this size is far beyond any real plan.
constexpr size_t MaxProjectFileSize = 256u * 1024 * 1024;
// Reads a regular file of at most maxSize bytes. Anything else is refused
// before a byte is read: a directory (EISDIR), a device or pipe (ENODEV), a
// larger file (EFBIG), also one that grows while it is read.
std::vector<uint8_t> ReadWholeFile(const std::string& path, size_t maxSize = MaxProjectFileSize);
// Writes a complete new content. It goes to a temporary file of an
// unpredictable name, created exclusively beside the real file (a symbolic
// link is followed to its target), which takes the target's permissions and
// is renamed over it only after a complete write, so a failed save keeps the
// old file. A hard-linked target is overwritten in place once the temporary
// copy is complete, so its other names see the new content. A target without
// write permission is refused (EROFS), as is one that is not a regular file.
// A scratch file (an undo step, the clipboard) is not forced to the disk: it
// is worth nothing after a crash, and an edit of a big plan would wait for it.
enum class TFileDurability { Durable, Scratch };
void WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes,
                     TFileDurability durability = TFileDurability::Durable);
