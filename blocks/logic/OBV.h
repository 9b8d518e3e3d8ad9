#pragma once
// The bit dispatcher: packs up to 16 bit inputs into a byte value ("Bit ->
// Byte", 16 bits above eight inputs) or spreads a byte value's bits to up to
// 16 bit outputs ("Byte -> Bit").

#include "model/OAnschluss.h"

#include <array>

enum TBVFunction : uint8_t { bvBitToByte = 0, bvByteToBit = 1 };

class TOBV : public TOBauteil {
public:
    static constexpr int MaxChannels = 16;

    TOBV(int x, int y);

    void Check() override;
    void Layout() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void GenMain() override;
    void AllocateVars() override;
    void SimStep() override;
    void SimReset() override;
    void ClearValue() override;

    // 8 bits up to eight channels, else 16 (width code 0 or 1).
    int CommonWidth() const { return Count > 8 ? 1 : 0; }

    uint8_t Count = 2;
    uint8_t Function = bvBitToByte;
    TOAnschluss* Common;
    std::array<TOAnschluss*, MaxChannels> Channels;

private:
    void CheckFields() const;
    void GenBitsToByte();
    void GenByteToBits();

    uint32_t* common_ = nullptr;
};
