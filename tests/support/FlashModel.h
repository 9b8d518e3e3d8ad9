#pragma once
// Program memory as a data sheet says the chip writes it itself: an erase
// sets one erase block to erased; a write programs one write block from its
// latches (holding registers), which can only clear bits, or, where the sheet
// has no erase of its own, erases that block first; after every write the
// latches read erased again. The sizes are a device's line of the facts
// table, not PIC.DAT's. Every erase and write is recorded, so a test can see
// where the code wrote.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TFlashSizes {
    bool Known = false;     // the facts table gives the device's sizes
    bool SelfWrite = false;
    uint32_t Erase = 0;     // in cells (words, PIC18 bytes)
    uint32_t Write = 0;
    bool WriteErases = false; // mid-range without an erase of its own
};

// The sizes of the facts table for a device ("PIC16F887"), in cells of its core.
TFlashSizes FlashSizesOf(const std::string& device, bool pic18, bool midRange);

class TFlashModel {
public:
    struct TOp {
        bool Erase;
        uint32_t First, Last; // cells
    };

    TFlashModel(const TFlashSizes& sizes, uint32_t cells, uint32_t erased);

    void Load(uint32_t cell, uint32_t value) { cells_[cell] = value; }
    uint32_t Read(uint32_t cell) const;
    void Latch(uint32_t cell, uint32_t value);
    void WriteBlockOf(uint32_t cell);
    void EraseBlockOf(uint32_t cell);

    uint32_t Cells() const { return size_; }
    uint32_t WriteSize() const { return sizes_.Write; }
    uint32_t Erased() const { return erased_; }
    const std::vector<TOp>& Ops() const { return ops_; }
    const std::string& Fault() const { return fault_; }

private:
    bool Refuse(uint32_t cell, const char* what);

    TFlashSizes sizes_;
    uint32_t size_;
    uint32_t erased_;
    std::map<uint32_t, uint32_t> cells_;   // cells not erased
    std::map<uint32_t, uint32_t> latches_; // by offset in the write block
    std::vector<TOp> ops_;
    std::string fault_;
};
