#pragma once
// The UART block: one hardware UART of the PIC. It has no pins; it sets the
// UART up at start-up, owns the transmit and receive buffers and status
// flags, and moves the bytes in the interrupt routine. UART data blocks name
// it as their interface and arm or read its buffers in the main loop.

#include "model/OBauteil.h"

#include <cstdint>
#include <string>

enum TUartCheckMode : uint8_t { ucmNone = 0, ucmSum = 1, ucmCrc = 2 };
enum TUartBit9 : uint8_t { ub9Off = 0, ub9StopBit = 1, ub9Even = 2, ub9Odd = 3 };

// Bits of "<name>RSFLAG".
constexpr int RsFlagReady = 0;
constexpr int RsFlagError = 1;
constexpr int RsFlagCounting = 2;
constexpr int RsFlagSent = 4;
constexpr int RsFlagDraining = 5;

// A time-out limit of 255 ticks could never be passed by the 8-bit counter.
constexpr int64_t MaxUartTimeoutTicks = 254;

class TOUart : public TOBauteil {
public:
    TOUart(int x, int y);

    void Check() override;
    void Save(TPrjWriter& out) override;
    void Load(TPrjReader& in) override;
    void LoadOld(TPrjReader& in) override;
    void Edit() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void SetName(const std::string& name) override;
    void GenInterrupt() override;
    void GenTimerTick() override;
    void GenInitEnd() override;
    void CollectRequirements(uint16_t& tempBytes) override;
    void AllocateVars() override;

    // The UART's own register ("TXSTA" on single-UART devices, "TXSTA2" for UART2).
    std::string Register(const std::string& base) const;
    // An interrupt bit of the UART: kind "TX" or "RC", reg "PIE" or "PIR",
    // suffix "IE" or "IF" ("PIE1,RCIE", "PIR3,TX2IF").
    std::string InterruptBit(const std::string& reg, const std::string& kind, const std::string& suffix) const;
    // Ticks of silence that end a received frame: the time-out in ms, or the
    // Modbus RTU gap when it is 0; never above MaxUartTimeoutTicks.
    int64_t TimeoutTicks() const;
    // Bit n of "<name>RSFLAG".
    std::string StatusBit(int bit) const { return Name + "RSFLAG," + std::to_string(bit); }
    // "RC.5" as "PORTC,5".
    std::string DirectionBit() const;
    std::string TxPinName() const;
    std::string RxPinName() const;

    uint8_t UartNumber = 0; // 0..3 = UART1..UART4
    uint8_t BaudIndex = 0;  // 0..6 = 2400 .. 115200 baud
    uint8_t Bit9 = ub9Off;
    uint8_t TimeoutMs = 0; // 0: automatic
    uint8_t Spare = 0;
    uint8_t HalfDuplex = 0;
    uint8_t TransmitUsed = 0;
    uint8_t ReceiveUsed = 0;
    uint8_t CheckMode = ucmSum;
    uint16_t ReceiveSize = 0;
    uint16_t TransmitSize = 0;
    std::string DirectionPin = "RC.5";

private:
    void ReadSettings(uint8_t packed);
    void GenPinRouting(const std::string& pin);
    // FSR (FSR0) := the address held in the buffer's pointer byte.
    void GenIndirectFrom(const std::string& buffer) const;
    void GenReceivePart();
    void GenTransmitPart();
};

// The UART block of the current list with the name; nullptr when no element
// has the name or the one that has it is not a UART block.
TOUart* FindUart(const std::string& name);
