// The sheet window's redraw of a full page, an edit of a large plan from
// mouse-up to repaint, one undo snapshot of a large plan, and an edit of it
// with its snapshot.

#include "app/sheet/SheetCommands.h"
#include "app/sheet/UndoRing.h"
#include "app/sheet/WorkWin.h"
#include "blocks/logic/OKnoten.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"

#include <QApplication>
#include <QMouseEvent>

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

// Gates in rows across the sheet, 50 to a row and 100 units apart, as a user
// lays them out side by side; with wires each output runs through two corner
// nodes to the first input of the gate to its right. A sheet holds 39 rows;
// the rows beyond go over the rows from firstRepeatedRow on again.
void BuildPlan(int gates, bool wires, int firstRepeatedRow = 0)
{
    ObjList.Clear();
    CurrentPage = 0;
    constexpr int columns = 50, sheetRows = 39;
    TOBauteil* previous = nullptr;
    for (int i = 0; i < gates; ++i) {
        const int row = i / columns;
        const int placedRow = row < sheetRows ? row : firstRepeatedRow + (row - sheetRows) % (sheetRows - firstRepeatedRow);
        const int x = (i % columns) * 80, y = 40 + placedRow * 100;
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

// The first row below the part that a window of 1280 by 1024 shows at 1:1.
constexpr int FirstRowBelowTheWindow = 11;

void RedrawPage(benchmark::State& state)
{
    StartApplication();
    BuildPlan(static_cast<int>(state.range(1)), true, FirstRowBelowTheWindow);
    TidyProject();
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
// Zoom and gates: 1:1 and the whole sheet in view of 6,000 elements, and
// 30,000 elements at 1:1, a screenful of them in view. No page holds 30,000
// elements side by side: the rows beyond the sheet go over the rows from 11
// on, below the part that the window shows from the top left corner. So each
// element takes its part in the redraw while the window shows a screenful as
// a user sees it. The plans are tidied, so that names are those a user sees.
BENCHMARK(RedrawPage)->Args({4000, 2000})->Args({20000, 2000})->Args({4000, 10050})->Unit(benchmark::kMillisecond);

void SendMouse(TWorkWin& window, QEvent::Type type, QPoint sheet, Qt::MouseButtons buttons)
{
    const QPointF device = window.SheetLPtoDP(sheet - window.ScrollOffset());
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, device, window.viewport()->mapToGlobal(device), button, buttons, {});
    QApplication::sendEvent(window.viewport(), &event);
}

// One gate of a 10,000-element plan dragged 20 units aside (and back at the
// next round); timed from the mouse-up through the refresh of the plan to
// the repainted window.
void MoveOneGateOf10000Elements(benchmark::State& state)
{
    StartApplication();
    BuildPlan(3400, true);
    TidyProject();
    TWorkWin window(0);
    window.resize(1280, 1024);
    window.show();
    QApplication::processEvents();
    window.SheetSetZoom(TWorkWin::DefaultZoom);
    window.PageImage();
    size_t middle = ObjList.size() / 2;
    while (ObjList.at(middle)->Typ != otGatter)
        ++middle;
    TOBauteil* gate = ObjList.at(middle);
    window.CentreOn(gate->X, gate->Y);
    window.PageImage();
    int step = 20;
    for (auto _ : state) {
        state.PauseTiming();
        const QPoint grab(gate->X + gate->Width / 2, gate->Y + gate->Height / 2);
        SendMouse(window, QEvent::MouseButtonPress, grab, Qt::LeftButton);
        SendMouse(window, QEvent::MouseMove, grab + QPoint(step, 0), Qt::LeftButton);
        state.ResumeTiming();
        SendMouse(window, QEvent::MouseButtonRelease, grab + QPoint(step, 0), Qt::NoButton);
        SheetCommands().ProjectRefresh();
        window.viewport()->repaint();
        step = -step;
    }
    state.counters["elements"] = static_cast<double>(ObjList.size());
    state.counters["moved"] = gate->X;
    ObjList.Clear();
}
BENCHMARK(MoveOneGateOf10000Elements)->Unit(benchmark::kMillisecond);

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

// One edit of the plan of the snapshot above as the sheet makes it: the
// undo snapshot, a gate placed, the refresh of the plan. It must fit in a frame
// of 16 ms. The gate goes again outside the timing.
void EditWithSnapshotOf10000Elements(benchmark::State& state)
{
    StartApplication();
    BuildPlan(10000, false);
    TidyProject();
    for (auto _ : state) {
        UndoSnapshot();
        TOBauteil* gate = CreateObjectByType(otGatter, 3900, 3900);
        SheetCommands().ProjectRefresh();
        state.PauseTiming();
        DeleteObject(gate);
        SheetCommands().ProjectRefresh();
        state.ResumeTiming();
    }
    UndoDeleteTempFiles();
    state.counters["elements"] = static_cast<double>(ObjList.size());
    ObjList.Clear();
}
BENCHMARK(EditWithSnapshotOf10000Elements)->Unit(benchmark::kMillisecond);

} // namespace
