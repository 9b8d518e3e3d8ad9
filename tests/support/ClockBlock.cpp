/*
 * Places a timer block at 100,100 in fixed mode with the given half period, and names its bit
 * output's signal.
 */
#include "support/ClockBlock.h"

#include "blocks/logic/OTimer.h"
#include "model/ObjList.h"

TOTimer* AddFixedClock(uint16_t halfPeriodMs, const std::string& output)
{
    auto* timer = static_cast<TOTimer*>(CreateObjectByType(otTimer, 100, 100));
    timer->Mode = tmFixed;
    timer->HalfPeriod = halfPeriodMs;
    timer->Output->SetSignalName(output);
    return timer;
}
