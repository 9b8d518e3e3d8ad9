#pragma once
// The shared system subroutines of the generated program (table jump,
// delays, parity, Modbus RTU CRC), the elements' own subroutines, and the
// port-change part of the interrupt routine that time-stamps the pulse inputs.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Writes the A/D read routines; gets the acquisition wait as a loop count.
using TAdcRoutineWriter = std::function<void(uint32_t acquisitionLoops)>;

// The "Subroutines" section: the routines whose requirement flags are set,
// the A/D read routines (through writeAdcRoutines, when given) and then
// GenSubroutines of every element, each recording PageSubroutines.
void WriteSubroutines(const TAdcRoutineWriter& writeAdcRoutines = nullptr);

// 20 microseconds of A/D acquisition as a count of 3-cycle loops at the
// project's oscillator frequency.
uint32_t AcquisitionLoopCount();

// The high byte of timer 0 as the port-change part read it with the timer,
// one wrap ahead of TMR0_H while the tick code has that wrap still to count.
inline constexpr const char* Timer0HighNow = "TMR0_HNOW";

// Inside the interrupt routine, with Timer0Is16Bit: time-stamps the level
// changes of the used pulse inputs with timer 0 and TMR0_H.
void WritePortChangeInterrupt();

// The device's port-change interrupt flag and enable bits as its header
// names them ("INTCON,RBIF", "INTCON,IOCIF", "INTCON,GPIF", ...); empty when
// the device has none.
std::string PortChangeFlagBit();
std::string PortChangeEnableBit();
// Whether a change of RB4..RB7 (GP0..GP3 on a GPIO port) raises the
// port-change interrupt: not on devices with interrupt-on-change on port A
// only (RAIE: 16F684, 16F785), nor without port B or GPIO (12F1822), nor on
// an enhanced core without IOCBP.
bool PortChangeInterruptAvailable();
// The registers that enable the port-change interrupt per pin (IOCBP and
// IOCBN for both edges, IOCB, or IOC); empty when every pin raises it.
std::vector<std::string> PortChangeEnableRegisters();
// Devices with an interrupt-on-change enable per pin (IOCB, IOC, or IOCBP
// and IOCBN for both edges) raise the port-change flag only for the pins
// enabled there: sets the bits of the used pulse inputs.
void WritePulseInputChangeEnables();
