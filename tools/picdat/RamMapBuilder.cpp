// Special function registers and general-purpose RAM ranges of a device.

#include <algorithm>
#include <cstdio>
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

// On the 12-bit core the first 16 addresses of every bank decode to bank 0's
// registers, except where the header puts a register of its own (EECON at
// 0x21 of a 12F519 hides TMR0 there): such a register of bank 0 is reached
// from every bank that has nothing else at its offset.
uint32_t BaselineLowRegisterBanks(const TDeviceSource& s, const TPicDevice& d, uint32_t address, uint32_t bankSize)
{
    uint32_t mask = 1;
    for (uint32_t bank = 1; bank < d.RamBanks; ++bank) {
        const uint32_t mirror = bank * bankSize + address;
        const auto other = [mirror](const auto& reg) { return reg.second == mirror; };
        if (std::none_of(s.Header.Registers.begin(), s.Header.Registers.end(), other))
            mask |= 1u << bank;
    }
    return mask;
}

uint32_t RegisterBank(const TDeviceSource& s, const TPicDevice& d, const std::string& firstName, uint32_t address)
{
    const uint32_t bankSize = BankSizeOf(d, s.Gpasm);
    switch (d.CoreFamily) {
    case cfBaseline:
        if (address < 16)
            return BaselineLowRegisterBanks(s, d, address, bankSize);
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

// What gputils leaves to a program as general-purpose RAM: an address up to
// the highest one that is neither bad RAM, nor a register of the header, nor
// in the linker's register areas (which also hold the core registers every
// mid-range bank mirrors).
class TUsableRam {
public:
    TUsableRam(const TDeviceSource& s, uint32_t highest) : usable_(static_cast<size_t>(highest) + 1, true)
    {
        for (const auto& [first, last] : s.Header.BadRam)
            Forbid(first, last);
        for (const auto& reg : s.Header.Registers)
            Forbid(reg.second, reg.second);
        for (const TLinkerBank& b : s.Banks)
            if (b.Protected && b.Kind == "DATABANK")
                Forbid(b.First, b.Last);
    }
    bool operator()(uint32_t address) const { return address < usable_.size() && usable_[address]; }

private:
    void Forbid(uint32_t first, uint32_t last)
    {
        for (uint32_t a = first; a <= last && a < usable_.size(); ++a)
            usable_[a] = false;
    }
    std::vector<bool> usable_;
};

// Banks of a mid-range device whose RAM holds the given offset: an address
// the header leaves usable there (a mirror the linker script may keep
// protected, as the 16F73's banks 2 and 3), or a range that reaches it.
uint32_t RamOffsetBanks(const std::vector<TRamRangeRecord>& ranges, const TUsableRam& usable, uint32_t bankCount,
                        uint32_t offset)
{
    constexpr uint32_t midRangeBankSize = 128;
    uint32_t banks = 0;
    for (uint32_t bank = 0; bank < bankCount; ++bank)
        if (usable(bank * midRangeBankSize + offset))
            banks |= 1u << bank;
    for (const TRamRangeRecord& r : ranges) {
        const uint32_t first = static_cast<uint32_t>(std::stoul(r.First));
        const uint32_t last = static_cast<uint32_t>(std::stoul(r.Last));
        for (uint32_t a = first; a <= last; ++a)
            if (a % midRangeBankSize == offset)
                banks |= r.BankMask;
    }
    return banks;
}

// One record per run of usable addresses first .. last.
void AppendUsableRuns(uint32_t first, uint32_t last, uint32_t mask, const TUsableRam& usable,
                      std::vector<TRamRangeRecord>& ranges)
{
    for (uint32_t a = first; a <= last; ++a) {
        if (!usable(a))
            continue;
        uint32_t end = a;
        while (end < last && usable(end + 1))
            ++end;
        ranges.push_back({std::to_string(a), std::to_string(end), mask});
        a = end;
    }
}

// The linker's unprotected data, shared and access banks, less what the
// header forbids: some scripts are copies of a larger sibling's and offer RAM
// the device does not have.
std::vector<TRamRangeRecord> LinkerRanges(const TDeviceSource& s, const TPicDevice& d, const TUsableRam& usable)
{
    std::vector<TLinkerBank> gpr;
    for (const TLinkerBank& b : s.Banks)
        if (!b.Protected && b.Last <= d.HighestRamAddress)
            gpr.push_back(b);
    std::sort(gpr.begin(), gpr.end(), [](const TLinkerBank& a, const TLinkerBank& b) { return a.First < b.First; });
    std::vector<TRamRangeRecord> ranges;
    for (const TLinkerBank& b : gpr)
        AppendUsableRuns(b.First, b.Last, RangeBank(s, d, b), usable, ranges);
    return ranges;
}

uint32_t DistinctBytes(const std::vector<TRamRangeRecord>& ranges)
{
    std::set<uint32_t> bytes;
    for (const TRamRangeRecord& r : ranges)
        for (uint32_t a = std::stoul(r.First); a <= std::stoul(r.Last); ++a)
            bytes.insert(a);
    return static_cast<uint32_t>(bytes.size());
}

// A device whose RAM decodes fewer bank bits than its registers: the upper
// banks are windows onto the lower ones (bank k shows bank k mod n). n is the
// number of lower banks whose usable bytes make up the datasheet's RAM; each
// byte is then reachable from every bank that shows it. False when no n fits.
bool MirroredBankRanges(const TPicDevice& d, uint32_t bankSize, const TUsableRam& usable, uint32_t ramBytes,
                        std::vector<TRamRangeRecord>& ranges)
{
    if (d.CoreFamily != cfBaseline && d.CoreFamily != cfMidRange)
        return false; // bank masks exist on these cores only
    for (uint32_t n = 1; n < d.RamBanks; n *= 2) {
        uint32_t bytes = 0;
        for (uint32_t a = 0; a < n * bankSize; ++a)
            bytes += usable(a) ? 1 : 0;
        if (bytes != ramBytes)
            continue;
        ranges.clear();
        for (uint32_t bank = 0; bank < n; ++bank) {
            uint32_t mask = 0;
            for (uint32_t window = bank; window < d.RamBanks; window += n)
                mask |= 1u << window;
            AppendUsableRuns(bank * bankSize, (bank + 1) * bankSize - 1, mask, usable, ranges);
        }
        return true;
    }
    return false;
}

// The 12-bit core reaches INDF, STATUS and FSR at the low addresses of every
// bank direct addressing selects. A bank that the linker script gives whole to
// RAM from its first byte (banks 4-7 of a 12F529T39A, which header and script
// mirror no register into) would hide FSR from the code that selected it, so
// nothing could leave it: the program keeps to the banks below.
void KeepBanksThatReachFsr(const TDeviceSource& s, TPicDevice& d)
{
    if (d.CoreFamily != cfBaseline)
        return;
    const uint32_t bankSize = BankSizeOf(d, s.Gpasm);
    for (const TLinkerBank& b : s.Banks) {
        const uint32_t bank = b.First / bankSize;
        if (b.Kind == "DATABANK" && !b.Protected && bank > 0 && b.First % bankSize == 0 && bank < d.RamBanks) {
            d.RamBanks = static_cast<uint16_t>(bank);
            d.HighestRamAddress = static_cast<uint16_t>(b.First - 1);
        }
    }
}

} // namespace

void AddRamMap(const TDeviceSource& s, TBuiltDevice& built)
{
    TPicDevice& d = built.Device;
    KeepBanksThatReachFsr(s, d);
    std::map<uint32_t, std::vector<std::string>> byAddress;
    for (const auto& [name, address] : s.Header.Registers)
        if (address <= d.HighestRamAddress)
            byAddress[address].push_back(name);
    for (const auto& [address, names] : byAddress)
        built.Registers.push_back({std::to_string(address), JoinNames(names), RegisterBank(s, d, names.front(), address)});

    const TUsableRam usable(s, d.HighestRamAddress);
    built.Ranges = LinkerRanges(s, d, usable);
    const uint32_t offered = DistinctBytes(built.Ranges);
    if (s.Facts && s.Facts->RamBytes > 0 && offered > static_cast<uint32_t>(s.Facts->RamBytes)) {
        std::vector<TRamRangeRecord> folded;
        if (MirroredBankRanges(d, BankSizeOf(d, s.Gpasm), usable, static_cast<uint32_t>(s.Facts->RamBytes), folded))
            built.Ranges = folded;
    }
    d.RamSize = static_cast<uint16_t>(DistinctBytes(built.Ranges));
    if (s.Facts && s.Facts->RamBytes > 0 && d.RamSize != s.Facts->RamBytes)
        std::fprintf(stderr, "picdat_gen: %s offers %u bytes of RAM, its datasheet %d\n", d.Name.c_str(),
                     static_cast<unsigned>(d.RamSize), s.Facts->RamBytes);

    // Mid-range interrupt entry stores W before it can select a bank. Without
    // RAM shared by all banks one byte is reserved: the last one of bank 0
    // whose offset is RAM in every bank (a 16F73 shares its RAM between banks
    // 0 and 2, 1 and 3 only; a 16C72's bank 1 holds RAM at 0xA0-0xBF only).
    // Without such a byte the allocation saves W in bank 0 alone.
    if (d.CoreFamily == cfMidRange && d.HasInterrupts && d.RamBanks > 1) {
        const uint32_t allBanks = (1u << d.RamBanks) - 1; // a mid-range core has at most 4
        const auto inEveryBank = [&](const TRamRangeRecord& r) { return (r.BankMask & allBanks) == allBanks; };
        if (std::none_of(built.Ranges.begin(), built.Ranges.end(), inEveryBank)) {
            for (int offset = 127; offset >= 0; --offset)
                if ((RamOffsetBanks(built.Ranges, usable, d.RamBanks, static_cast<uint32_t>(offset)) & allBanks) == allBanks &&
                    usable(static_cast<uint32_t>(offset))) {
                    d.WSaveAddress = std::to_string(offset);
                    break;
                }
        }
    }
}
