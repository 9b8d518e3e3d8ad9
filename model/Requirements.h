#pragma once
// What the elements of the plan need from the generated program. The
// elements set these flags while the RAM is allocated (CollectRequirements,
// AllocateVars); the source writer reads them to decide which routines,
// interrupt parts and data areas it writes.

#include <array>
#include <cstdint>

constexpr int AdcChannelMarks = 32;
constexpr int PulseInputCount = 4;

// An interrupt routine is needed at all.
extern bool NeedInterrupt;
// The timer-0 tick is in use.
extern bool NeedTimerInt;
// Timer 0 is extended by the software high byte TMR0_H (also enables the port-change part).
extern bool Timer0Is16Bit;
// With timer 0 extended it runs free; this byte holds the cycles past whole
// 250-cycle ticks that its 256-cycle wraps have gathered.
constexpr const char* TickRestName = "SYS_TICKREST";
// Blocks that time in ticks take the time once per main-loop pass: the tick
// counts SYS_PASSTICKS up, and the first such block of a pass moves the
// count into SYS_PASSDELTA, which every such block of the pass adds to its
// own counter. So all of them see the same time in one pass.
extern bool NeedPassTime;
constexpr const char* PassTicksName = "SYS_PASSTICKS";
constexpr const char* PassDeltaName = "SYS_PASSDELTA";
// The interrupt routine saves FSR / FSR0.
extern bool NeedFsrSave;
// The EEPROM data area is written.
extern bool NeedEepromData;
// The internal EEPROM routines were written in this pass (once for all blocks).
extern bool InternalEepromWritten;
// The delay subroutines SYS_DELAY, SYS_DELAY_1 and SYS_DELAY_4.
extern bool NeedDelay;
// The table-jump subroutine SYSTABJMP.
extern bool NeedTabJmp;
// SYS_CALC_PARITY and SYS_CALC_RTU_CRC.
extern bool NeedParity;
extern bool NeedRtuCrc;
// The multiplication and division library routines SYSMUL8..32 and SYSDIV8..32.
extern bool NeedMul8, NeedMul16, NeedMul24, NeedMul32;
extern bool NeedDiv8, NeedDiv16, NeedDiv24, NeedDiv32;
// The boot-loader block is in the plan, and the size of the loader it adds.
extern bool BootLoaderUsed;
extern uint32_t BootLoaderSize;
// The main window's Boot-Manager download mode; kept across allocations.
extern bool BootManagerActive;
// Pulse inputs 0..3 (RB.4..RB.7, or GP.0..GP.3) in use, and which level each times.
extern std::array<bool, PulseInputCount> PulseInputUsed;
extern std::array<bool, PulseInputCount> PulseInputLevel;
// A/D channels: some channel is read, which channels are read, and which of
// them are read with more than 8 bits.
extern bool AdcAny;
extern std::array<bool, AdcChannelMarks> AdcUsed;
extern std::array<bool, AdcChannelMarks> AdcWide;

// Scratch bytes (SYS_TMP1 ...) the emitter asked for itself in an earlier
// pass of the build: kept from pass to pass, so unlike the flags above it
// is cleared when a build starts (GenClearLabels), not by ClearRequirements.
extern uint16_t EmitterTempBytes;

// Clears every flag above except BootManagerActive, which belongs to the main window.
void ClearRequirements();
