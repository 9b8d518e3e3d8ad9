#pragma once
// Runs the PIC18 code of a gpasm listing from the reset vector as the chip
// would, with the registers a test models itself (its UART, its flash
// controller) behind a TCoreIo: the whole instruction set except the
// interrupt and sleep instructions, the indirect registers of FSR0-2, the
// access bank, table reads and writes through the TCoreIo. General-purpose
// RAM that no code has written is unknown and reading it is a fault; the
// special function registers start at 0. The run ends when the TCoreIo is
// finished, at a fault, or after the step limit.

#include "support/CoreIo.h"

#include <cstdint>
#include <string>

struct TAssembly;

struct TPic18IoRequest {
    TCoreIo* Io = nullptr;
    uint32_t AccessSplit = 0x60; // access-bank addresses from here on are SFRs
    uint64_t MaxSteps = 50000000;
};

struct TPic18IoRun {
    std::string Fault;
    bool Finished = false; // the TCoreIo said so
    uint64_t Steps = 0;
};

TPic18IoRun RunPic18WithIo(const TAssembly& assembly, const TPic18IoRequest& request);
