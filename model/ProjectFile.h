#pragma once
// Project files (*.pic): a banner, two fixed headers, the element records and
// the node-link table. The writer writes the current generation; the reader
// accepts four generations, chosen by the banner.

#include "model/ProjectHeaders.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TPrjReader;
class TPrjWriter;

constexpr size_t ProjectSettingsSize = 589;
constexpr size_t ProjectInfoSize = 741;
constexpr size_t ProjectSettingsV41Size = 555;
constexpr uint32_t ProjectStamp = 241101;
constexpr uint32_t ProjectFormatVersion = 3;

// The banners of the four generations, newest first.
extern const char* const BannerCurrent;
extern const char* const BannerV43;
extern const char* const BannerV41;
extern const char* const BannerV20;

// The headers' byte layouts, field by field.
std::vector<uint8_t> EncodeProjectSettings(const TProjectSettings& settings);
TProjectSettings DecodeProjectSettings(const uint8_t* bytes);
// The 555-byte header 1 of V4.1 files; its Stamp is the project stamp.
TProjectSettings DecodeProjectSettingsV41(const uint8_t* bytes);
std::vector<uint8_t> EncodeProjectInfo(const TProjectInfo& info);
// Reads length bytes (at most the full header) over the cleared info.
TProjectInfo DecodeProjectInfo(const uint8_t* bytes, size_t length);

// A 256-byte password field: length byte, then the characters XOR FF hex.
std::string ReadPasswordField(const uint8_t* field);

// Days since 30 December 1899, the time as fraction.
double NowAsDateTime();

// The empty project: new-project defaults with the current time.
void SetNewProjectDefaults();
void ClearProjectInfo();

// A macro record reads its inner plan: a paste moves and selects only the
// top-level elements it brings, not the inside of a macro.
extern bool ReadingInnerPlan;

// Sets a flag for the length of a scope, also when the work inside throws.
class TFlagScope {
public:
    explicit TFlagScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~TFlagScope() { flag_ = before_; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& flag_;
    bool before_;
};

// The element list and the node links on the record stream.
void PrjWriteObjects(TPrjWriter& out);
// false when a type cannot be made or may not be pasted here.
bool PrjReadObjects(TPrjReader& in);
bool PrjReadObjectsOld(TPrjReader& in);
void PrjWriteNodeLinks(TPrjWriter& out);
// false when the table held pairs that could not be linked (they are dropped).
bool PrjReadNodeLinks(TPrjReader& in);
bool PrjReadNodeLinksOld(TPrjReader& in);

// The whole file in the current generation. Throws PrjIOError when it cannot
// be written; the previous file then stays as it was.
std::vector<uint8_t> WriteProjectBytes();
void WriteProjectFile(const std::string& path);

enum TProjectReadResult {
    prLoaded,
    prNotAProjectFile, // unknown banner (message 99)
    prWrongPassword,
    prNewerFormat,     // a newer format version (message 8)
    prNewerObjects,    // an element type this version cannot make (message 8)
    prDamaged,         // unreadable, truncated or corrupt content (DamagedFileMessage)
};

// "The file is damaged or unreadable!", with the file's name in front.
constexpr int DamagedFileMessage = 210;

// Reads a project file of any generation into the open project. A refused
// read leaves the plan and both headers as they were. fileName names the
// file in messages.
TProjectReadResult ReadProjectFile(const std::string& path);
TProjectReadResult ReadProjectBytes(const std::vector<uint8_t>& bytes, const std::string& fileName = "");
