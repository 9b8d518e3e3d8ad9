#include "model/RamAlloc.h"
#include "model/WSaveBank.h"

#include <algorithm>
#include <optional>

#include "model/DFehler.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "model/Requirements.h"

namespace {

constexpr size_t MidRangeBankSize = 128;
constexpr const char* WSaveName = "SYS_WSAV";

uint32_t AllBanksMask()
{
    const uint16_t banks = std::max<uint16_t>(PicDevice.RamBanks, 1);
    return banks >= 32 ? ~0u : (1u << banks) - 1;
}

// A free byte mapped into every bank (common RAM).
std::optional<size_t> FreeSharedByte()
{
    const uint32_t all = AllBanksMask();
    for (size_t a = 0; a <= LastRamMapIndex(); ++a)
        if (RamMap[a].Free && (static_cast<uint32_t>(RamMap[a].BankMask) & all) == all)
            return a;
    return std::nullopt;
}

bool FreeInEveryBank(size_t offset)
{
    for (size_t bank = 0; bank < PicDevice.RamBanks; ++bank) {
        const size_t a = bank * MidRangeBankSize + offset;
        if (a > LastRamMapIndex() || !RamMap[a].Free)
            return false;
    }
    return true;
}

// The device data vouches for RAM at the W-save byte's offset in every bank
// (also where the RAM map lists a mirror once); RAM the user keeps for
// himself there is no place for W.
bool UserKeepsAMirror(size_t address)
{
    const size_t first = ProjectSettings.UserRamStart;
    const size_t last = ProjectSettings.UserRamEnd;
    if (first == 0 || last < first)
        return false;
    for (size_t bank = 0; bank < PicDevice.RamBanks; ++bank) {
        const size_t a = bank * MidRangeBankSize + address % MidRangeBankSize;
        if (a >= first && a <= last)
            return true;
    }
    return false;
}

// Reserves the W-save offset in every bank but the one at placed, so that no
// variable lies where the interrupt entry may store W.
void ReserveWSaveMirrors(size_t offset, size_t placed)
{
    for (size_t bank = 0; bank < PicDevice.RamBanks; ++bank) {
        const size_t a = bank * MidRangeBankSize + offset;
        if (a != placed && a <= LastRamMapIndex() && RamMap[a].Free)
            PlaceVariable(std::string(WSaveName) + "_BANK" + std::to_string(bank), 1, static_cast<int>(a));
    }
}

// Without RAM at one offset of every bank W can only be saved in bank 0: the
// entry selects bank 0 first (a two-bank device of one page).
bool SaveWInBank0()
{
    if (PicDevice.RamBanks != 2 || PageSwitching)
        return false;
    for (size_t a = 0; a < MidRangeBankSize && a <= LastRamMapIndex(); ++a)
        if (RamMap[a].Free) {
            PlaceVariable(WSaveName, 1, static_cast<int>(a));
            WSaveBank0Only = true;
            return true;
        }
    return false;
}

// The interrupt entry stores W before it knows the bank, so the byte must be
// reachable from every bank: the device's own W-save byte, a common byte, or
// the same offset reserved in every bank.
void ReserveInterruptWSave()
{
    int address = 0;
    int bankMask = 0;
    if (FindRegister("_WSAV", address, bankMask) && !UserKeepsAMirror(static_cast<size_t>(address))) {
        PlaceVariable(WSaveName, 1, address);
        // A byte of one bank only: the entry may write the same offset of any bank.
        if ((static_cast<uint32_t>(bankMask) & AllBanksMask()) != AllBanksMask())
            ReserveWSaveMirrors(static_cast<size_t>(address) % MidRangeBankSize, static_cast<size_t>(address));
        return;
    }
    if (PicDevice.RamBanks <= 1) {
        AllocateVariable(WSaveName, 1);
        return;
    }
    if (const auto shared = FreeSharedByte()) {
        PlaceVariable(WSaveName, 1, static_cast<int>(*shared));
        return;
    }
    for (size_t offset = 0; offset < MidRangeBankSize; ++offset) {
        if (!FreeInEveryBank(offset))
            continue;
        PlaceVariable(WSaveName, 1, static_cast<int>(offset));
        ReserveWSaveMirrors(offset, offset);
        return;
    }
    if (!SaveWInBank0())
        ReportNoMemory(WSaveName);
}

void ReserveContextRegisters()
{
    if (!PicDevice.HasInterrupts) {
        AllocateVariable(WSaveName, 1);
        AllocateVariable("SYS_OLDTMR0", 1);
        return;
    }
    if (Core14Bit) {
        ReserveInterruptWSave();
        AllocateVariable("SYS_SSAV", 1);
    }
    // The PIC18 interrupt routine saves PCLATU there as the mid-range one saves PCLATH.
    if ((Core14Bit || Core16Bit) && PageSwitching)
        AllocateVariable("SYS_PSAV", 1);
}

uint16_t CollectAllRequirements()
{
    uint16_t largest = 0;
    for (const auto& element : ObjList) {
        uint16_t tempBytes = 0;
        element->CollectRequirements(tempBytes);
        largest = std::max(largest, tempBytes);
    }
    return largest;
}

uint32_t CountUsedBytes()
{
    uint32_t used = 0;
    for (size_t a = 0; a <= LastRamMapIndex(); ++a)
        if (!RamMap[a].Special && !RamMap[a].Free && RamMap[a].Range >= 0)
            ++used;
    return used;
}

} // namespace

uint32_t UsedRamBytes = 0;
bool WSaveBank0Only = false;

void AllocateRam()
{
    SignalList.clear();
    FlagByte = 0;
    FlagBit = 8;
    LoadProjectDevice();
    ClearRequirements();
    UsedRamBytes = 0;
    WSaveBank0Only = false;
    ReserveContextRegisters();
    const uint16_t tempBytes = std::max(CollectAllRequirements(), EmitterTempBytes);
    if (NeedFsrSave)
        AllocateVariable("SYS_FSAV", Core16Bit ? 2 : 1);
    if (Timer0Is16Bit && NeedTimerInt)
        AllocateVariable(TickRestName, 1);
    if (NeedPassTime) {
        AllocateVariable(PassTicksName, 2);
        AllocateVariable(PassDeltaName, 2);
    }
    AllocateVariable("SYS_TMP", tempBytes + (NeedDelay ? 1 : 0));
    const TSignalIndex signals;
    const TRegisterIndex registers;
    const TRamFillScope filling;
    for (const auto& element : ObjList)
        element->AllocateVars();
    UsedRamBytes = CountUsedBytes();
}
