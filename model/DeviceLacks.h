#pragma once
// What a block refers to that the loaded device does not have: a port or a
// port bit, an A/D channel, a UART beyond its last one. A plan made for one
// device and moved to another keeps these references; Check names them here,
// before any source is written, rather than leaving them to the assembler.

#include "model/Timing.h"

#include <cstdint>
#include <string>
#include <vector>

class TOBauteil;

constexpr int DeviceLacksMessage = 420; // "<what> does not exist at this PIC!"
constexpr int PinsUnknownMessage = 580; // "<unit> pins are unknown or not routed at this PIC!"
constexpr int NoUartMessage = 52;       // "UART not available at this PIC!"
constexpr int BaudErrorMessage = 630;   // "baud rate more than 2.5 % off ..."
constexpr int NoAdcMessage = 38; // "The chosen PIC has no A/D-Converter!"
constexpr int AdcNotSupportedMessage = 605; // "The A/D converter of this PIC is not supported!"
constexpr int MissingAdcChannelMessage = 75; // "Analog-Eingang nicht vorhanden!" (German in every language)
constexpr int ConfigurationPinMessage = 607; // "Pin is taken by the configuration!"

// Whether the device lacks the port or pin of a bit or register name ("RD.3",
// "GP.1", "RB"): a port it does not have, a port named the other way ("RA"
// on a GPIO device, "GP" elsewhere), a pin its port does not have ("RA.5" on
// a five-pin port A). Names that are no port (variables, constants) are never
// lacking.
bool DeviceLacksPort(const std::string& name);

// Every port bit of the device as a bit name ("RA.0", "GP.3"), port by port
// from bit 0 up; a port whose pins are not known gives all eight.
std::vector<std::string> DevicePortPins();

// Error 420 with the element and the name (and what it is, e.g. "SCK") when
// the device lacks the port; 607 with the pin and the setting when the chosen
// configuration gives it to the oscillator or MCLR.
void CheckDeviceHasPort(const std::string& element, const std::string& name, const std::string& what);

// Whether the name is an A/D channel "ADC<n>" the device does not convert.
// Names that are no channel, or malformed ones, are left to the RAM allocation.
bool DeviceLacksAdcChannel(const std::string& name);

// Every visible pin of the element whose signal is a port bit (error 420)
// or an A/D channel (38 without a converter, 605 with one not supported, else
// 75) the device lacks, and every port bit the chosen configuration gives to
// the oscillator or MCLR (607, with the pin and the setting).
void CheckDeviceHasPinSignals(const TOBauteil& element);

// How many lacks were reported so far: a build whose checks found one writes
// no source, since the assembler would only refuse it.
uint32_t DeviceLacksReported();

// Error 52 when the device has no UART at all; error 420 when UART number
// uart (0-based) is beyond the device's UARTs; error 580 when the device
// record gives the UART no pins (a pin-select device whose routing is
// unknown, or pins no header or table names).
void CheckDeviceHasUart(const std::string& element, int uart);

// Error 580 for a unit the device has ("CCP1") whose pins its record does
// not name: a pin-select device, whose routing is unknown.
void ReportPinsUnknown(const std::string& element, const std::string& unit);

// Error message (a lack of the device a block needs, such as the
// port-change interrupt on its pins) with the element and a detail; counted
// with the lacks, so no source is written.
void ReportDeviceLack(int message, const std::string& element, const std::string& detail);

// Error 420 when the device has no register of that name ("TMR0" on devices
// whose timer 0 has a period register).
void CheckDeviceHasRegister(const std::string& element, const std::string& reg);

// Error 630 with the element, the wanted rate, the rate made and the error
// when the UART's setting is more than MaxBaudErrorPercent off: the far end
// would misread the frames.
void CheckDeviceMakesBaudRate(const std::string& element, int baudIndex, const TBaudSetting& setting);
