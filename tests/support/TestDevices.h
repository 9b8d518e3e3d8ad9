#pragma once
// Hand-made device records with the RAM layout of one device of each core
// family, small enough to follow address by address in a test.

#include "support/PicDatFile.h"

// 12F509: baseline, no interrupts, GPIO, 2 banks: 0x07-0x0F common,
// 0x10-0x1F bank 0, 0x30-0x3F bank 1.
TTestDevice Baseline12F509();
// 16F887: mid-range with interrupts, 4 ROM pages, ports A-E, 4 banks:
// 0x20-0x6F bank 0, 0x70-0x7F common, 0xA0-0xEF, 0x120-0x16F, 0x1A0-0x1EF.
TTestDevice MidRange16F887();
// 16F1825: enhanced mid-range, 32 banks: 0x20-0x6F bank 0, 0x70-0x7F common,
// 0xA0-0xEF bank 1, 0x120-0x16F bank 2.
TTestDevice Enhanced16F1825();
// 18F4520: PIC18, 16 banks: 0x000-0x07F access RAM, 0x080-0x0FF bank 0, 0x100-0x1FF bank 1.
TTestDevice Pic18F4520();
