/*
 * Hands out bytes of the shared RamMap to named variables and flag bits. AllocateVariable takes
 * the first run of free bytes that share one bank mask and is long enough. PlaceVariable writes
 * names at a given address without checking whether the bytes are free. TakeByte is the one place
 * that marks a byte used and records its name. Live TRamFillScope objects form a stack through
 * activeFillScope, so they must end in reverse order of creation.
 */
#include "model/RamAlloc.h"

#include <algorithm>

#include "model/DFehler.h"
#include "model/OBauteil.h"
#include "model/PicDevice.h"
#include "model/Requirements.h"

namespace {

constexpr int NoMemoryMessage = 22; // "No adequately large memory block free!"
// Counts every refusal across all allocations and is never reset here.
uint32_t ramRefusals = 0;
constexpr const char* TempName = "SYS_TMP";

// With NeedDelay clear, "SYS_TMP" byte 0 is "SYS_TMP1"; with it set, "SYS_TMP0". Any other name
// gives "X", "X_1", "X_2".
std::string ByteName(const std::string& name, int i)
{
    if (name == TempName)
        return name + std::to_string(NeedDelay ? i : i + 1);
    return i == 0 ? name : name + "_" + std::to_string(i);
}

bool HasNameField(const std::string& names, const std::string& name)
{
    size_t start = 0;
    // Using <= lets the last field be checked. For "A;B" and "B", the second pass has start 2 and
    // end 3, so it matches.
    while (start <= names.size()) {
        size_t end = names.find(';', start);
        if (end == std::string::npos)
            end = names.size();
        if (names.compare(start, end - start, name) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

void TakeByte(TRamMapEntry& entry, const std::string& name)
{
    entry.Free = 0;
    if (entry.Names.empty())
        entry.Names = name;
    else if (!HasNameField(entry.Names, name))
        entry.Names += ";" + name;
    NoteRamName(static_cast<size_t>(&entry - RamMap.data()), name);
}

// Calls fn(first, length) for every maximal run of free bytes of one bank mask.
template <class Fn>
void ForEachFreeRun(Fn fn)
{
    const size_t last = LastRamMapIndex();
    size_t a = 0;
    while (a <= last) {
        if (!RamMap[a].Free) {
            ++a;
            continue;
        }
        size_t end = a + 1;
        // A run stops where the bank mask changes, so a variable never straddles memory that is
        // mapped differently. If fn returns true, the walk stops.
        while (end <= last && RamMap[end].Free && RamMap[end].BankMask == RamMap[a].BankMask)
            ++end;
        if (fn(a, end - a))
            return;
        a = end;
    }
}

bool RegisterWithSuffix(const std::string& name, const char* suffix)
{
    return !name.empty() && IsRegisterName(name + suffix);
}

TRamFillScope* activeFillScope = nullptr;

} // namespace

TRamFillScope::TRamFillScope() : outer_(activeFillScope) { activeFillScope = this; }

TRamFillScope::~TRamFillScope() { activeFillScope = outer_; }

void TRamFillScope::NoteRefused(int bytes)
{
    if (refusedBytes_ == 0 || bytes < refusedBytes_)
        refusedBytes_ = bytes;
}

uint32_t FlagByte = 0;
uint32_t FlagBit = 8;

size_t LastRamMapIndex() { return std::min<size_t>(PicDevice.HighestRamAddress, RamMapSize - 1); }

void AllocateVariable(const std::string& rawName, int bytes)
{
    const std::string name = CutName(rawName);
    if (bytes <= 0 || IsRegisterName(name))
        return;
    bool placed = false;
    // A request at least as large as one already refused in this scope skips the walk but is still
    // reported.
    if (!activeFillScope || !activeFillScope->Refuses(bytes))
        ForEachFreeRun([&](size_t first, size_t length) {
            if (length < static_cast<size_t>(bytes))
                return false;
            for (int i = 0; i < bytes; ++i)
                TakeByte(RamMap[first + static_cast<size_t>(i)], ByteName(name, i));
            placed = true;
            return true;
        });
    if (placed)
        return;
    if (activeFillScope)
        activeFillScope->NoteRefused(bytes);
    ReportNoMemory(name);
}

void PlaceVariable(const std::string& rawName, int bytes, int address)
{
    const std::string name = CutName(rawName);
    if (bytes <= 0)
        return;
    // Bounds are checked against the whole RamMapSize rather than the device's last index.
    if (address < 0 || static_cast<size_t>(address) + static_cast<size_t>(bytes) > RamMapSize) {
        ReportNoMemory(name);
        return;
    }
    for (int i = 0; i < bytes; ++i)
        TakeByte(RamMap[static_cast<size_t>(address + i)], ByteName(name, i));
}

std::string AllocateFlagBit()
{
    // FlagBit starts at 8, so the first call opens "_FD1" and returns "_FD1,0".
    if (FlagBit >= 8) {
        FlagBit = 0;
        ++FlagByte;
        AllocateVariable("_FD" + std::to_string(FlagByte), 1);
    }
    return "_FD" + std::to_string(FlagByte) + "," + std::to_string(FlagBit++);
}

int LargestFreeRamBlock()
{
    size_t largest = 0;
    // Returning false visits every run.
    ForEachFreeRun([&](size_t, size_t length) {
        largest = std::max(largest, length);
        return false;
    });
    return static_cast<int>(largest);
}

bool IsRegisterName(const std::string& name)
{
    int address = 0;
    int bankMask = 0;
    return !name.empty() && FindRegister(name, address, bankMask);
}

bool IsRegisterName1(const std::string& name) { return RegisterWithSuffix(name, "_1"); }
bool IsRegisterName2(const std::string& name) { return RegisterWithSuffix(name, "_2"); }
bool IsRegisterName3(const std::string& name) { return RegisterWithSuffix(name, "_3"); }

void ReportNoMemory(const std::string& name)
{
    ++ramRefusals;
    ShowError(NoMemoryMessage, mkError, name);
}

uint32_t RamRequestsRefused() { return ramRefusals; }
