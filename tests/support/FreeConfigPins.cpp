/*
 * Changes the loaded device's configuration words so that oscillator and MCLR settings leave their
 * pins to the ports. FreeConfigurationPins walks DeviceOptions in order and takes, per group, the
 * first CF option whose register takes pins yet whose text names no taken pins. PutConfigOption
 * merges that option into its word.
 */
#include "support/FreeConfigPins.h"

#include "model/ConfigPins.h"
#include "model/DeviceConfig.h"
#include "model/PicDevice.h"
#include "model/ProcessorChoices.h"

#include <set>

void PutConfigOption(const TDeviceOption& chosen)
{
    // Example: group values 0x3FF8 and 0x3FFC give fixed 0x3FF8. The new word is (old & 0x3FF8) |
    // (chosen & 0x0007), so only bits where the options differ change.
    uint16_t fixed = 0xFFFF; // the bits every option of the group agrees on
    for (const TDeviceOption& option : DeviceOptions)
        if (option.Group == chosen.Group)
            fixed &= option.Value;
    const int word = ConfigWordOfKey(chosen.Key);
    SetConfigWord(word, static_cast<uint16_t>((GetConfigWord(word) & fixed) | (chosen.Value & ~fixed)));
}

void FreeConfigurationPins()
{
    std::set<int> chosenGroups;
    for (const TDeviceOption& chosen : DeviceOptions) {
        // Skips ungrouped options, non-CF keys, registers that take no pins, groups already set,
        // and options that still take pins.
        if (!chosen.Key.starts_with("CF") || chosen.Group <= 0 || !TakesPins(chosen.RegisterName) ||
            chosenGroups.contains(chosen.Group) || !PinsTakenBy(chosen.OptionText).empty())
            continue;
        chosenGroups.insert(chosen.Group);
        PutConfigOption(chosen);
    }
}
