#pragma once
// The baud-rate setting a UART of the current device gets: every EUSART
// has the 16-bit generator (a high byte and a control register with
// BRG16), the older USART only the 8-bit one. The UART block, the boot
// loader and their dialogs take the same setting.

#include "model/Timing.h"

#include <string>

struct TBaudRegisters {
    std::string High;    // SPBRGH as the header spells it; empty without
    std::string Control; // BAUDCON or BAUDCTL; empty without
    bool Wide() const { return !High.empty() && !Control.empty(); }
};

// BRG16 in the control register; its other bits stay 0 (no inversion, no
// auto-baud, no wake-up).
constexpr int BaudControlBrg16 = 0x08;

// The 16-bit generator's registers of UART uart (0-based).
TBaudRegisters BaudRegistersOf(int uart);
// The setting for UART uart of the current device at the project's clock.
TBaudSetting UartBaudSetting(int baudIndex, int uart);

// The error as the dialogs show it: four significant digits, four decimals.
std::string BaudErrorText(double percent);
// The dialogs show it red exactly when Check refuses it.
bool BaudErrorTooLarge(double percent);
