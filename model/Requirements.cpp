/*
 * Holds the flags and marks that elements set during RAM allocation, each starting cleared, and
 * ClearRequirements, which resets them before a new collection. BootManagerActive and
 * EmitterTempBytes are not reset there.
 */
#include "model/Requirements.h"

bool NeedInterrupt = false;
bool NeedTimerInt = false;
bool Timer0Is16Bit = false;
bool NeedFsrSave = false;
bool NeedEepromData = false;
bool InternalEepromWritten = false;
bool NeedDelay = false;
bool NeedTabJmp = false;
bool NeedParity = false;
bool NeedRtuCrc = false;
bool NeedMul8 = false, NeedMul16 = false, NeedMul24 = false, NeedMul32 = false;
bool NeedDiv8 = false, NeedDiv16 = false, NeedDiv24 = false, NeedDiv32 = false;
bool BootLoaderUsed = false;
uint32_t BootLoaderSize = 0;
bool BootManagerActive = false;
std::array<bool, PulseInputCount> PulseInputUsed{};
std::array<bool, PulseInputCount> PulseInputLevel{};
bool NeedPassTime = false;
bool AdcAny = false;
std::array<bool, AdcChannelMarks> AdcUsed{};
std::array<bool, AdcChannelMarks> AdcWide{};
uint16_t EmitterTempBytes = 0;

// A flag added to the header must also be added to this pointer list, or it keeps its value from
// the previous allocation.
void ClearRequirements()
{
    for (bool* flag : {&NeedInterrupt, &NeedTimerInt, &Timer0Is16Bit, &NeedFsrSave, &NeedEepromData,
             &InternalEepromWritten, &NeedDelay, &NeedTabJmp, &NeedParity, &NeedRtuCrc, &NeedMul8, &NeedMul16,
             &NeedMul24, &NeedMul32, &NeedDiv8, &NeedDiv16, &NeedDiv24, &NeedDiv32, &BootLoaderUsed, &AdcAny, &NeedPassTime})
        *flag = false;
    BootLoaderSize = 0;
    // The arrays are cleared whole: all four pulse inputs and all 32 A/D channel marks.
    PulseInputUsed.fill(false);
    PulseInputLevel.fill(false);
    AdcUsed.fill(false);
    AdcWide.fill(false);
}
