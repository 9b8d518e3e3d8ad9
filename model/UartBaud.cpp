#include "model/UartBaud.h"

#include "model/PicDevice.h"
#include "model/RamAlloc.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int ErrorDigits = 4;

std::string FirstRegister(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        if (IsRegisterName(name))
            return name;
    return {};
}

} // namespace

// Headers spell the first UART's registers plain, numbered or both
// ("SPBRGH", "SPBRGH1", "SP1BRGH"; "BAUDCON", "BAUDCTL", "BAUD1CON"): the
// plain names first on a device with one UART, the numbered ones on a
// device with several, as the UART's other registers are named.
TBaudRegisters BaudRegistersOf(int uart)
{
    const std::string k = std::to_string(uart + 1);
    std::vector<std::string> high = {"SPBRGH" + k, "SP" + k + "BRGH"};
    std::vector<std::string> control = {"BAUDCON" + k, "BAUD" + k + "CON", "BAUDCTL" + k};
    if (uart == 0) {
        const bool single = PicDevice.UartCount <= 1;
        high.insert(single ? high.begin() : high.end(), "SPBRGH");
        control.insert(single ? control.begin() : control.end(), {"BAUDCON", "BAUDCTL"});
    }
    return {FirstRegister(high), FirstRegister(control)};
}

TBaudSetting UartBaudSetting(int baudIndex, int uart)
{
    return CalcBaudRate(baudIndex, BaudRegistersOf(uart).Wide());
}

std::string BaudErrorText(double percent)
{
    double rounded = percent;
    if (percent != 0) {
        const double scale = std::pow(10.0, ErrorDigits - 1 - std::floor(std::log10(std::fabs(percent))));
        rounded = std::round(percent * scale) / scale;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", rounded);
    return text;
}

bool BaudErrorTooLarge(double percent) { return std::fabs(percent) > MaxBaudErrorPercent; }
