/*
 * Builds project file images for reader tests. The current element and link sections come from the
 * project writer. WithHeader2Length reshapes a current file's header 2. Older generations are
 * assembled as a banner, then a zero-filled header 1 with fields at offsets that differ per
 * generation, then the element and link bytes. V20File writes the predecessor format field by
 * field through TPrjWriter.
 */
#include "support/ProjectBytes.h"

#include "model/ProjectFile.h"
#include "model/RecordStream.h"

#include <algorithm>
#include <cstring>
#include <string>

std::vector<uint8_t> ElementBytes()
{
    TPrjWriter out;
    PrjWriteObjects(out);
    return out.Bytes();
}

std::vector<uint8_t> LinkBytes()
{
    TPrjWriter out;
    PrjWriteNodeLinks(out);
    return out.Bytes();
}

std::vector<uint8_t> WithHeader2Length(const std::vector<uint8_t>& file, uint32_t length)
{
    // Requires the file to hold at least header2 + ProjectInfoSize bytes.
    const size_t header2 = 7 + ProjectSettingsSize;
    std::vector<uint8_t> out(file.begin(), file.begin() + header2);
    // Stores the new length at offset 7 + 545 in the copied header.
    PutLongAt(out.data() + 7 + 545, length);
    std::vector<uint8_t> body(length, 0);
    // The new header 2 keeps min(length, ProjectInfoSize) bytes of the old one and is zero beyond.
    // For example, length = ProjectInfoSize + 4 adds four zero bytes, while length 10 keeps only
    // the first ten.
    std::copy_n(file.begin() + header2, std::min<size_t>(length, ProjectInfoSize), body.begin());
    out.insert(out.end(), body.begin(), body.end());
    // The rest of the file after the original header 2 follows unchanged.
    out.insert(out.end(), file.begin() + header2 + ProjectInfoSize, file.end());
    return out;
}

namespace {

std::vector<uint8_t> Banner(const std::string& text)
{
    // A short string: one length byte, then the characters.
    std::vector<uint8_t> out{static_cast<uint8_t>(text.size())};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b, const std::vector<uint8_t>& c,
                          const std::vector<uint8_t>& d)
{
    // a is taken by value, so the first part is extended in place and returned.
    a.insert(a.end(), b.begin(), b.end());
    a.insert(a.end(), c.begin(), c.end());
    a.insert(a.end(), d.begin(), d.end());
    return a;
}

} // namespace

namespace {

// Length byte, then the characters XOR FF hex.
void PutPassword(uint8_t* field, const std::string& password)
{
    // The field needs password.size() + 1 bytes. For example, "AB" becomes 02 BE BD.
    field[0] = static_cast<uint8_t>(password.size());
    for (size_t i = 0; i < password.size(); ++i)
        field[1 + i] = static_cast<uint8_t>(password[i] ^ 0xFF);
}

} // namespace

namespace {

// Offsets of the header-1 fields an older file carries.
struct TOldLayout {
    // Byte offsets inside header 1, not counting the banner; Size is the whole header's length.
    size_t Size, Stamp, Version, Frequency, Password, ConfigWord1;
};

std::vector<uint8_t> OldFile(const char* banner, const TOldLayout& at, const std::vector<uint8_t>& elements,
                             const std::vector<uint8_t>& links, const TOldHeader& h)
{
    // Fields not listed in the layout stay zero.
    std::vector<uint8_t> header(at.Size, 0);
    uint8_t* p = header.data();
    WriteShortStringField(p, 255, h.Device);
    PutWordAt(p + at.Stamp, h.Stamp);
    // Major, minor and build occupy three consecutive bytes starting at Version.
    p[at.Version] = h.Major;
    p[at.Version + 1] = h.Minor;
    p[at.Version + 2] = h.Build;
    PutLongAt(p + at.Frequency, h.Frequency);
    PutPassword(p + at.Password, h.Password);
    PutWordAt(p + at.ConfigWord1, h.ConfigWord1);
    return Join(Banner(banner), header, elements, links);
}

} // namespace

// V4.3: the current header 1, with the project stamp in the word at 256.
std::vector<uint8_t> V43File(const std::vector<uint8_t>& elements, const std::vector<uint8_t>& links,
                             const TOldHeader& header)
{
    return OldFile(BannerV43, {589, 256, 258, 285, 289, 561}, elements, links, header);
}

// V4.1: 555 bytes; no stamp word after the device name, five configuration
// words before the password, the project stamp at the end.
std::vector<uint8_t> V41File(const std::vector<uint8_t>& elements, const std::vector<uint8_t>& links,
                             const TOldHeader& header)
{
    return OldFile(BannerV41, {555, 553, 256, 283, 297, 287}, elements, links, header);
}

// Writes the predecessor layout in the writer's order. This is a 1002-byte filler of AA hex, the
// stamp word, the password encoded like PutPassword, two identical date records and a row of zero
// flags. Then come two node records numbered 1 and 2 at x 100 and 200, and a closing byte and
// three words.
std::vector<uint8_t> V20File(uint16_t stamp, const std::string& password)
{
    TPrjWriter out;
    out.WriteShortString(BannerV20);
    const std::vector<uint8_t> skipped(1002, 0xAA);
    out.WriteBuffer(skipped.data(), skipped.size());
    out.WriteWord(stamp);
    for (int i = 0; i < 3; ++i)
        out.WriteByte(0);
    out.WriteByte(static_cast<uint8_t>(password.size()));
    for (char c : password)
        out.WriteByte(static_cast<uint8_t>(c ^ 0xFF));
    out.WriteBool(false);
    for (int i = 0; i < 3; ++i)
        out.WriteByte(0);
    for (int date = 0; date < 2; ++date) {
        out.WriteByte(24);
        out.WriteByte(12);
        out.WriteWord(2001);
        out.WriteByte(12);
        out.WriteByte(0);
    }
    out.WriteByte(0);
    out.WriteByte(0);
    for (int i = 0; i < 5; ++i)
        out.WriteBool(false);
    out.WriteShortString("0");
    for (uint16_t number = 1; number <= 2; ++number) {
        // The first byte of each record is its list type, and the second is the record's own type.
        out.WriteByte(4); // list: type
        out.WriteByte(4); // record: type
        out.WriteWord(static_cast<uint16_t>(100 * number));
        out.WriteWord(50);
        out.WriteByte(11); // page byte 11 means page 0
        out.WriteByte(0);
        // The word 11 and the record number follow the page bytes; the name CNT_HI is the same on
        // both nodes.
        out.WriteWord(11);
        out.WriteWord(number);
        out.WriteShortString("CNT_HI");
    }
    // These closing words name nodes 1 and 2, which the header describes as linked.
    out.WriteByte(0);
    out.WriteWord(1);
    out.WriteWord(2);
    out.WriteWord(0);
    return out.Bytes();
}
