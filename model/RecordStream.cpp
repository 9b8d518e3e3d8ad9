/*
 * Serializes project data. TPrjWriter appends bytes to a vector, and TPrjReader reads from data_
 * at pos_, checking bounds through Need. Short strings are a length byte followed by CP1252 bytes,
 * and text that CP1252 cannot hold throws PrjIOError. Fixed-size header fields and little-endian
 * words and longs are accessed directly by pointer.
 */
#include "model/RecordStream.h"

#include "model/Cp1252.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// A text the file cannot hold is refused, never stored changed.
std::string StoredBytes(std::string_view text)
{
    if (std::string outside = FirstCharOutsideCp1252(text); !outside.empty())
        throw PrjIOError(outside, UnstorableTextError);
    return Utf8ToCp1252(text);
}

} // namespace

void TPrjWriter::WriteBuffer(const void* data, size_t n)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), bytes, bytes + n);
}

void TPrjWriter::WriteShortString(const std::string& text)
{
    // ASCII needs no conversion.
    const bool ascii = IsAscii(text);
    const std::string converted = ascii ? std::string() : StoredBytes(text);
    const std::string_view bytes = ascii ? std::string_view(text) : std::string_view(converted);
    // Truncation counts bytes after conversion, so at most 255 bytes are written.
    const size_t length = std::min<size_t>(bytes.size(), 255);
    WriteByte(static_cast<uint8_t>(length));
    WriteBuffer(bytes.data(), length);
}

void TPrjReader::ThrowShortRead() { throw PrjIOError("Read beyond end of file"); }

void TPrjReader::ReadBuffer(void* data, size_t n)
{
    Need(n);
    if (n > 0)
        std::memcpy(data, data_.data() + pos_, n);
    pos_ += n;
}

std::string TPrjReader::ReadShortString()
{
    std::string text;
    ReadShortString(text);
    return text;
}

void TPrjReader::ReadShortString(std::string& text)
{
    const uint8_t length = ReadByte();
    Need(length);
    const std::string_view raw(reinterpret_cast<const char*>(data_.data() + pos_), length);
    pos_ += length;
    // In the old format, "CNT_HI" is read as "CNT_1".
    if (OldFormat && raw.ends_with("_HI"))
        Cp1252ToUtf8(std::string(raw.substr(0, raw.size() - 3)) + "_1", text);
    else
        Cp1252ToUtf8(raw, text);
}

uint8_t TPrjReader::PeekByte(size_t ahead) const
{
    // The check covers the peeked byte itself, and pos_ does not move.
    Need(ahead + 1);
    return data_[pos_ + ahead];
}

void TPrjReader::SkipBytes(long n)
{
    // A zero or negative count is ignored.
    if (n <= 0)
        return;
    Need(static_cast<size_t>(n));
    pos_ += static_cast<size_t>(n);
}

std::string ReadShortStringField(const uint8_t* field, size_t capacity)
{
    // The length byte is clamped to the capacity, so 200 with capacity 64 reads 64 bytes.
    const size_t length = std::min<size_t>(field[0], capacity);
    return Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(field + 1), length));
}

void WriteShortStringField(uint8_t* field, size_t capacity, const std::string& text)
{
    std::string bytes = StoredBytes(text);
    if (bytes.size() > capacity)
        bytes.resize(capacity);
    // The whole field is zeroed first, so the bytes after the text are always 0.
    std::memset(field, 0, capacity + 1);
    field[0] = static_cast<uint8_t>(bytes.size());
    std::memcpy(field + 1, bytes.data(), bytes.size());
}

// The bytes 0x34 0x12 give 0x1234.
uint16_t GetWordAt(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t GetLongAt(const uint8_t* p)
{
    return GetWordAt(p) | (static_cast<uint32_t>(GetWordAt(p + 2)) << 16);
}

void PutWordAt(uint8_t* p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

void PutLongAt(uint8_t* p, uint32_t value)
{
    PutWordAt(p, static_cast<uint16_t>(value));
    PutWordAt(p + 2, static_cast<uint16_t>(value >> 16));
}
