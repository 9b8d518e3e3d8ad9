#pragma once
// The port pins the chosen configuration words give to the oscillator or
// MCLR: a block on such a pin would never see or drive it.

#include <string>
#include <vector>

struct TTakenPin {
    std::string Pin;     // "RA.5", "GP.4"
    std::string Setting; // the configuration option that takes it
};

// Whether a configuration field can give pins away: oscillator, clock
// output, MCLR.
bool TakesPins(const std::string& field);

// The port pins ("RA.5", "GP.3") one option text of the loaded device takes.
std::vector<std::string> PinsTakenBy(const std::string& optionText);

// The pins the loaded device's configuration options, as the project's
// configuration words choose them, take; read from the options' texts
// ("RC oscillator: CLKOUT function on RA4/OSC2/CLKOUT pin, RC on
// RA5/OSC1/CLKIN", "MCLR pin function is MCLR").
std::vector<TTakenPin> ConfigurationTakenPins();
