#pragma once
// Turns gputils' view of one device (gpasm -s, header, linker script) and
// the facts table into one PIC.DAT device entry.

#include <string>
#include <vector>

#include "DeviceFacts.h"
#include "GpasmDevice.h"
#include "HeaderFile.h"
#include "LinkerScript.h"
#include "model/PicDatRecord.h"

struct TDeviceSource {
    const TGpasmDevice& Gpasm;
    const THeaderFile& Header;
    const std::vector<TLinkerBank>& Banks;
    const TDeviceFacts* Facts; // nullptr: rules only
};

struct TBuiltDevice {
    TPicDevice Device;
    std::vector<TDeviceOption> Options;
    std::vector<TRegisterRecord> Registers;
    std::vector<TRamRangeRecord> Ranges;
};

// The core family of a gpasm class, or -1 for classes outside the four families.
int CoreFamilyOf(const std::string& gpasmClass);

TBuiltDevice BuildDevice(const TDeviceSource& source);

// An option record of the key; "A" records are tagged texts (the tag in
// the register name field).
TDeviceOption OptionEntry(const std::string& key, const std::string& reg, const std::string& text);

// Parts of BuildDevice, each in its own file.
void AddRamMap(const TDeviceSource& source, TBuiltDevice& built);
void AddConfigOptions(const TDeviceSource& source, TBuiltDevice& built);
void AddPeripherals(const TDeviceSource& source, TBuiltDevice& built);
// After AddPeripherals: what the A/D-off step leaves analog is its business.
void AddStartupInits(const TDeviceSource& source, TBuiltDevice& built);

// The ADCON1 value that makes every pin digital on a device whose ADCON1
// holds PCFG bits.
uint8_t AllDigitalAdcon1(const THeaderFile& header);
