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

// The data sheets' TAD range of the device's converter family, told apart
// by the core and the header's ADCON2 (an acquisition timer ACQT marks the
// newer PIC18 converter). MinNs 0: the clock is not chosen (baseline).
TTadRange TadRangeOf(const THeaderFile& h, int coreFamily);
