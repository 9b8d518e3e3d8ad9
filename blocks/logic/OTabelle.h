#pragma once
// The lookup table: up to 2048 constant values kept in program memory as a
// run of RETLW instructions behind a label named after the block. Table-call
// blocks read it by index; it has no pins of its own.

#include "codegen/RomTables.h"
#include "model/OBauteil.h"

#include <array>
#include <cstdint>

class TOTabelle : public TOBauteil, public TRomTableOwner {
public:
    static constexpr uint32_t MaxLength = 2048;
    // Instruction words of one RETLW on the PIC18, where addresses count bytes.
    static constexpr int Pic18BytesPerWord = 2;

    TOTabelle(int x, int y);

    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void GenAfterMain() override;
    void GenRomTables() override;
    void CollectRequirements(uint16_t& tempBytes) override;

    // The value an entry has as emitted: its low byte in an 8-bit table.
    uint16_t EntryValue(uint32_t index) const;

    uint32_t Length = 8;
    std::array<uint16_t, MaxLength> Entries;
    uint8_t Is16Bit = 0;

private:
    void ReadEntries(TPrjReader& in);
};
