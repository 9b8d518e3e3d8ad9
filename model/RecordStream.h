#pragma once
// The record stream: the primitives through which every project, macro,
// clipboard and undo file is written and read. Little-endian, no padding,
// strings as a length byte and Windows-1252 characters.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// The one input/output error: a short read, a corrupt count or a failed write.
class PrjIOError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TPrjWriter {
public:
    void WriteBuffer(const void* data, size_t n);
    void WriteShortString(const std::string& text); // UTF-8 in; cut to 255 characters
    void WriteBool(bool value);
    void WriteByte(uint8_t value);
    void WriteWord(uint16_t value);
    void WriteLongInt(uint32_t value);

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

class TPrjReader {
public:
    explicit TPrjReader(std::span<const uint8_t> data) : data_(data) {}

    void ReadBuffer(void* data, size_t n);
    std::string ReadShortString(); // UTF-8 out
    bool ReadBool();
    uint8_t ReadByte();
    // The byte that many bytes ahead of the next one, not consumed.
    uint8_t PeekByte(size_t ahead) const;
    uint16_t ReadWord();
    uint32_t ReadLongInt();
    void SkipBytes(long n);

    size_t Position() const { return pos_; }
    size_t Remaining() const { return data_.size() - pos_; }

    // A file of the predecessor generation is being read: its "_HI" names
    // become today's "_1", and base records carry no reserved word.
    bool OldFormat = false;

private:
    void Need(size_t n) const;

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

// Whole files. Writing goes to a temporary file beside the target that is
// renamed over it only after a complete write, so a failed save keeps the old file.
std::vector<uint8_t> ReadWholeFile(const std::string& path);
void WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes);
