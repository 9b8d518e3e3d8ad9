#pragma once
// PIC.DAT read once per process: one walk over the file finds where each
// device's entry lies, and a device's entry is then read on its own. The walk
// runs again only when the path or the file on disk changes (size, time of
// the last change, file identity).

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct TPicDatEntryPlace {
    uint64_t Offset = 0; // of the device record
    uint64_t Size = 0;   // the record with its options, registers and RAM ranges
};

class TPicDatIndex {
public:
    // Brings the index up to date with the file at path; a TLoadDeviceResult:
    // ldLoaded when the file is there with the right version (its entries may
    // still be cut short, see CutShort).
    int Refresh(const std::string& path);
    // Goes up by one at every walk: what was read from an older walk is outdated.
    uint64_t Generation() const { return generation_; }
    // Device names in file order, including a last one whose entry is cut short.
    const std::vector<std::string>& Names() const { return names_; }
    // A corrupt or cut entry ended the walk; devices after it are unknown.
    bool CutShort() const { return cutShort_; }
    // The first entry of that name, nil when the walk did not find one.
    const TPicDatEntryPlace* Find(const std::string& name) const;
    // The entry's bytes from the file; throws PrjIOError when they cannot be read.
    std::vector<uint8_t> ReadEntry(const TPicDatEntryPlace& place);
    // Walks plus entries read: how often the file was gone through.
    uint64_t FileReads() const { return fileReads_; }

private:
    struct TStamp {
        uint64_t Size = 0;
        int64_t ChangedSeconds = 0;
        int64_t ChangedNanoseconds = 0;
        uint64_t Device = 0;
        uint64_t Inode = 0;
        bool operator==(const TStamp&) const = default;
    };
    void Walk();

    std::string path_;
    TStamp stamp_;
    bool known_ = false; // path_ and stamp_ describe the walked file
    int result_ = 0;
    uint64_t generation_ = 0;
    uint64_t fileReads_ = 0;
    std::vector<std::string> names_;
    std::unordered_map<std::string, TPicDatEntryPlace> places_;
    bool cutShort_ = false;
};
