#pragma once
// The I2C data block: on every active edge of CLK it runs one function of an
// I2C device of the device file through the routines of its I2C base.
// START and STOP call the base, WRITE(...) sends one byte (a byte that is
// not acknowledged jumps to the script's ERR), READACK(DOUTi) and
// READNAK(DOUTi) receive one.

#include "blocks/periph/OBusData.h"

class TOIIData : public TOBusData {
public:
    TOIIData(int x, int y);

    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void GenMain() override;

private:
    void GenScript(const TDeviceFunction& function);
    void GenRead(TScriptTokens& tokens, bool acknowledge);
    void GenCallBase(const std::string& routine);
};
