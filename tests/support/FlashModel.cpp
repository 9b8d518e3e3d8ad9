/*
 * FlashSizesOf turns a device's line of the facts table into block sizes. TFlashModel applies
 * latch writes, block writes and block erases to a sparse map of non-erased cells. Refuse checks
 * every operation first and records the reason in fault_. Latches are keyed by offset within the
 * write block and are cleared by each write.
 */
#include "support/FlashModel.h"

#include "BuildPaths.h"
#include "DeviceFacts.h"

TFlashSizes FlashSizesOf(const std::string& device, bool pic18, bool midRange)
{
    // The table is read on the first call and kept for the rest of the process.
    static const std::map<std::string, TDeviceFacts> table = [] {
        std::map<std::string, TDeviceFacts> facts;
        std::string error;
        ReadDeviceFacts(TOVIRA_SOURCE_DIR "/tools/picdat/device_facts.txt", facts, error);
        return facts;
    }();
    TFlashSizes sizes;
    // "PIC16F887" is looked up as "16F887"; names without the prefix are looked up as given.
    const auto it = table.find(device.substr(0, 3) == "PIC" ? device.substr(3) : device);
    // A negative erase block leaves Known false. Zero makes the device known but not SelfWrite.
    if (it == table.end() || it->second.EraseBlock < 0)
        return sizes;
    sizes.Known = true;
    sizes.SelfWrite = it->second.EraseBlock > 0;
    sizes.Erase = static_cast<uint32_t>(it->second.EraseBlock);
    sizes.Write = static_cast<uint32_t>(it->second.WriteBlock);
    // Example: a mid-range part with Erase 32 and Write 32 gets WriteErases. Erase 32 with Write 8
    // does not.
    sizes.WriteErases = !pic18 && midRange && sizes.Erase == sizes.Write;
    return sizes;
}

TFlashModel::TFlashModel(const TFlashSizes& sizes, uint32_t cells, uint32_t erased)
    : sizes_(sizes), size_(cells), erased_(erased)
{
}

uint32_t TFlashModel::Read(uint32_t cell) const
{
    const auto it = cells_.find(cell);
    return it == cells_.end() ? erased_ : it->second;
}

bool TFlashModel::Refuse(uint32_t cell, const char* what)
{
    // Rejecting Write 0 here also keeps the % and / by Write below from dividing by zero.
    if (!sizes_.SelfWrite || sizes_.Write == 0) {
        fault_ = std::string(what) + " on a device that cannot write its program memory";
        return true;
    }
    if (cell >= size_) {
        fault_ = std::string(what) + " outside program memory, at cell " + std::to_string(cell);
        return true;
    }
    return false;
}

void TFlashModel::Latch(uint32_t cell, uint32_t value)
{
    if (!Refuse(cell, "a latch write"))
        latches_[cell % sizes_.Write] = value & erased_;
}

void TFlashModel::WriteBlockOf(uint32_t cell)
{
    if (Refuse(cell, "a write"))
        return;
    // Rounds down to the block start: cell 0x45 with Write 32 gives first 0x40, covering
    // 0x40..0x5F.
    const uint32_t first = cell / sizes_.Write * sizes_.Write;
    ops_.push_back({false, first, first + sizes_.Write - 1});
    for (uint32_t k = 0; k < sizes_.Write; ++k) {
        const auto latch = latches_.find(k);
        const uint32_t value = latch == latches_.end() ? erased_ : latch->second;
        // Unlatched offsets program the erased value. Without WriteErases the AND can only clear
        // bits: a cell holding 0x3F0F written with 0x00FF becomes 0x000F.
        cells_[first + k] = sizes_.WriteErases ? value : Read(first + k) & value;
    }
    latches_.clear();
}

void TFlashModel::EraseBlockOf(uint32_t cell)
{
    if (Refuse(cell, "an erase"))
        return;
    if (sizes_.WriteErases) {
        fault_ = "an erase on a device whose writes erase their own blocks";
        return;
    }
    const uint32_t first = cell / sizes_.Erase * sizes_.Erase;
    ops_.push_back({true, first, first + sizes_.Erase - 1});
    // Dropping the entries makes those cells read as erased_.
    for (uint32_t k = 0; k < sizes_.Erase; ++k)
        cells_.erase(first + k);
}
