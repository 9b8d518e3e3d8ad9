#pragma once
// The SPI data block: on every active edge of CLK it selects its chip, runs
// one function of an SPI device of the device file through the routine of
// its SPI base and deselects the chip. WRITE(...) shifts one byte out,
// READ(DOUTi) one in (shifting out 0), RAW(x,DOUTi) both at once, START
// toggles chip select. On a three-wire bus READ turns the shared data pin
// to input once, and the script's end turns it back.

#include "blocks/periph/OBusData.h"

class TOSPIData : public TOBusData {
public:
    TOSPIData(int x, int y);

    void Layout() override;
    void Check() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void AllocateVars() override;
    void GenMain() override;

    std::string ChipSelectPin = "RC.1";
    uint8_t ChipSelectActiveHigh = 0;
    // The base's shared data pin direction bit (empty: separate SDI and SDO).
    std::string SharedDirection;

private:
    void GenScript(const TDeviceFunction& function);
    void GenSelect(bool select);
    // Sets the chip-select pin to its active or idle level.
    void GenChipSelect(bool select);
    void GenTransfer();
    // Turns a shared data pin to output (false) or input (true) when it is
    // not already so.
    void GenSharedPinInput(bool input);

    std::string chipSelect_;
    bool sharedIsInput_ = false;
};
