#pragma once
// The EEPROM block: keeps a list of byte variables in non-volatile memory.
// At start-up the program reads them back (after an optional checksum test:
// a bad sum keeps the initial values); on every active edge of PRG it writes
// them. The EEPROM is the device's own or a 24-series part on the I2C bus of
// the base block it names. Blocks on one EEPROM lie one after the other, in
// plan order, each as [checksum byte][data bytes].

#include "model/OAnschluss.h"

#include <cstdint>
#include <string>
#include <vector>

enum TEEKind : uint8_t { eeInternal = 0, eeExternal = 1 };

constexpr const char* InternalEEName = "INTERNAL";
// Refused when the blocks on one EEPROM need more bytes than it has.
constexpr int EEOverflowMessage = 300;
// Refused when an external EEPROM names no I2C base block.
constexpr int EENoBusMessage = 301;
// Refused on the baseline core: its two-level call stack cannot hold the
// block's routine, the bus routine and the delay that one calls.
constexpr int EEStackMessage = 302;

class TOEE : public TOBauteil, public TNameListener {
public:
    TOEE(int x, int y);

    void Check() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    bool SizedByDrawing() const override { return true; }
    void NameChanged(const std::string& oldName, const std::string& newName) override;
    bool FollowedNames(std::vector<std::string>& names) const override;
    void GenSubroutines() override;
    void GenInitEnd() override;
    void GenMain() override;
    void CollectRequirements(uint16_t& tempBytes) override;

    uint16_t ItemCount() const { return static_cast<uint16_t>(Items.size()); }
    void ClearItems() { Items.clear(); }
    void AddItem(const std::string& name) { Items.push_back(CutName(name)); }

    // This block's first data address: every earlier block's checksum byte
    // counts, whatever its EEPROM; only earlier blocks on the same EEPROM add
    // their data.
    uint16_t CalcStartAddress() const;
    // The device has a data EEPROM that the internal routines reach.
    static bool InternalAvailable();
    // The device's call stack holds the external routines' calls.
    static bool ExternalAvailable();
    // Bytes of the EEPROM the block uses: the device's own or its size field.
    uint32_t EepromBytes() const;

    uint8_t Checksum = 0;
    uint8_t Kind = eeInternal;
    std::vector<std::string> Items; // byte variables in EEPROM order
    TOAnschluss* Prg;               // "PRG": writes on its active edge
    std::string InterfaceName = InternalEEName;
    uint32_t Size = 256;      // external EEPROM bytes
    uint32_t BusAddress = 0;  // external EEPROM's address pins
    uint16_t StartAddress = 0;
    std::string EdgeFlag;

private:
    void ReadItems(TPrjReader& in, uint16_t count);
    bool HasBus() const;
    // There is code to write: items, and an EEPROM to keep them in.
    bool WritesCode() const;
    // The routines' name stem: "INTERNAL" or the block's name.
    std::string RoutineStem() const;
    bool WideAddress() const { return EepromBytes() > 256; }
    void GenSetAddress(uint32_t address);
    void GenCallRoutine(const char* suffix);
    void GenReadAtStart();
    void GenChecksumTest();
    void GenReadBack();
};
