#include "AdcClock.h"


std::vector<std::string> AdcClockSelectBits(const THeaderFile& h)
{
    std::vector<std::string> bits;
    for (const char* name : {"ADCS0", "ADCS1", "ADCS2"})
        for (const char* reg : {"ADCON0", "ADCON1", "ADCON2", "ADCON", "ANSEL"})
            if (h.HasBit(reg, name)) {
                bits.push_back(std::string(reg) + "," + std::to_string(h.BitOf(reg, name)));
                break;
            }
    // Some enhanced mid-range headers leave the field unnamed; it lies in
    // ADCON1<6:4> on every part of that converter (ADFM at 7, ADPREF below).
    if (bits.empty() && h.BitOf("ADCON1", "ADFM") == 7 && h.HasBit("ADCON1", "ADPREF0"))
        bits = {"ADCON1,4", "ADCON1,5", "ADCON1,6"};
    return bits;
}

TTadRange TadRangeOf(const THeaderFile& h, int coreFamily)
{
    switch (coreFamily) {
    case cfMidRange:
        // 16C7x, 16F7x, 16F87x(A), 16F88x, 12F675/683, 16F684/688 data
        // sheets: 1.6 us at least, 9 us at most where one is given.
        return {1600, 9000};
    case cfEnhanced:
        // 16F1827, 16F1938, 16F1503, 16F18313 data sheets: 1.0 to 9.0 us.
        return {1000, 9000};
    case cfPic18:
        // With an acquisition timer (ACQT): 18F4520 0.7-25 us, 18F4550 and
        // the J parts 0.8-12.5 us, the K parts 1.0-25 us; the range all of
        // them allow. Without it (18F452, 18F458): 1.6 us at least.
        if (h.HasBit("ADCON2", "ACQT0"))
            return {1000, 12500};
        return {1600, 9000};
    default:
        return {}; // the baseline converters run from a clock of their own choice
    }
}
