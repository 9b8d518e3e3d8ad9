#pragma once
// The I2C base block: one I2C bus on two port pins, bit-banged open drain
// through the direction register (pushed through the port latch on the
// baseline core). It writes <name>_IISTART, _IISTOP, _IISEND (W out, ack in
// SYS_TMP2,0: 1 = no ack) and _IIREC (SYS_TMP3,0 = 1: no ack; W in), each
// returning in bank 0; I2C data blocks and the external EEPROM call them.

#include "blocks/periph/OBusBase.h"

enum TIIMode : uint8_t { imSoftware = 0, imHardware = 1 };

class TOIIBase : public TOBusBase {
public:
    TOIIBase(int x, int y);

    void Check() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void GenSubroutines() override;
    void CollectRequirements(uint16_t& tempBytes) override;
    void AllocateVars() override;

    // Hardware (MSSP) mode is kept in the record; the code is the same.
    uint8_t Mode = imSoftware;
    std::string SdaPin;
    std::string SclPin;

private:
    void GenStart();
    void GenStop();
    void GenSend();
    void GenReceive();
};
