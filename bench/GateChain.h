#pragma once
// The plan most benchmarks run on: gates in a chain, each output running
// through a corner node into the next gate, 30 to a row and 60 rows to a page.

#include "blocks/logic/OGatter.h"
#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OTimer.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"

#include <string>

// places gates, perPage of them on each page. With timerEvery, every
// timerEvery-th place holds a timer whose period is a gate's name instead,
// so that renames have elements to tell.
inline void BuildGateChain(int places, int perPage, int timerEvery = 0)
{
    TOGatter* previous = nullptr;
    for (int i = 0; i < places; ++i) {
        CurrentPage = i / perPage;
        const int x = 100 + 100 * (i % 30), y = 100 + 60 * ((i / 30) % 60);
        if (timerEvery && i % timerEvery == timerEvery - 1) {
            auto* timer = static_cast<TOTimer*>(CreateObjectByType(otTimer, x, y));
            timer->Mode = tmVariable;
            timer->PeriodName = "LG" + std::to_string(i);
            continue;
        }
        auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, x, y));
        if (previous) {
            auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, x - 20, y + 10));
            NodeConnect(node, previous->Output);
            NodeConnect(node, gate->Inputs[0]);
        }
        previous = gate;
    }
}
