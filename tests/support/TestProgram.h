#pragma once
// A minimal program around generated code, to assemble and simulate system
// routines: processor, configuration with the watchdog off, the allocated
// variables of the RAM map as EQUs, the reset jump to TEST_MAIN, and the
// halt loops TEST_END and TEST_FAIL.

#include <cstdint>
#include <functional>
#include <string>

struct TTestProgramParts {
    // At the interrupt vector (after NOPs on devices with interrupts).
    std::function<void()> Interrupt;
    // Subroutines between the vector code and TEST_MAIN.
    std::function<void()> Routines;
    // From TEST_MAIN; falls into the halt loop TEST_END.
    std::function<void()> Main;
};

// Generates the parts in passes until no label moves and returns the whole source.
std::string BuildTestProgram(const TTestProgramParts& parts);

// Compares a variable byte with a literal and jumps to TEST_FAIL when they differ (W is lost).
void GenExpectByte(const std::string& name, uint32_t value);
// An instruction line written without bank selection, for code that must
// not touch STATUS.
void GenUnbanked(const std::string& text);
