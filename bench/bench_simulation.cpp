// One simulation tick over large plans: the tick must stay far below the
// shortest tick period of 10 ms.

#include "blocks/logic/OGatter.h"
#include "blocks/logic/OKnoten.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/Simulation.h"

#include <benchmark/benchmark.h>

namespace {

// Gates in rows; with wires each output runs through two corner nodes to the
// first input of the next gate, so a level walks the pins and nodes.
// Result: the number of top-level elements.
size_t BuildPlan(int gates, bool wires)
{
    ObjList.Clear();
    CurrentPage = 0;
    constexpr int columns = 50;
    TOGatter* previous = nullptr;
    for (int i = 0; i < gates; ++i) {
        const int x = (i % columns) * 80, y = 40 + (i / columns) * 100 % 3900;
        auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, x, y));
        gate->Function = static_cast<uint8_t>(i % 3);
        gate->Layout();
        if (wires && previous) {
            auto* c1 = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, x - 20, previous->Y + 20));
            auto* c2 = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, x - 20, y + 10));
            NodeConnect(c1, previous->Output);
            NodeConnect(c1, c2);
            NodeConnect(c2, gate->Inputs[0]);
        }
        gate->Inputs[1]->SetValue(1);
        previous = gate;
    }
    SimResetAll();
    return ObjList.size();
}

void RunTicks(benchmark::State& state, int gates, bool wires)
{
    const size_t elements = BuildPlan(gates, wires);
    // The first gate's input toggles every tick, so levels keep changing.
    auto* first = static_cast<TOGatter*>(ObjList.Head());
    for (auto _ : state) {
        first->Inputs[0]->SetValue(first->Inputs[0]->Value ^ 1);
        SimTick();
    }
    state.counters["elements"] = static_cast<double>(elements);
    ObjList.Clear();
}

// 3334 gates and 6666 corner nodes: 10,000 elements.
void BM_SimTickWiredGates(benchmark::State& state) { RunTicks(state, 3334, true); }
// 10,000 gates, unwired.
void BM_SimTickGates(benchmark::State& state) { RunTicks(state, 10000, false); }

} // namespace

BENCHMARK(BM_SimTickWiredGates)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimTickGates)->Unit(benchmark::kMicrosecond);
