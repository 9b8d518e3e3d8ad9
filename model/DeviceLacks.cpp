/*
 * Checks that the current device, as PicDevice describes it, has the ports, pins, ADC channels,
 * UARTs, registers and baud rates a block uses, and reports each lack as a counted build error.
 * Each report also raises a file-local counter that DeviceLacksReported returns, so a caller can
 * compare it before and after a check. Port names are "GP.<bit>" or "R<letter>.<bit>", mapped to
 * PicDevice's port arrays through PortLetters.
 */
#include "model/DeviceLacks.h"

#include "model/ConfigPins.h"
#include "model/DFehler.h"
#include "model/OAnschluss.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace {

// There is no port I, so "RI.0" finds no index and counts as lacking.
constexpr std::string_view PortLetters = "ABCDEFGHJ"; // the order of PortPresent and PortPins

uint32_t lacksReported = 0;

bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

void ReportLack(const std::string& element, const std::string& what)
{
    ++lacksReported;
    ShowError(DeviceLacksMessage, mkError, element, what);
}

// "RD.4 (DIR)": the name, and what the block uses it for when that is known.
std::string NameAndUse(const std::string& name, const std::string& use)
{
    return use.empty() ? name : name + " (" + use + ")";
}

// Error 38 on a device without a converter (605 where it has one the read
// does not drive), else 75 with the channel (and the element reading it,
// when that is not the data block of the channel).
void ReportMissingChannel(const std::string& element, const std::string& channel)
{
    ++lacksReported;
    if (!PicDevice.HasAdc)
        ShowError(PicDevice.AdcNotSupported ? AdcNotSupportedMessage : NoAdcMessage, mkError, element);
    else if (element == channel)
        ShowError(MissingAdcChannelMessage, mkError, channel);
    else
        ShowError(MissingAdcChannelMessage, mkError, element, channel);
}

} // namespace

bool DeviceLacksPort(const std::string& name)
{
    const size_t dot = name.find('.');
    const std::string reg = name.substr(0, dot);
    const std::string bit = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    size_t port = 0;
    if (reg == "GP") {
        if (!PicDevice.GpioPorts)
            return true;
    } else if (reg.size() == 2 && reg[0] == 'R' && IsUpperLetter(reg[1])) {
        port = PortLetters.find(reg[1]);
        // On a GPIO device every R<letter> port lacks; elsewhere a port lacks when its letter is
        // outside PortLetters or PortPresent marks it absent.
        if (PicDevice.GpioPorts || port == std::string_view::npos || !PicDevice.PortPresent[port])
            return true;
    } else {
        // A name that is neither GP nor R plus a capital letter, such as a variable, is not a port
        // and never lacks.
        return false;
    }
    // A pin the device does not have; a malformed bit is the RAM allocation's to report.
    const uint8_t pins = PicDevice.PortPins[port];
    // A pin mask of 0 means all pins are there. With PortPins[2] = 0x1F, "RC.5" lacks because bit
    // 5 is clear, while "RC.4" and "RC.x" do not.
    return pins != 0 && bit.size() == 1 && bit[0] >= '0' && bit[0] <= '7' && !(pins & 1u << (bit[0] - '0'));
}

std::vector<std::string> DevicePortPins()
{
    std::vector<std::string> pins;
    for (size_t port = 0; port < PortLetters.size(); ++port) {
        // GPIO stands in place of port A.
        if (!PicDevice.PortPresent[port] && !(port == 0 && PicDevice.GpioPorts))
            continue;
        // On a GPIO device the register is named GP, and port index 0 is taken even when
        // PortPresent does not list it.
        const std::string reg = PicDevice.GpioPorts ? std::string("GP") : std::string("R") + PortLetters[port];
        for (int bit = 0; bit < 8; ++bit)
            if (PicDevice.PortPins[port] == 0 || (PicDevice.PortPins[port] & 1u << bit))
                pins.push_back(reg + "." + std::to_string(bit));
    }
    return pins;
}

uint32_t DeviceLacksReported() { return lacksReported; }

void CheckDeviceHasPort(const std::string& element, const std::string& name, const std::string& what)
{
    if (DeviceLacksPort(name)) {
        ReportLack(element, NameAndUse(name, what));
        return;
    }
    // A port the device has can still be taken by a configuration setting; each taken pin that
    // matches is reported with its setting.
    for (const TTakenPin& t : ConfigurationTakenPins())
        if (t.Pin == name)
            ReportDeviceLack(ConfigurationPinMessage, element, t.Pin + " (" + t.Setting + ")");
}

bool DeviceLacksAdcChannel(const std::string& name)
{
    if (!name.starts_with("ADC") || name.size() < 4 || name.size() > 5)
        return false;
    if (!std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // The digits were checked above, so stoi cannot throw; channels at or above AdcChannelCount
    // are not treated as lacking.
    const size_t channel = static_cast<size_t>(std::stoi(name.substr(3)));
    return channel < AdcChannelCount && (!PicDevice.HasAdc || PicDevice.AdcAdcon0Bits[channel].empty());
}

void CheckDeviceHasPinSignals(const TOBauteil& element)
{
    for (const TOBauteil* child = element.FirstChild; child; child = child->NextSibling) {
        const auto* pin = dynamic_cast<const TOAnschluss*>(child);
        if (!pin || !pin->Visible)
            continue;
        // Only visible TOAnschluss children are checked. An ADC name goes to the channel report,
        // and any other name goes to the port check with the pin's description as its use.
        if (DeviceLacksAdcChannel(pin->Name))
            ReportMissingChannel(element.Name, pin->Name);
        else
            CheckDeviceHasPort(element.Name, pin->Name, pin->Description);
    }
}

void CheckDeviceHasUart(const std::string& element, int uart)
{
    const std::string name = "UART" + std::to_string(uart + 1);
    // uart counts from 0: with UartCount 1, uart 1 reports "UART2" as lacking, while uart 0 goes
    // on to the pin check.
    if (PicDevice.UartCount == 0) {
        ++lacksReported;
        ShowError(NoUartMessage, mkError, element);
    } else if (uart > 0 && uart >= PicDevice.UartCount) {
        ReportLack(element, name);
    } else if (PicDevice.HasUart && uart >= 0 && uart < static_cast<int>(UartSlotCount) &&
               (PicDevice.Uart[uart].TxPin.empty() || PicDevice.Uart[uart].RxPin.empty())) {
        ReportPinsUnknown(element, name);
    }
}

// Nothing says the unit reaches any pin.
void ReportPinsUnknown(const std::string& element, const std::string& unit)
{
    ReportDeviceLack(PinsUnknownMessage, element, unit);
}

void ReportDeviceLack(int message, const std::string& element, const std::string& detail)
{
    ++lacksReported;
    ShowError(message, mkError, element, detail);
}

void CheckDeviceMakesBaudRate(const std::string& element, int baudIndex, const TBaudSetting& setting)
{
    // Nothing is reported while the absolute error stays within MaxBaudErrorPercent.
    if (std::abs(setting.ErrorPercent) <= MaxBaudErrorPercent)
        return;
    ++lacksReported;
    char text[96];
    // With 115200, 125000 and 8.51, the detail reads "115200 Baud (125000 Baud, +8.51 %)":
    // requested rate, actual rate, then the signed error.
    std::snprintf(text, sizeof text, "%lld Baud (%lld Baud, %+.2f %%)", static_cast<long long>(UartBaudRate(baudIndex)),
                  static_cast<long long>(setting.ActualBaud), setting.ErrorPercent);
    ShowError(BaudErrorMessage, mkError, element, text);
}

void CheckDeviceHasRegister(const std::string& element, const std::string& reg)
{
    if (!IsRegisterName(reg))
        ReportLack(element, reg);
}
