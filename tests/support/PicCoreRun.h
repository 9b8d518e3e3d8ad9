#pragma once
// Runs the code of a gpasm listing on the 12-bit, 14-bit mid-range or
// enhanced mid-range core of the loaded device, as the chip would, from its
// reset vector: page bits (PA0-PA2, PCLATH), bank bits (FSR on the 12-bit
// core, RP0/RP1/IRP, BSR), FSR/INDF (FSR0/FSR1 with the linear RAM view on
// the enhanced core), the return stack with the device's depth, port reads
// from given input levels (an analog-selected pin reads 0) and port writes
// through the latch and TRIS. For devices that gpsim does not model.
//
// Every bit is known or not: RAM and the bits of registers no code has set
// are unknown, and an unknown bit that decides a skip, a jump or an address
// ends the run with a fault; so does an instruction, a register or an event
// the run does not model (interrupts, sleep, a stack overflow, timer 0). The
// run never guesses.

#include "support/CoreIo.h"
#include "support/PicSim.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct TCoreRunRequest {
    std::vector<TPinLevel> Pins;  // inputs, named as gpsim names them ("portb3", "gpio2")
    uint64_t MaxCycles = 200000;  // the run ends here (no fault)
    std::optional<uint32_t> StopAddress; // or here, when reached
    int StopPasses = 1;                  // for the n-th time
    std::optional<uint32_t> Start;       // code address to start at instead of the reset vector
    uint8_t OscCal = 0x80;        // the calibration MOVLW at the 12-bit reset vector, when the code has none
    TCoreIo* Io = nullptr;        // registers the test models itself; the run ends when it is finished
    std::map<uint32_t, uint8_t> Ram; // bytes known before the run (what a chip left there)
};

struct TCoreRun {
    std::string Fault;  // why the run ended early; empty when it ran its cycles
    bool ReachedStop = false;
    uint32_t Pc = 0;
    uint64_t Cycles = 0;
    std::map<uint32_t, uint8_t> Ram;       // every byte whose bits are all known, by canonical address
    std::map<std::string, uint8_t> Ports;  // pin levels as gpsim's "portb" answers (known bits; inputs at their level)
    std::map<std::string, uint8_t> KnownPortBits;
};

// Runs the listing's code on the loaded device (PicDevice, RamMap); 12-bit,
// 14-bit mid-range and enhanced cores (a PIC18 ends at once with a fault).
TCoreRun RunCore(const TAssembly& assembly, const TCoreRunRequest& request);
