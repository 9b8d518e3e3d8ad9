#pragma once
// The shape of blocks that work on two operands A and B of one width and drive
// OUT: their record is the base record, a selector byte (the function or the
// relation) and the width byte; older records add the three pins and a tail.

#include "model/OAnschluss.h"

#include <string>

class TOTwoOperand : public TOBauteil {
public:
    static constexpr uint8_t WidthCount = 4; // 8, 16, 24, 32 bits

    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;

    uint8_t DataWidth = 0; // 0..3 = 8, 16, 24, 32 bits
    TOAnschluss* A = nullptr;
    TOAnschluss* B = nullptr;
    TOAnschluss* Out = nullptr;

protected:
    TOTwoOperand(int x, int y, uint8_t outputKind, const std::string& outputText);

    // The selector byte of the record and the number of values it may take.
    virtual uint8_t& Selector() = 0;
    virtual uint8_t SelectorCount() const = 0;
    // The bit width text of a width code.
    static const char* WidthText(int width);

private:
    void ReadFields(TPrjReader& in);
};
