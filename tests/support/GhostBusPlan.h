#pragma once
// An I2C data block on the device "GHOST" of the device file, with every kind
// of pin use: CLK RB.0, ADR 16, DIN1 90, DIN2 wired to a data block, DOUT1 a
// variable. The device file texts hold the device, lack it, or lack its
// function, to show what the block keeps when the file lacks something.

class TOIIData;

extern const char* const GhostDeviceFile;
extern const char* const GhostlessDeviceFile;
extern const char* const GhostWithoutFunctionDeviceFile;

// Adds the base "I2C1" and the data block to page 0 of the plan, laid out
// with GhostDeviceFile in force. Result: the data block.
TOIIData* AddGhostBusPlan();
// The plan's I2C data block, or nil.
TOIIData* FindGhostDataBlock();
