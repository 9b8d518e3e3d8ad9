#pragma once
// The serial boot loader that the boot loader block writes after the main
// loop: a program of its own at the top of program memory that takes Intel
// HEX lines over the UART, answers each with ACK (6) or NAK (21), writes the
// flash in whole erase blocks (and EEPROM data unless told to skip it), and
// keeps the reset vector pointing at its entry test. One writer serves the
// mid-range, enhanced mid-range and PIC18 cores; the baseline core has none.

#include <cstdint>
#include <string>
#include <vector>

class TOBoot;

// The current device can take a loader: a 14-bit or PIC18 core that writes
// its own program memory in erase blocks the loader's RAM buffer can hold,
// through registers the device names, with the RAM the loader uses.
bool BootLoaderAvailable();

// Why the current device cannot take the loader, as a message number: 0 when
// it can; the loader block's refusal otherwise.
int BootLoaderRefusal();

// The block the loader reads, buffers and writes at once: the device's erase
// row, on the mid-range core at least the four words of the reset vector
// (its write blocks of one or four words erase themselves). 0 when the
// device's flash sizes are not known.
uint16_t LoaderBlock();

// The program memory the loader takes at the top of the device, in units of
// the program counter (words, PIC18 bytes): the room for its code and its
// two start-code copies, each rounded up to whole erase blocks. It depends
// on the device alone, so the loader starts at the same address whatever
// the settings.
uint32_t BootLoaderArea();

// The size of the loader's code with the block's settings (without the
// start codes): it fits the room that BootLoaderArea keeps.
uint32_t MeasureLoaderCode(const TOBoot& block);

// The names the loader declares (labels, constants, #define names), upper
// case: no block or net of the plan may have one of them.
std::vector<std::string> LoaderSymbols(const TOBoot& block);

// Writes the loader at the device's program memory size minus
// BootLoaderSize, then an ORG back to where the program stood.
void WriteBootLoader(const TOBoot& block);
