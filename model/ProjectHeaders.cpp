// The two project headers and their fixed byte layouts.

#include "model/ProjectFile.h"

#include "model/Cp1252.h"
#include "model/RecordStream.h"

#include <algorithm>
#include <chrono>
#include <cstring>

TProjectSettings ProjectSettings;
TProjectInfo ProjectInfo;
std::string ProjectFileName;

namespace {

constexpr size_t LongStringCapacity = 255;
constexpr size_t NameCapacity = 64;

void PutDouble(uint8_t* p, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutLongAt(p, static_cast<uint32_t>(bits));
    PutLongAt(p + 4, static_cast<uint32_t>(bits >> 32));
}

double GetDouble(const uint8_t* p)
{
    const uint64_t bits = GetLongAt(p) | (static_cast<uint64_t>(GetLongAt(p + 4)) << 32);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The password's characters are stored XOR FF hex; its length byte is plain.
void WritePasswordField(uint8_t* field, const std::string& password)
{
    WriteShortStringField(field, LongStringCapacity, password);
    for (size_t i = 1; i <= field[0]; ++i)
        field[i] ^= 0xFF;
}

} // namespace

std::string ReadPasswordField(const uint8_t* field)
{
    uint8_t plain[LongStringCapacity + 1];
    std::memcpy(plain, field, sizeof plain);
    for (size_t i = 1; i <= plain[0]; ++i)
        plain[i] ^= 0xFF;
    return ReadShortStringField(plain, LongStringCapacity);
}

std::vector<uint8_t> EncodeProjectSettings(const TProjectSettings& s)
{
    std::vector<uint8_t> bytes(ProjectSettingsSize, 0);
    uint8_t* p = bytes.data();
    WriteShortStringField(p, LongStringCapacity, s.DeviceName);
    PutWordAt(p + 256, s.Stamp);
    p[258] = s.VersionMajor;
    p[259] = s.VersionMinor;
    p[260] = s.VersionBuild;
    p[261] = s.AutoIncrement;
    PutDouble(p + 262, s.Created);
    PutDouble(p + 270, s.LastChange);
    PutWordAt(p + 278, s.UserRamStart);
    PutWordAt(p + 280, s.UserRamEnd);
    p[282] = s.PortBPullUps;
    p[283] = s.Watchdog;
    p[284] = s.OscCalibration;
    PutLongAt(p + 285, s.OscFrequency);
    WritePasswordField(p + 289, s.Password);
    PutLongAt(p + 545, ProjectInfoSize);
    for (size_t i = 0; i < s.ConfigWords.size(); ++i)
        PutWordAt(p + 561 + 2 * i, s.ConfigWords[i]);
    return bytes;
}

namespace {

// Where header 1 of a generation keeps its fields. The run from the version
// to the oscillator frequency has the same shape in every generation.
struct THeader1Layout {
    size_t Stamp;
    size_t Version;
    size_t Password;
    size_t ConfigWords;
    size_t ConfigWordCount;
};

constexpr THeader1Layout currentLayout{256, 258, 289, 561, 14};
// V4.1: no stamp word behind the device name, five configuration words
// before the password, the project stamp at the end.
constexpr THeader1Layout v41Layout{553, 256, 297, 287, 5};

TProjectSettings DecodeSettings(const uint8_t* p, const THeader1Layout& at)
{
    TProjectSettings s;
    s.DeviceName = ReadShortStringField(p, LongStringCapacity);
    s.Stamp = GetWordAt(p + at.Stamp);
    const uint8_t* v = p + at.Version;
    s.VersionMajor = v[0];
    s.VersionMinor = v[1];
    s.VersionBuild = v[2];
    s.AutoIncrement = v[3];
    s.Created = GetDouble(v + 4);
    s.LastChange = GetDouble(v + 12);
    s.UserRamStart = GetWordAt(v + 20);
    s.UserRamEnd = GetWordAt(v + 22);
    s.PortBPullUps = v[24];
    s.Watchdog = v[25];
    s.OscCalibration = v[26];
    s.OscFrequency = GetLongAt(v + 27);
    s.Password = ReadPasswordField(p + at.Password);
    for (size_t i = 0; i < at.ConfigWordCount; ++i)
        s.ConfigWords[i] = GetWordAt(p + at.ConfigWords + 2 * i);
    return s;
}

} // namespace

TProjectSettings DecodeProjectSettings(const uint8_t* p) { return DecodeSettings(p, currentLayout); }

TProjectSettings DecodeProjectSettingsV41(const uint8_t* p) { return DecodeSettings(p, v41Layout); }

std::vector<uint8_t> EncodeProjectInfo(const TProjectInfo& info)
{
    std::vector<uint8_t> bytes(ProjectInfoSize, 0);
    uint8_t* p = bytes.data();
    PutLongAt(p, info.Stamp);
    PutLongAt(p + 4, info.Reserved);
    p[8] = info.InternalOsc;
    WriteShortStringField(p + 9, NameCapacity, info.InternalOscRegister);
    PutLongAt(p + 74, info.InternalOscValue);
    PutLongAt(p + 78, info.InternalOscMask);
    PutLongAt(p + 82, info.InternalOscMultiplier);
    for (size_t k = 0; k < info.CcpPins.size(); ++k)
        WriteShortStringField(p + 86 + 65 * k, NameCapacity, info.CcpPins[k]);
    PutLongAt(p + 736, info.FormatVersion);
    p[740] = info.VersionAsUserId;
    return bytes;
}

TProjectInfo DecodeProjectInfo(const uint8_t* bytes, size_t length)
{
    // A shorter header leaves the fields behind its end cleared; an empty one
    // may come with no bytes at all.
    std::vector<uint8_t> full(ProjectInfoSize, 0);
    std::copy_n(bytes, std::min(length, ProjectInfoSize), full.begin());
    const uint8_t* p = full.data();
    TProjectInfo info;
    info.Stamp = GetLongAt(p);
    info.Reserved = GetLongAt(p + 4);
    info.InternalOsc = p[8];
    info.InternalOscRegister = ReadShortStringField(p + 9, NameCapacity);
    info.InternalOscValue = GetLongAt(p + 74);
    info.InternalOscMask = GetLongAt(p + 78);
    info.InternalOscMultiplier = GetLongAt(p + 82);
    for (size_t k = 0; k < info.CcpPins.size(); ++k)
        info.CcpPins[k] = ReadShortStringField(p + 86 + 65 * k, NameCapacity);
    info.FormatVersion = GetLongAt(p + 736);
    info.VersionAsUserId = p[740];
    return info;
}

double NowAsDateTime()
{
    using namespace std::chrono;
    // 25569 days lie between 30 December 1899 and 1 January 1970.
    const double seconds = duration<double>(system_clock::now().time_since_epoch()).count();
    return 25569.0 + seconds / 86400.0;
}

void SetNewProjectDefaults()
{
    ProjectSettings = TProjectSettings{};
    ProjectSettings.Created = ProjectSettings.LastChange = NowAsDateTime();
    ClearProjectInfo();
}

void ClearProjectInfo()
{
    // The version-as-user-ID flag is not part of the clearing: it is the
    // project's choice, which a reader or a new project sets itself.
    const uint8_t versionAsUserId = ProjectInfo.VersionAsUserId;
    ProjectInfo = TProjectInfo{};
    ProjectInfo.VersionAsUserId = versionAsUserId;
}
