// Reading and writing whole project files of every generation.

#include "model/ProjectFile.h"

#include "model/DFehler.h"
#include "model/DeviceConfig.h"
#include "model/FileErrors.h"
#include "model/Dialogs.h"
#include "blocks/logic/OLegacy.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/RecordStream.h"

#include <utility>

const char* const BannerCurrent = "Tovira";
const char* const BannerV43 = "Tovira 4.3";
const char* const BannerV41 = "Tovira 4.1";
const char* const BannerV20 = "Tovira 2.0";

bool ReadingInnerPlan = false;

void PrjWriteObjects(TPrjWriter& out)
{
    for (const auto& element : ObjList) {
        out.WriteByte(element->Typ);
        element->Save(out);
    }
    out.WriteByte(0);
}

namespace {

// In paste mode, macros and labels cannot go inside a macro and macro pins
// only go there.
bool MayPaste(int type)
{
    if (InMacro)
        return type != otSPL && type != otMacro;
    return type != otMacroEingang && type != otMacroAusgang;
}

} // namespace

bool PrjReadObjects(TPrjReader& in)
{
    for (;;) {
        const uint8_t type = in.ReadByte();
        if (type == 0)
            return true;
        if (PasteMode && !MayPaste(type & 0x7F))
            return false;
        TOBauteil* element = CreateObjectByType(type, 0, 0);
        if (!element)
            return false;
        element->Load(in);
    }
}

bool PrjReadObjectsOld(TPrjReader& in)
{
    for (;;) {
        const uint8_t type = in.ReadByte();
        if (type == 0)
            return true;
        TOBauteil* element = CreateObjectByType(type, 0, 0);
        if (!element)
            return false;
        element->LoadOld(in);
        if (PasteMode)
            element->Page = CurrentPage;
    }
}

std::vector<uint8_t> WriteProjectBytes()
{
    TProjectSettings settings = ProjectSettings;
    settings.Stamp = 0;
    settings.LastChange = NowAsDateTime();
    TProjectInfo info = ProjectInfo;
    info.Stamp = ProjectStamp;
    info.FormatVersion = ProjectFormatVersion;

    // Saves and undo snapshots follow each other with plans of about the same size.
    static size_t lastSize = 0;
    TPrjWriter out;
    out.Reserve(lastSize + lastSize / 8);
    out.WriteShortString(BannerCurrent);
    const std::vector<uint8_t> header1 = EncodeProjectSettings(settings);
    out.WriteBuffer(header1.data(), header1.size());
    const std::vector<uint8_t> header2 = EncodeProjectInfo(info);
    out.WriteBuffer(header2.data(), header2.size());
    PrjWriteObjects(out);
    PrjWriteNodeLinks(out);
    lastSize = out.Bytes().size();
    return out.TakeBytes();
}

void WriteProjectFile(const std::string& path)
{
    const double lastChange = NowAsDateTime();
    std::vector<uint8_t> bytes = WriteProjectBytes();
    WriteFileAtomic(path, bytes);
    // Only a complete save changes the project in memory.
    ProjectSettings.Stamp = 0;
    ProjectSettings.LastChange = lastChange;
    ProjectInfo.Stamp = ProjectStamp;
    ProjectInfo.FormatVersion = ProjectFormatVersion;
    ProjectUnchanged = 1;
}

namespace {

bool PasswordAccepted(const std::string& password)
{
    if (password.empty())
        return true;
    TDialogOpener* opener = DialogOpener();
    std::string entry;
    return opener && opener->AskPassword(entry) && entry == password;
}

// The element records and links behind the headers. Older generations read
// the links even when the element list ended early.
TProjectReadResult ReadPlan(TPrjReader& in, bool& linksDamaged)
{
    LoadProjectDevice();
    if (!PrjReadObjects(in))
        return prNewerObjects;
    linksDamaged = !PrjReadNodeLinks(in);
    return prLoaded;
}

TProjectReadResult ReadCurrent(TPrjReader& in, bool& linksDamaged)
{
    uint8_t header1[ProjectSettingsSize];
    in.ReadBuffer(header1, sizeof header1);
    TProjectSettings settings = DecodeProjectSettings(header1);
    if (!PasswordAccepted(settings.Password))
        return prWrongPassword;
    const uint32_t length2 = GetLongAt(header1 + 545);
    std::vector<uint8_t> header2(std::min<uint32_t>(length2, ProjectInfoSize));
    in.ReadBuffer(header2.data(), header2.size());
    if (length2 > ProjectInfoSize)
        in.SkipBytes(static_cast<long>(length2 - ProjectInfoSize));
    TProjectInfo info = DecodeProjectInfo(header2.data(), header2.size());
    if (info.FormatVersion > ProjectFormatVersion) {
        ShowError(8, mkHint);
        return prNewerFormat;
    }
    ProjectSettings = settings;
    ProjectInfo = info;
    return ReadPlan(in, linksDamaged);
}

// The older generations have no header 2: header 1 carries the project
// stamp and the device, settings and password as the current one does.
TProjectReadResult ReadV4x(TPrjReader& in, size_t headerSize, TProjectSettings (*decode)(const uint8_t*),
                           bool& linksDamaged)
{
    std::vector<uint8_t> header(headerSize);
    in.ReadBuffer(header.data(), header.size());
    TProjectSettings settings = decode(header.data());
    if (!PasswordAccepted(settings.Password))
        return prWrongPassword;
    ProjectInfo.Stamp = settings.Stamp;
    settings.Stamp = 0;
    ProjectSettings = settings;
    return ReadPlan(in, linksDamaged);
}

double OldDate(TPrjReader& in, double fallback)
{
    const uint8_t day = in.ReadByte();
    const uint8_t month = in.ReadByte();
    const uint16_t year = in.ReadWord();
    const uint8_t hour = in.ReadByte();
    const uint8_t minute = in.ReadByte();
    if (year < 1900 || year > 2300 || month < 1 || month > 12 || day < 1 || day > 31)
        return fallback;
    // Days from 30 December 1899 by the civil calendar.
    const int y = month <= 2 ? year - 1 : year;
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int m = month <= 2 ? month + 9 : month - 3;
    const int dayOfYear = (153 * m + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const int daysSince1970 = era * 146097 + dayOfEra - 719468;
    return 25569.0 + daysSince1970 + (hour * 60 + minute) / 1440.0;
}

TProjectReadResult ReadV20(TPrjReader& in, bool& linksDamaged)
{
    in.OldFormat = true;
    in.SkipBytes(1002);
    const uint16_t stamp = in.ReadWord();
    in.SkipBytes(3);
    uint8_t passwordField[256] = {};
    passwordField[0] = in.ReadByte();
    in.ReadBuffer(passwordField + 1, passwordField[0]);
    const std::string password = ReadPasswordField(passwordField);
    if (!PasswordAccepted(password))
        return prWrongPassword;
    in.SkipBytes(4);
    const double now = NowAsDateTime();
    const double created = OldDate(in, now);
    const double lastChange = OldDate(in, now);
    in.SkipBytes(1);
    // This generation stores no device, clock or configuration: the project
    // keeps the new-project defaults the reading started from, with the
    // device's own configuration, as a new project has it.
    ProjectSettings.Password = password;
    ProjectSettings.Created = created;
    ProjectSettings.LastChange = lastChange;
    LoadProjectDevice();
    SetDefaultConfigWords();
    in.SkipBytes(6);
    in.ReadShortString();
    if (!PrjReadObjectsOld(in))
        return prNewerObjects;
    linksDamaged = !PrjReadNodeLinksOld(in);
    ProjectInfo.Stamp = stamp;
    return prLoaded;
}

} // namespace

TProjectReadResult ReadProjectBytes(const std::vector<uint8_t>& bytes, const std::string& fileName)
{
    TPrjReader in(bytes);
    std::string banner;
    try {
        banner = in.ReadShortString();
    } catch (const PrjIOError&) {
    }
    const bool current = banner == BannerCurrent;
    const bool v43 = banner == BannerV43;
    const bool v41 = banner == BannerV41;
    const bool v20 = banner == BannerV20;
    if (!current && !v43 && !v41 && !v20) {
        ShowError(99, mkError);
        return prNotAProjectFile;
    }

    // The plan is read into an empty list; the open project comes back whole
    // when the read is refused.
    const TProjectSettings oldSettings = ProjectSettings;
    const TProjectInfo oldInfo = ProjectInfo;
    TObjList oldPlan = std::exchange(ObjList, TObjList{});
    // Each generation fills in what it stores; everything else takes the
    // new-project defaults, never what the project open before had.
    ProjectSettings = TProjectSettings{};
    ProjectInfo = TProjectInfo{};

    TProjectReadResult result;
    bool linksDamaged = false;
    try {
        if (current)
            result = ReadCurrent(in, linksDamaged);
        else if (v43)
            result = ReadV4x(in, ProjectSettingsSize, DecodeProjectSettings, linksDamaged);
        else if (v41)
            result = ReadV4x(in, ProjectSettingsV41Size, DecodeProjectSettingsV41, linksDamaged);
        else
            result = ReadV20(in, linksDamaged);
    } catch (const PrjIOError&) {
        result = prDamaged;
    }

    ProjectUnchanged = 1;
    if (result != prLoaded) {
        if (result == prNewerObjects)
            ShowError(8, mkHint);
        else if (result == prDamaged)
            ShowError(DamagedFileMessage, mkError, fileName);
        ObjList.Clear();
        ObjList = std::move(oldPlan);
        ProjectSettings = oldSettings;
        ProjectInfo = oldInfo;
        LoadProjectDevice();
        return result;
    }
    // The old plan is torn down while it is still the current list: what its
    // elements do on the way out (a bus base or a source label renaming
    // itself, so that its followers see they lost it) must not reach the
    // plan just read, whose elements follow the same names.
    TObjList loaded = std::exchange(ObjList, std::move(oldPlan));
    ObjList.Clear();
    ObjList = std::move(loaded);
    // The plan is there; only the wires the table could not name are missing.
    if (linksDamaged)
        ShowError(DamagedFileMessage, mkHint, fileName);
    if (!v20 && DeleteLegacyObjects()) {
        ShowError(87, mkNotice);
        ProjectUnchanged = 0;
    }
    return prLoaded;
}

TProjectReadResult ReadProjectFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    try {
        bytes = ReadWholeFile(path);
    } catch (const PrjIOError& error) {
        ReportReadFailure(path, error);
        return prDamaged;
    }
    return ReadProjectBytes(bytes, path);
}
