#pragma once
// Plans that use every port pin choose, as a user would, a configuration
// that leaves the pins to the ports.

struct TDeviceOption;

// Puts one configuration option of the loaded device into its word, leaving
// the word's other settings as they are.
void PutConfigOption(const TDeviceOption& chosen);

// In every setting that gives pins to the oscillator or MCLR, chooses the
// loaded device's first option that takes none (internal oscillator with I/O,
// MCLR off); settings that have no such option stay.
void FreeConfigurationPins();
