// The tidy step that runs after every change of the plan, on plans from 1,000
// to 50,000 elements: its time per element should stay flat as the plan grows.

#include "GateChain.h"
#include "model/ProjectFile.h"

#include <benchmark/benchmark.h>

namespace {

// Half the elements are nodes; one place in a hundred is a timer that
// follows a gate's name.
void BuildChain(int elements)
{
    ClearProject();
    SetNewProjectDefaults();
    BuildGateChain(elements / 2, 1000, 100);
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
