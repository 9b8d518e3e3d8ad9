#pragma once
// Helpers around the current device that block dialogs and the processor
// dialog share: checking an operand typed into a dialog, the project's
// configuration words and the device's configuration options, tagged texts,
// and the I2C/SPI functions of the device file.

#include <cstdint>
#include <string>
#include <vector>

enum TOperandWidth : int { ow8 = 0, ow16 = 1, ow24 = 2, ow32 = 3 };
enum TBusKind : int { bkI2C = 0, bkSPI = 1 };

// Checks an operand for a width (TOperandWidth): a constant within the
// width's range when constants are allowed, else a RAM-map variable with
// bytes enough. Shows the numbered error with the element name and the text;
// result: accepted.
bool CheckOperand(const std::string& elementName, const std::string& text, int width, bool constantsAllowed);

// Configuration word n of the project (1..14; 0 is word 1); 65535 for any other n.
uint16_t GetConfigWord(int n);
// Sets word n (0 and 1 are word 1); n = -1 sets all 14 words; other n nothing.
void SetConfigWord(int n, uint16_t value);

// The device's default configuration: "CD0" for every word, then "CD<n>" for word n,
// as a new device or the processor dialog's default button sets it; the PIC18
// extended instruction set (XINST) always off.
void SetDefaultConfigWords();

// The index within group of the first option whose value agrees with
// configuration word `word` on the bits the group decides; the number of
// options in the group when none agrees.
int FindConfigOption(int group, int word);
// Puts option `index` of group into configuration word `word` (on PIC18 the
// word's "CD<word>" masks first) and applies the option's tag to the project.
void ApplyConfigOption(int group, int word, int index);

// The text of the first option with key "A" whose register name is name
// (e.g. "T0IF"), up to 64 characters; empty when none.
std::string FindTaggedText(const std::string& name);

// The function names of an I2C or SPI device (TBusKind) in the device file
// DeviceIniPath: the keys of section name + "_I2C" / "_SPI" without "CC" and
// "COMMENT". Empty when the path or the name is empty.
std::vector<std::string> GetDeviceFunctions(const std::string& deviceName, int kind);
