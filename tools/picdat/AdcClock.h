#pragma once
// Where the converter's clock select (ADCS) lies and which conversion clock
// period (TAD) the data sheet allows: the read chooses its divider from the
// project's clock with them.

#include <string>
#include <vector>

#include "DeviceBuilder.h"

// "ADCON2,0", "ANSEL,4", ... for ADCS0, ADCS1 and ADCS2 in turn, as far as
// the device has them; empty where the converter's clock is fixed.
std::vector<std::string> AdcClockSelectBits(const THeaderFile& h);

struct TTadRange {
    int MinNs = 0;
    int MaxNs = 0;
};

// The data sheet's TAD range of the device's converter family; the facts
// table's entry wins. MinNs 0: not known.
TTadRange TadRangeOf(const TDeviceSource& s, int coreFamily);
