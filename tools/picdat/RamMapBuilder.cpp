// Special function registers and general-purpose RAM ranges of a device.

#include <algorithm>
#include <map>
#include <set>

#include "DeviceBuilder.h"
#include "TextUtil.h"

namespace {

// Bank values as the bank selection expects them: a mask of reachable banks
// on the 12- and 14-bit cores, the bank number (64 common, 16 access) on the
// enhanced core and on PIC18.
constexpr uint32_t EnhancedCommonBank = 64;
constexpr uint32_t Pic18AccessBank = 16;

// Registers every mid-range bank mirrors (core registers of the 14-bit core).
const std::set<std::string> MidRangeCoreRegisters = {"INDF", "PCL", "STATUS", "FSR", "PCLATH", "INTCON"};

uint32_t BankSizeOf(const TPicDevice& d, const TGpasmDevice& g)
{
    if (d.CoreFamily == cfPic18)
        return 256;
    return g.BankSize ? g.BankSize : 128;
}

// Banks that reach an address through a mirror listed in the linker script
// (SHAREBANK sections of one name are the same bytes in several banks).
uint32_t SharedMask(const std::vector<TLinkerBank>& banks, uint32_t address, uint32_t bankSize)
{
    for (const TLinkerBank& b : banks) {
        if (b.Kind != "SHAREBANK" || address < b.First || address > b.Last)
            continue;
        uint32_t mask = 0;
        for (const TLinkerBank& mirror : banks)
            if (mirror.Kind == "SHAREBANK" && mirror.Name == b.Name)
                mask |= 1u << ((mirror.First / bankSize) & 31);
        return mask;
    }
    return 0;
}

uint32_t RegisterBank(const TDeviceSource& s, const TPicDevice& d, const std::string& firstName, uint32_t address)
{
    const uint32_t bankSize = BankSizeOf(d, s.Gpasm);
    switch (d.CoreFamily) {
    case cfBaseline:
        if (const uint32_t shared = SharedMask(s.Banks, address, bankSize))
            return shared;
        return 1u << (address / bankSize);
    case cfMidRange:
        if (MidRangeCoreRegisters.count(firstName))
            return (1u << d.RamBanks) - 1;
        return 1u << (address / bankSize);
    case cfEnhanced:
        return address % 128 < 12 ? EnhancedCommonBank : address / 128; // core registers in every bank
    default: {
        const uint32_t split = s.Gpasm.AccessSplit ? s.Gpasm.AccessSplit : 0x80;
        if (address < split || address >= 0xF00 + split)
            return Pic18AccessBank;
        return address / 256;
    }
    }
}

uint32_t RangeBank(const TDeviceSource& s, const TPicDevice& d, const TLinkerBank& b)
{
    const uint32_t bankSize = BankSizeOf(d, s.Gpasm);
    switch (d.CoreFamily) {
    case cfBaseline:
    case cfMidRange:
        if (b.Kind == "SHAREBANK")
            return SharedMask(s.Banks, b.First, bankSize);
        return 1u << (b.First / bankSize);
    case cfEnhanced:
        return b.Kind == "SHAREBANK" ? EnhancedCommonBank : b.First / 128;
    default:
        return b.Kind == "ACCESSBANK" ? Pic18AccessBank : b.First / 256;
    }
}

// Aliases joined with ";" as far as the record's names field holds them.
std::string JoinNames(const std::vector<std::string>& names)
{
    constexpr size_t capacity = 128;
    std::string joined;
    for (const std::string& name : names) {
        const size_t extra = name.size() + (joined.empty() ? 0 : 1);
        if (joined.size() + extra > capacity)
            break;
        joined += (joined.empty() ? "" : ";") + name;
    }
    return joined;
}

} // namespace

void AddRamMap(const TDeviceSource& s, TBuiltDevice& built)
{
    TPicDevice& d = built.Device;
    std::map<uint32_t, std::vector<std::string>> byAddress;
    for (const auto& [name, address] : s.Header.Registers)
        if (address <= d.HighestRamAddress)
            byAddress[address].push_back(name);
    for (const auto& [address, names] : byAddress)
        built.Registers.push_back({std::to_string(address), JoinNames(names), RegisterBank(s, d, names.front(), address)});

    // General-purpose RAM: the linker's unprotected data, shared and access banks.
    std::vector<TLinkerBank> gpr;
    for (const TLinkerBank& b : s.Banks)
        if (!b.Protected && b.Last <= d.HighestRamAddress)
            gpr.push_back(b);
    std::sort(gpr.begin(), gpr.end(), [](const TLinkerBank& a, const TLinkerBank& b) { return a.First < b.First; });
    uint32_t bytes = 0;
    for (const TLinkerBank& b : gpr) {
        built.Ranges.push_back({std::to_string(b.First), std::to_string(b.Last), RangeBank(s, d, b)});
        bytes += b.Last - b.First + 1;
    }
    d.RamSize = static_cast<uint16_t>(bytes);

    // Mid-range interrupt entry stores W before it can select a bank. Without
    // RAM shared by all banks one byte is reserved: the last one of bank 0.
    // (A 16F73 shares its RAM between banks 0 and 2, 1 and 3 only.)
    const auto sharedByAllBanks = [&] {
        const uint32_t allBanks = (1u << d.RamBanks) - 1; // a mid-range core has at most 4
        return std::any_of(gpr.begin(), gpr.end(), [&](const TLinkerBank& b) {
            return b.Kind == "SHAREBANK" && (RangeBank(s, d, b) & allBanks) == allBanks;
        });
    };
    if (d.CoreFamily == cfMidRange && d.HasInterrupts && d.RamBanks > 1 && !sharedByAllBanks()) {
        for (auto it = gpr.rbegin(); it != gpr.rend(); ++it)
            if (it->Last < 128) {
                d.WSaveAddress = std::to_string(it->Last);
                break;
            }
    }
}
