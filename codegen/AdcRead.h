#pragma once
// The A/D read subroutines READ_AN<n>: one per channel the plan reads
// (AdcUsed), selecting the channel, waiting the acquisition time, converting
// and copying the result into the variable ADC<n>. Every register value
// comes from the device record.

#include <cstdint>

// Writes READ_AN<n> for every used channel; nothing on a device without a
// converter. A channel the device lacks is reported (message 75) and its
// routine written all the same.
// acquisitionLoops: rounds of a 3-cycle loop that make the acquisition time.
void WriteReadAn(uint32_t acquisitionLoops);

// Where the ANCON registers share their addresses with ADCON0/ADCON1,
// WDTCON,ADSHR selects them: set before an ANCON write, cleared after it.
// Nothing on other devices.
void SelectAncon(bool on);
