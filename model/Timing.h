#pragma once
// Conversions between times, loop counts and UART baud-rate settings for the
// project's oscillator frequency (FOSC; the instruction clock is FOSC / 4).

#include <cstdint>
#include <string>

// Instruction cycles of one timer-0 tick, the time base of timers and delays.
constexpr int64_t TimerTickCycles = 250;
// The most ticks a 16-bit tick counter is compared against.
constexpr int64_t MaxTimerTicks = 65534;

// Loops of cyclesPerLoop instruction cycles that take ms milliseconds; halves away from zero.
int64_t MsToLoops(double ms, int64_t cyclesPerLoop);
// Milliseconds that loops of cyclesPerLoop instruction cycles take; halves away from zero.
int64_t LoopsToMs(int64_t loops, int64_t cyclesPerLoop);
// The instruction clock in Hz as decimal text.
std::string InstructionClockText();

// Baud indexes 0..6: 2400, 4800, 9600, 19200, 38400, 57600, 115200 baud.
// RtuGapLoops: any other index is 300 baud; CalcBaudRate: 1200 baud.
constexpr int BaudIndexCount = 7;

// The Modbus RTU frame gap (3.5 characters, at least 2 ms) in whole ms, and
// in 250-cycle timer ticks.
int64_t RtuGapMs(int baudIndex);
int64_t RtuGapLoops(int baudIndex);

struct TBaudSetting {
    int64_t ActualBaud = 0;
    int Spbrg = 0; // 16 bits with Brg16, else 8
    bool Brgh = false;
    bool Brg16 = false;
    double ErrorPercent = 0;
};
// The most a UART's rate may be off before the receiver at the other end
// misreads the last bits of a frame: Check refuses more.
constexpr double MaxBaudErrorPercent = 2.5;
// The wanted rate of a baud index (any other index: 1200 baud).
int64_t UartBaudRate(int baudIndex);
// The nearest of the settings the generator offers: SPBRG with BRGH 0
// (FOSC / 64 per step) or 1 (FOSC / 16), and, when brg16, the 16-bit
// generator with BRGH 1 (FOSC / 4). On equal errors high speed, and the
// 8-bit generator before the 16-bit one.
TBaudSetting CalcBaudRate(int baudIndex, bool brg16);
