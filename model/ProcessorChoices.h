#pragma once
// What the processor dialog offers for the loaded device: one list per
// configuration group, the internal-oscillator frequencies, and the checks of
// the values typed into it. Also the side files a device change outdates.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Options with one group number and a key "CF...": one drop-down list.
struct TConfigGroup {
    uint16_t Group = 0;
    int Word = 1; // configuration word the group decides
    std::string Title;
    std::vector<std::string> Options; // option texts in device order

    // The list's tag: group in the low, word in the high 16 bits.
    int Tag() const { return Group | Word << 16; }
};

struct TDeviceChoices {
    uint16_t DefaultConfigWord = 0xFFFF; // value bits of "CD0"
    std::vector<TConfigGroup> ConfigGroups;
    std::string InternalOscTitle;
    std::vector<std::string> InternalOscItems;
};

// The configuration word of a key "CF" + digit d [+ letter]: d without a
// letter, else 2d, less 1 for "L" (the low byte of a PIC18 pair).
int ConfigWordOfKey(const std::string& key);

// Reads the choices of the loaded device. Clears ProjectInfo and fills its
// oscillator register, mask and multiplier, as a new device needs them.
TDeviceChoices ReadDeviceChoices();

// The frequency in Hz of an internal-oscillator item such as "31.25 kHz" or
// "8 MHz"; nothing for a text without a blank or with an unknown unit.
std::optional<uint64_t> InternalOscFrequency(const std::string& item);

// The internal-oscillator items to show, as indexes into items: each
// frequency once. Several register values can give one frequency (from
// different oscillators); the first of them is shown, unless chosen is one
// of the others, which then stays so that the stored value is kept.
std::vector<int> DistinctInternalOscItems(const std::vector<std::string>& items, int chosen);

// Messages of refused processor settings.
constexpr int FoscMessage = 11;              // clock frequency not inside range
constexpr int CalibrationMessage = 330;      // calibration value not hexadecimal
constexpr int UserRamOutsideMessage = 331;   // user RAM address outside the device
constexpr int UserRamOrderMessage = 332;     // user RAM start after its end

// The clock the "Default" button sets and a clock that is no frequency becomes.
constexpr uint32_t DefaultFosc = 4000000;

// FOSC typed with digit-group characters: a whole number above 99 Hz.
std::optional<uint32_t> ParseFosc(const std::string& text);
// Two hexadecimal digits at most (blanks around them allowed).
std::optional<uint8_t> ParseCalibration(const std::string& text);

struct TUserRam {
    uint16_t Start = 0;
    uint16_t End = 0;
};
// The user RAM range typed as "$" hexadecimal or decimal (empty is 0); a start
// of 0 clears the end. Refused (message number in refusal) when a bound is not a
// number or beyond the device's highest RAM address, or the start lies after the end.
std::optional<TUserRam> ParseUserRam(const std::string& start, const std::string& end, int& refusal);

// Deletes the MPLAB and MPLAB X project files of the project, which name the
// old device; the next build writes them anew. A project without a name has none.
void DeleteMplabProjectFiles(const std::string& projectFileName);
