#pragma once
// Pieces of generated code that the I2C and SPI blocks share: the bank a bus
// routine returns with, the direction bit of a bus pin, and the script words
// that name the data pins.

#include <string>

// "Bank 0" at the end of a bus routine and after each call of one: MOVLB 0 on
// the enhanced mid-range and PIC18 cores, CLRF STATUS on the mid-range core
// and CLRF FSR on the baseline core (whose STATUS also holds the page bits).
void GenSelectBank0();
// Tracks bank 0 without writing code, as after a bus routine.
void AssumeBank0();
// Calls a bus routine that hands its byte back in W and keeps it in
// resultCopy, for the baseline core whose RETURN clears W.
void GenCallBusForW(const std::string& label, const std::string& resultCopy);

// The direction bit of a pin named "R<port letter>.<bit>": "TRIS<letter>,<bit>",
// or "TRISIO,<bit>" on devices with GPIO; empty for a shorter name.
std::string DirectionOperand(const std::string& pin);

constexpr int BusPinCount = 16; // DIN1..DIN16, DOUT1..DOUT16
constexpr int BadPinWordMessage = 292;

// The index of a script word prefix + number ("DIN3" with "DIN" gives 3):
// 0 when the word is not of that form, -1 when the number is outside 1..16.
int PinWordIndex(const std::string& word, const std::string& prefix);
