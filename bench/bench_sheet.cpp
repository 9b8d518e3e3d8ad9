// The sheet window's redraw of a full page and one undo snapshot of a large plan.

#include "app/UndoRing.h"
#include "app/WorkWin.h"
#include "blocks/logic/OKnoten.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// Made once and never ended: Qt's own statics go first at program exit.
void StartApplication()
{
    static int argc = 1;
    static char name[] = "bench_sheet";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

TOAnschluss* PinOf(const TOBauteil& block, uint8_t type)
{
    for (TOBauteil* child = block.FirstChild; child; child = child->NextSibling)
        if (child->Typ == type)
            return static_cast<TOAnschluss*>(child);
    return nullptr;
}

// Gates in rows across the sheet; with wires each output runs through two
// corner nodes to the first input of the gate to its right.
void BuildPlan(int gates, bool wires)
{
    ObjList.Clear();
    CurrentPage = 0;
    constexpr int columns = 50;
    TOBauteil* previous = nullptr;
    for (int i = 0; i < gates; ++i) {
        const int x = (i % columns) * 80, y = 40 + (i / columns) * 100 % 3900;
        TOBauteil* gate = CreateObjectByType(otGatter, x, y);
        if (wires && previous && i % columns != 0) {
            auto* c1 = dynamic_cast<TOKnoten*>(CreateObjectByType(otKnoten, x - 20, previous->Y + 20));
            auto* c2 = dynamic_cast<TOKnoten*>(CreateObjectByType(otKnoten, x - 20, y + 10));
            NodeConnect(c1, PinOf(*previous, otOutput));
            NodeConnect(c1, c2);
            NodeConnect(c2, PinOf(*gate, otInput));
        }
        previous = gate;
    }
}

void RedrawPage(benchmark::State& state)
{
    StartApplication();
    BuildPlan(2000, true);
    TWorkWin window(0);
    window.resize(1280, 1024);
    window.show();
    QApplication::processEvents();
    window.SheetSetZoom(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        window.Redraw();
        benchmark::DoNotOptimize(window.PageImage().bits());
    }
    state.counters["elements"] = static_cast<double>(ObjList.size());
    ObjList.Clear();
}
// 1:1 and the whole sheet in view.
BENCHMARK(RedrawPage)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond);

void SnapshotOf10000Elements(benchmark::State& state)
{
    BuildPlan(10000, false);
    for (auto _ : state)
        UndoSnapshot();
    UndoDeleteTempFiles();
    state.counters["elements"] = static_cast<double>(ObjList.size());
    ObjList.Clear();
}
BENCHMARK(SnapshotOf10000Elements)->Unit(benchmark::kMillisecond);

} // namespace
