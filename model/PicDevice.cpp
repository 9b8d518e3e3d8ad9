/*
 * Loads one device from the PIC.DAT database into the shared globals PicDevice, DeviceOptions and
 * RamMap, and answers register look-ups against that RAM map. LoadDevice refreshes the file index
 * and takes the device's entry from a one-entry cache or decodes it from the file. ApplyEntry then
 * rebuilds the RAM map from the registers, the RAM ranges, the user range and the W-save byte, in
 * that order. FindRegister tries a live TRegisterIndex first, then remembered addresses, then a
 * walk of the map. TRegisterIndex objects nest through activeRegisterIndex, so they must end in
 * the reverse order of their creation.
 */
#include "model/PicDevice.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "model/DFehler.h"
#include "model/PicDatIndex.h"
#include "model/PicDatRecord.h"
#include "model/ProjectHeaders.h"
#include "model/RecordStream.h"

namespace {

constexpr int DeviceNotFoundMessage = 95; // "not found!"
constexpr const char* VersionMismatchItem = "PIC.DAT version mismatch";
constexpr const char* PicDatFileName = "PIC.DAT";

#ifndef TOVIRA_DATA_DIR
#define TOVIRA_DATA_DIR "/usr/share/tovira"
#endif

// One device entry fully decoded: the device record and its three record lists in file order. It
// stays apart from the globals until ApplyEntry copies it in.
struct TDeviceEntry {
    TPicDevice Device;
    std::vector<TDeviceOption> Options;
    std::vector<TRegisterRecord> Registers;
    std::vector<TRamRangeRecord> Ranges;
};

// A record count followed by its records; the count is checked against the
// bytes left so a corrupt count cannot make us allocate or loop for nothing.
template <class Record, class DecodeFn>
std::vector<Record> ReadRecords(TPrjReader& reader, size_t size, DecodeFn decode)
{
    // For example, a count of 65535 register records asks for 65535 * 140 = 9,174,900 bytes, so
    // any smaller remainder throws before anything is reserved.
    const uint16_t count = reader.ReadWord();
    if (static_cast<size_t>(count) * size > reader.Remaining())
        throw PrjIOError("PIC.DAT: record count beyond the end of the file");
    std::vector<Record> records;
    records.reserve(count);
    // One buffer is reused for every record, and each decode reads exactly size bytes from it.
    std::vector<uint8_t> buffer(size);
    for (uint16_t i = 0; i < count; ++i) {
        reader.ReadBuffer(buffer.data(), size);
        records.push_back(decode(buffer.data()));
    }
    return records;
}

TPicDevice ReadDeviceRecord(TPrjReader& reader)
{
    std::vector<uint8_t> record(PicDeviceRecordSize);
    reader.ReadBuffer(record.data(), record.size());
    return DecodeDeviceRecord(record.data());
}

TDeviceEntry ReadEntryAfterRecord(TPrjReader& reader, TPicDevice device)
{
    TDeviceEntry entry;
    entry.Device = std::move(device);
    // Options, registers and ranges follow the device record in this fixed order, so these three
    // reads cannot be reordered.
    entry.Options = ReadRecords<TDeviceOption>(reader, DeviceOptionRecordSize, DecodeDeviceOption);
    entry.Registers = ReadRecords<TRegisterRecord>(reader, RegisterRecordSize, DecodeRegisterRecord);
    entry.Ranges = ReadRecords<TRamRangeRecord>(reader, RamRangeRecordSize, DecodeRamRangeRecord);
    return entry;
}

// The whole text as an unsigned decimal, or nothing. "300" gives 300, while "12a", "-3" and values
// beyond 64 bits give nothing.
std::optional<uint64_t> DecimalNumber(const std::string& text)
{
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// A decimal RAM address that lies inside the RAM map, or nothing.
std::optional<size_t> RamAddress(const std::string& text)
{
    const auto value = DecimalNumber(text);
    // The last map index is 8191, so "8192" or anything larger gives nothing.
    if (!value || *value >= RamMapSize)
        return std::nullopt;
    return static_cast<size_t>(*value);
}

// Clamps an inclusive range end to the map, so loops running up to it stay inside RamMap; for
// example, 9000 becomes 8191.
size_t LastMapIndex(uint64_t last) { return static_cast<size_t>(std::min<uint64_t>(last, RamMapSize - 1)); }

void ResetRamMap()
{
    for (TRamMapEntry& entry : RamMap)
        entry = TRamMapEntry{};
}

// The steps run in order, and later ones override earlier ones on shared bytes. Registers mark
// named special bytes, RAM ranges then mark their bytes free with a range number, the user range
// takes its bytes out (Range 0, not free), and the W-save byte leaves the free pool last. Records
// whose address is unreadable or outside the map are skipped.
void ApplyEntry(const TDeviceEntry& entry, size_t userFirst, size_t userLast)
{
    ResetRamMap();
    PicDevice = entry.Device;
    DeviceOptions = entry.Options;
    for (const TRegisterRecord& reg : entry.Registers) {
        const auto address = RamAddress(reg.Address);
        if (!address)
            continue;
        TRamMapEntry& cell = RamMap[*address];
        cell.Names = reg.Names;
        cell.Special = 1;
        cell.Free = 0;
        cell.BankMask = static_cast<int32_t>(reg.BankMask);
    }
    // Range k is stored as k + 1, so the first range is 1; 0 stays for reserved bytes and -1 for
    // none.
    for (size_t k = 0; k < entry.Ranges.size(); ++k) {
        const auto first = RamAddress(entry.Ranges[k].First);
        const auto last = DecimalNumber(entry.Ranges[k].Last);
        if (!first || !last)
            continue;
        // Only First must lie in the map, because Last is clamped: a range 8000..9000 covers
        // 8000..8191. When First is above Last, no byte is marked.
        for (size_t a = *first; a <= LastMapIndex(*last); ++a) {
            RamMap[a].BankMask = static_cast<int32_t>(entry.Ranges[k].BankMask);
            RamMap[a].Special = 0;
            RamMap[a].Free = 1;
            RamMap[a].Range = static_cast<int32_t>(k + 1);
        }
    }
    // A userFirst of 0 means no user range; a reversed range or a start past the map is ignored.
    if (userFirst != 0 && userLast >= userFirst && userFirst < RamMapSize) {
        for (size_t a = userFirst; a <= LastMapIndex(userLast); ++a) {
            RamMap[a].Special = 0;
            RamMap[a].Free = 0;
            RamMap[a].Range = 0;
        }
    }
    // An unreadable W-save text or address 0 leaves the map as the ranges made it.
    if (const auto wsave = RamAddress(PicDevice.WSaveAddress); wsave && *wsave != 0) {
        RamMap[*wsave].Free = 0;
        RamMap[*wsave].Range = 0;
        RamMap[*wsave].Names = "_WSAV";
    }
}

// HighestRamAddress is 16-bit and may exceed the map, so it is clamped; for example, 65535 becomes
// 8191.
size_t HighestMapIndex() { return LastMapIndex(PicDevice.HighestRamAddress); }

// Calls fn for every ";" field of text; stops when fn returns true.
template <class Fn>
bool ForEachName(std::string_view text, Fn fn)
{
    // Because the test is start <= size, empty text yields one empty field, and "A;B;" yields "A",
    // "B" and "". The result is true only when fn stopped the walk.
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (fn(text.substr(start, end - start)))
            return true;
        start = end + 1;
    }
    return false;
}

// The path of the running program comes from the /proc/self/exe link; when that link cannot be
// read, the result is empty.
std::string ProgramFolderPicDat()
{
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return (exe.parent_path() / PicDatFileName).string();
}

// PIC.DAT beside the program wins, then the installed data folder. When neither is a regular file,
// the path beside the program is kept if known, otherwise the installed one.
std::string FindPicDatPath()
{
    std::error_code error;
    const std::string besideProgram = ProgramFolderPicDat();
    if (!besideProgram.empty() && std::filesystem::is_regular_file(besideProgram, error))
        return besideProgram;
    const std::string installed = std::string(TOVIRA_DATA_DIR) + "/" + PicDatFileName;
    if (std::filesystem::is_regular_file(installed, error))
        return installed;
    return besideProgram.empty() ? installed : besideProgram;
}

} // namespace

TPicDevice PicDevice;
std::vector<TDeviceOption> DeviceOptions;
std::array<TRamMapEntry, RamMapSize> RamMap;
bool BankSwitching = false;
bool PageSwitching = false;
bool Core12Bit = false;
bool Core14Bit = false;
bool Core14BitEnh = false;
bool Core16Bit = false;
// This path is computed once, during static initialisation.
std::string PicDatPath = FindPicDatPath();

void FreeDeviceOptions() { DeviceOptions.clear(); }

// The whole entry is read and decoded before ApplyEntry touches a global, so a PrjIOError from the
// reader leaves the globals unchanged.
void ReadDeviceEntry(TPrjReader& reader)
{
    TPicDevice device = ReadDeviceRecord(reader);
    ApplyEntry(ReadEntryAfterRecord(reader, std::move(device)), ProjectSettings.UserRamStart,
               ProjectSettings.UserRamEnd);
}

namespace {

// Its Generation value is stored with lastEntry, so a cached entry is reused only under the
// generation it was read in.
TPicDatIndex picDat;
// The last device read from the file, kept so that loading it again (every
// RAM allocation does) neither reads nor decodes anything.
std::optional<TDeviceEntry> lastEntry;
uint64_t lastEntryGeneration = 0;

// The named device's entry, read and decoded only when it is not the last one.
const TDeviceEntry* DeviceEntry(const std::string& name)
{
    // Reuse needs a cached entry, the same index generation and exactly the same device name.
    if (lastEntry && lastEntryGeneration == picDat.Generation() && lastEntry->Device.Name == name)
        return &*lastEntry;
    const TPicDatEntryPlace* place = picDat.Find(name);
    if (!place)
        return nullptr;
    // The cache is emptied before the read, so a throw while decoding leaves no entry behind for a
    // later call.
    lastEntry.reset();
    const std::vector<uint8_t> bytes = picDat.ReadEntry(*place);
    TPrjReader reader(bytes);
    TPicDevice device = ReadDeviceRecord(reader);
    lastEntry = ReadEntryAfterRecord(reader, std::move(device));
    lastEntryGeneration = picDat.Generation();
    return &*lastEntry;
}

} // namespace

int LoadDevice(const std::string& name)
{
    // PicDevice is reset first, so every failing return leaves the default device record in it.
    PicDevice = TPicDevice{};
    const int state = picDat.Refresh(PicDatPath);
    if (state != ldLoaded)
        return state;
    try {
        if (const TDeviceEntry* entry = DeviceEntry(name)) {
            ApplyEntry(*entry, ProjectSettings.UserRamStart, ProjectSettings.UserRamEnd);
            return ldLoaded;
        }
    } catch (const PrjIOError&) {
        // An entry that fails to decode is reported the same way as a wrong version word.
        PicDevice = TPicDevice{};
        return ldVersionMismatch;
    }
    // A corrupt entry before the device's own hides it.
    if (picDat.CutShort())
        return ldVersionMismatch;
    // Loading some other device in its place would generate code for the wrong chip.
    ResetRamMap();
    // When the device is not found, the options are emptied along with the RAM map, so nothing of
    // an earlier device remains.
    FreeDeviceOptions();
    ShowError(DeviceNotFoundMessage, mkError, name);
    return ldNotFound;
}

uint64_t PicDatFileReads() { return picDat.FileReads(); }

void LoadProjectDevice()
{
    // The flags follow PicDevice whatever LoadDevice returned. After a failed load, the default
    // record (RamBanks 0, RomPages 1, CoreFamily cfMidRange) sets only Core14Bit.
    LoadDevice(ProjectSettings.DeviceName);
    BankSwitching = PicDevice.RamBanks > 1;
    PageSwitching = PicDevice.RomPages > 1;
    Core12Bit = PicDevice.CoreFamily == cfBaseline;
    Core14Bit = PicDevice.CoreFamily == cfMidRange;
    Core14BitEnh = PicDevice.CoreFamily == cfEnhanced;
    Core16Bit = PicDevice.CoreFamily == cfPic18;
}

namespace {

// True when name equals one whole ";" field of the names at address a, so "PORTA" does not match a
// field "PORTAB".
bool HoldsName(size_t a, const std::string& name)
{
    const std::string& names = RamMap[a].Names;
    // Each new variable is looked for in the whole map first: most bytes hold
    // no name, or only shorter ones, and need no splitting.
    if (names.size() < name.size())
        return false;
    return ForEachName(names, [&](std::string_view field) { return field == name; });
}

// Every instruction on a register looks its bank up, so addresses found are
// remembered. A remembered address is used only while its entry still holds
// the name; names are unique in the map, so that is the first address too.
std::unordered_map<std::string, size_t> foundRegisters;

// The innermost live index, or null; each constructor pushes itself here, and its destructor
// restores outer_.
TRegisterIndex* activeRegisterIndex = nullptr;

} // namespace

// The index is built from the map as it stands, noting every field of every one of the 8192
// entries in one pass.
TRegisterIndex::TRegisterIndex() : outer_(activeRegisterIndex)
{
    for (size_t a = 0; a < RamMapSize; ++a)
        ForEachName(RamMap[a].Names, [&](std::string_view field) {
            Note(a, field);
            return false;
        });
    activeRegisterIndex = this;
}

TRegisterIndex::~TRegisterIndex() { activeRegisterIndex = outer_; }

std::optional<size_t> TRegisterIndex::Find(const std::string& name) const
{
    const auto found = lowest_.find(name);
    return found == lowest_.end() ? std::nullopt : std::optional<size_t>(found->second);
}

void TRegisterIndex::Note(size_t address, std::string_view name)
{
    // try_emplace adds a name seen for the first time; for a name seen before, only a lower
    // address replaces it. For example, noting 32 and then 16 keeps 16.
    const auto [it, added] = lowest_.try_emplace(std::string(name), address);
    if (!added)
        it->second = std::min(it->second, address);
}

void NoteRamName(size_t address, const std::string& name)
{
    // Without a live index, nothing is recorded here.
    if (activeRegisterIndex)
        activeRegisterIndex->Note(address, name);
}

namespace {

// Through the index: a name it does not know is in no byte. An address it
// gives that no longer holds the name (an empty field filled since) sends
// the look-up the long way.
std::optional<size_t> IndexedRegister(const std::string& name, bool& sure)
{
    // sure tells the caller whether the answer is final. It is true with an address, or true with
    // nothing for a name the index never saw; when false, the caller goes on to the other ways.
    sure = false;
    if (!activeRegisterIndex)
        return std::nullopt;
    const auto found = activeRegisterIndex->Find(name);
    if (!found) {
        sure = true;
        return std::nullopt;
    }
    // An indexed address beyond the device's highest RAM address, or one that no longer holds the
    // name, counts as unknown rather than absent.
    if (*found > HighestMapIndex() || !HoldsName(*found, name))
        return std::nullopt;
    sure = true;
    return found;
}

} // namespace

bool FindRegister(const std::string& name, int& address, int& bankMask)
{
    // RamMapSize stands for "none found yet".
    size_t found = RamMapSize;
    bool sure = false;
    if (const auto indexed = IndexedRegister(name, sure)) {
        found = *indexed;
    } else if (sure) {
        return false;
    } else if (auto it = foundRegisters.find(name); it != foundRegisters.end() && it->second <= HighestMapIndex()
        && HoldsName(it->second, name)) {
        // A remembered address is used only inside the device's RAM and while it still holds the
        // name, since a reload can change the map.
        found = it->second;
    } else {
        const size_t highest = HighestMapIndex();
        // The walk stops at the first address holding the name, and that address is remembered for
        // the next look-up.
        for (size_t a = 0; a <= highest && found == RamMapSize; ++a)
            if (HoldsName(a, name))
                found = a;
        if (found == RamMapSize)
            return false;
        foundRegisters[name] = found;
    }
    address = static_cast<int>(found);
    // bankMask is the entry's raw value, which is -1 when nothing set it.
    bankMask = RamMap[found].BankMask;
    return true;
}

void FillRegisterList(std::vector<std::string>& names)
{
    names.clear();
    for (size_t a = 0; a <= HighestMapIndex(); ++a) {
        // Entries without names are skipped, since ForEachName would otherwise add one empty
        // string for each.
        if (RamMap[a].Names.empty())
            continue;
        ForEachName(RamMap[a].Names, [&](std::string_view field) {
            names.emplace_back(field);
            return false;
        });
    }
}

void FillDeviceList(std::vector<std::string>& items, std::string& text)
{
    items.clear();
    text = PicDevice.Name;
    // When the file is missing, the list stays empty and text keeps the current name. When the
    // file is not loaded or its index is cut short, the mismatch item is appended after any names
    // and becomes the text.
    const int state = picDat.Refresh(PicDatPath);
    if (state == ldMissing)
        return;
    if (state == ldLoaded)
        items = picDat.Names();
    if (state != ldLoaded || picDat.CutShort()) {
        items.push_back(VersionMismatchItem);
        text = VersionMismatchItem;
    }
}
