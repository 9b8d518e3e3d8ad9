#pragma once
// The multiplexer and demultiplexer: the byte input SELECT chooses which of
// 2..16 channels is copied to the common output, or which channel output
// receives the common input. Values are 8 to 32 bits wide.

#include "blocks/logic/BlockCode.h"
#include "model/OAnschluss.h"

#include <array>
#include <cstdint>

enum TMuxFunction : uint8_t { mfMultiplexer = 0, mfDemultiplexer = 1 };

class TOMux : public TOBauteil {
public:
    static constexpr int MaxChannels = 16;
    static constexpr int MinChannels = 2;
    static constexpr uint8_t WidthCount = 4; // 8, 16, 24, 32 bits

    TOMux(int x, int y);

    void Check() override;
    void Layout() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void GenMain() override;
    void CollectRequirements(uint16_t& tempBytes) override;
    void AllocateVars() override;
    void SimStep() override;
    void SimReset() override;
    void ClearValue() override;

    bool IsDemultiplexer() const { return Function == mfDemultiplexer; }

    uint8_t Count = 2;
    uint8_t Function = mfMultiplexer;
    uint8_t DataWidth = 0; // 0..3 = 8, 16, 24, 32 bits
    TOAnschluss* Common;
    std::array<TOAnschluss*, MaxChannels> Channels;
    TOAnschluss* Select;

private:
    void CheckFields() const;
    void ShowValue(int y, uint32_t value);

    uint32_t* simSelect_ = nullptr;
    // Multiplexer: the channels are read, the common output written;
    // demultiplexer: the other way round.
    std::array<TSimOperand, MaxChannels> simChannelIn_;
    std::array<uint32_t*, MaxChannels> simChannelOut_{};
    TSimOperand simCommonIn_;
    uint32_t* simCommonOut_ = nullptr;
};
