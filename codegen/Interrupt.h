#pragma once
// The interrupt routine at the interrupt vector: context save, the timer-0
// tick, the elements' interrupt code and the restore. Baseline devices have
// no interrupts: the same code becomes the subroutine SYS_INTERRUPT that the
// main loop calls between elements and that returns at once unless timer 0
// has wrapped since the previous call. The source writer calls, in order:
// WriteInterruptEntry, WriteTimerTick, WritePortChangeInterrupt,
// WriteObjectInterrupts, WriteInterruptExit.

#include <string>

// Whether the routine is written: some element needs an interrupt, or the
// timer tick, which only runs inside the routine.
bool InterruptRoutineNeeded();

// Timer 0 of the newer devices (T0CON0, TMR0L, TMR0H): in 8-bit mode it
// restarts by itself when it passes the period in TMR0H, so the tick needs
// no correction, and its counter is TMR0L.
bool Timer0HasPeriodRegister();
// "TMR0L" on such devices, else "TMR0".
std::string Timer0Register();

void WriteInterruptEntry();
// With NeedTimerInt: the tick test and timer correction, the count of the
// ticks the next pass takes, then every element's GenTimerTick (recording
// PageInterrupt).
void WriteTimerTick();
// Every element's GenInterrupt (recording PageInterrupt).
void WriteObjectInterrupts();
void WriteInterruptExit();
