#pragma once
// The A/D channels of one device: which channel numbers exist, the pin of
// each, and the per-channel register values that make that pin analog and
// select it.

#include <cstddef>
#include <string>
#include <vector>

#include "DeviceBuilder.h"

// The converter's control register: "ADCON0", or "ADCON" on the small
// devices that have only one; empty on a device without a converter.
std::string AdcControlRegister(const THeaderFile& h);

struct TAdcChannel {
    bool Exists = false;
    std::string Pin; // "RA.0", "GP.4"; empty when unknown
};

// The converter of the 18F4431 family: four groups A..D (ACMOD in ADCON0),
// each choosing one of its channels in ADCHS (GASEL..GDSEL): channel n is
// group n mod 4, select value n div 4.
constexpr size_t GroupCount = 4;
constexpr size_t GroupSelectValues = 4;
bool IsGroupConverter(const THeaderFile& h);
// The ADCHS value that selects channel n within its group.
std::string GroupSelectBits(const THeaderFile& h, size_t n);

// Every channel number the control register reaches, indexed by number:
// whether the package brings it out, and on which pin.
std::vector<TAdcChannel> AdcChannelsOf(const TDeviceSource& s);

// The control register's value for channel n: converter on, the channel's
// select bits, conversion clock Fosc/32 where the register holds it, the
// 10-bit result where it offers 12, and every analog-select bit it holds
// (a baseline part; the shut-off clears them again).
std::string AdcControlBits(const THeaderFile& h, const std::string& control, size_t n);

// The ADCON1 bits of conversion clock Fosc/32 where ADCON1 holds the clock
// select, else 0. Some enhanced mid-range headers leave the field unnamed;
// there it lies in bits 6..4, as on every part of that converter.
uint32_t Adcon1ClockBits(const THeaderFile& h);

// The ADCON2 value of every channel, 0 when ADCON2 needs none: on PIC18
// conversion clock Fosc/32 and 4 TAD acquisition; on the differential
// converter the negative input on the negative reference (a CHSN field of
// all ones; its reset value 0 would subtract AN0).
uint32_t Adcon2Bits(const THeaderFile& h);

// ADCON1 on devices with a port-configuration field (PCFG): a value that
// makes channel n analog with VDD as reference; empty without the field.
std::string PortConfigBits(const THeaderFile& h, size_t n);

// The operand after "BSF ANSEL" that makes the channel's pin analog: ",3"
// (ANSEL bit ANS3 or AN3), "H,1" (ANSELH), "0,5" (ANSEL0), "A,4" (ANSELA
// bit 4); empty when no
// such register has the channel.
std::string AnselSuffix(const THeaderFile& h, size_t n, const std::string& pin);
