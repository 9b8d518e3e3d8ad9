// The tidy step that runs after every change of the plan, on plans from 1,000
// to 50,000 elements: its time per element should stay flat as the plan grows.

#include "blocks/logic/OGatter.h"
#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OTimer.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"

#include <benchmark/benchmark.h>

namespace {

// Gates in a chain, each output running through a corner node into the next
// gate, and every hundredth gate a timer whose period is a gate's name, so
// that renames have elements to tell. Half the elements are nodes.
void BuildChain(int elements)
{
    ClearProject();
    SetNewProjectDefaults();
    TOGatter* previous = nullptr;
    for (int i = 0; 2 * i < elements; ++i) {
        CurrentPage = i / 1000;
        const int x = 100 + 100 * (i % 30), y = 100 + 60 * ((i / 30) % 60);
        if (i % 100 == 99) {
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
    TidyProject();
}

void PerElement(benchmark::State& state)
{
    state.counters["elements"] = static_cast<double>(ObjList.size());
    state.counters["per element"] = benchmark::Counter(static_cast<double>(ObjList.size()),
                                                       benchmark::Counter::kIsIterationInvariantRate
                                                           | benchmark::Counter::kInvert);
}

// Nothing changed: every name comes out as it was.
void TidyUnchanged(benchmark::State& state)
{
    BuildChain(static_cast<int>(state.range(0)));
    for (auto _ : state)
        TidyProject();
    PerElement(state);
}
BENCHMARK(TidyUnchanged)->Arg(1000)->Arg(10000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The first gate goes: every element after it gets a new number and name.
void DeleteFirstGateAndTidy(benchmark::State& state)
{
    BuildChain(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (const auto& element : ObjList)
            if (element->Typ == otGatter) {
                DeleteObject(element.get());
                break;
            }
        TidyProject();
    }
    PerElement(state);
}
// Twenty rounds, so that the plan stays within 2 % of its size.
BENCHMARK(DeleteFirstGateAndTidy)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(50000)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// Making the plan element by element, as loading and pasting do.
void BuildThroughElementApi(benchmark::State& state)
{
    for (auto _ : state)
        BuildChain(static_cast<int>(state.range(0)));
    PerElement(state);
}
BENCHMARK(BuildThroughElementApi)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
