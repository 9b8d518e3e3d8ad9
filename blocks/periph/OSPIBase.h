#pragma once
// The SPI base block: one SPI bus driven in software on SCK, SDO and SDI. It
// writes <name>_SPI_READ_WRITE, which shifts W out on SDO and the byte read
// from SDI back into W, in the chosen mode (CPOL, CPHA) and bit order,
// returning in bank 0. SPI data blocks call it.

#include "blocks/periph/OBusBase.h"

enum TSPIBitOrder : uint8_t { boMsbFirst = 0, boLsbFirst = 1 };

class TOSPIBase : public TOBusBase {
public:
    TOSPIBase(int x, int y);

    void Check() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void GenSubroutines() override;
    void CollectRequirements(uint16_t& tempBytes) override;
    void AllocateVars() override;

    // The direction bit of the data pin when SDI and SDO share it, else empty.
    std::string SharedPinDirection() const;
    // Clock idles high in modes 2 and 3.
    bool ClockIdleHigh() const { return Mode >= 2; }

    uint8_t Mode = 0; // 0..3
    uint8_t BitOrder = boMsbFirst;
    std::string SckPin = "RC.3";
    std::string SdoPin = "RC.5";
    std::string SdiPin = "RC.4";
    // Set when SDI and SDO share one pin (three-wire bus): its direction bit,
    // which the data blocks turn around for reading. Empty otherwise.
    std::string SharedDirection;
};
