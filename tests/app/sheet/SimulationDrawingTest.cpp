// The simulated sheet looks like the stopped sheet plus the level colours and
// the value boxes, wherever the window is scrolled and whatever the zoom:
// nothing is left where it was drawn before a scroll, and no text is drawn
// over itself. Off screen and, in ctest windows_under_wm, under a real
// window manager (the window's own paint, grabbed).

#include "MainFormFixture.h"

#include "app/ChildWindows.h"
#include "app/sheet/QtCanvas.h"
#include "app/sheet/SheetWindows.h"
#include "app/sheet/WorkWin.h"
#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OZaehler.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Level colours that no other part of the sheet uses.
constexpr TColor high = 0x20E020;
constexpr TColor low = 0xE02080;

struct TView {
    int Zoom;
    int ScrollX, ScrollY; // scroll-bar positions, window pixels
};

class SimulationDrawing : public TMainFormTest {
protected:
    SimulationDrawing()
    {
        ColorSettings.ColorHigh = high;
        ColorSettings.ColorLow = low;
        EnvSettings.ShowNetNames = true;
        EnvSettings.Style3D = false;
        // The ticks come from the test alone.
        EnvSettings.SimRate = 65000;
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->Action("AcGrid")->setChecked(false);
        EnvSettings.Grid = false;
        OpenSheetWindow(0);
        FrameOf(Window())->resize(700, 500);
        BuildPlan();
        form->ProjectRefresh();
    }
    ~SimulationDrawing() override
    {
        if (SimRunning)
            form->AcSimExecute();
        ColorSettings = {};
        EnvSettings.ShowNetNames = false;
    }

    static TWorkWin* Window() { return WorkWindows[0]; }

    // A counter whose clock comes over a wire (its name shown along it), with
    // a gate right below the place of its value box.
    void BuildPlan()
    {
        counter = static_cast<TOZaehler*>(CreateObjectByType(otZaehler, 600, 200));
        counter->Layout();
        auto* near = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 450, 225));
        clockNet = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 300, 225));
        NodeConnect(near, counter->Clock);
        NodeConnect(clockNet, near);
        AddGate(0, 600, 300);
    }

    void Show(const TView& view)
    {
        TWorkWin* w = Window();
        w->SheetSetZoom(view.Zoom);
        w->horizontalScrollBar()->setValue(view.ScrollX);
        w->verticalScrollBar()->setValue(view.ScrollY);
        QApplication::processEvents();
    }

    // The window as it paints itself.
    static QImage Shown()
    {
        QApplication::processEvents();
        return Window()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    void Tick() { form->Timer2Timer(); }

    // One rising and one falling edge at CLK.
    void Clock()
    {
        for (int level = 0; level < 2; ++level) {
            form->SimulationClick(*Window(), clockNet);
            Tick();
        }
    }

    // Where the counter's value box lies in the window, in window pixels.
    QRect ValueBox() const
    {
        TWorkWin* w = Window();
        const QPoint corner = QPoint(counter->X + 10, counter->Y + counter->Height + 5) - w->ScrollOffset();
        const QPoint far = corner + QPoint(86, 20);
        // A pixel more on each side for the rounding of the zoom.
        return QRect(w->SheetLPtoDP(corner), w->SheetLPtoDP(far)).adjusted(-1, -1, 1, 1);
    }

    TOZaehler* counter = nullptr;
    TOKnoten* clockNet = nullptr;
};

const TView views[] = {{4000, 0, 0}, {4000, 230, 140}, {2000, 500, 300}, {7000, 0, 40}, {1000, 1900, 700}};

TEST_F(SimulationDrawing, LooksLikeTheStoppedSheetPlusLevelsAndValuesAtEveryScrollAndZoom)
{
    std::map<int, QImage> stopped;
    for (size_t i = 0; i < std::size(views); ++i) {
        Show(views[i]);
        stopped[static_cast<int>(i)] = Shown();
    }

    form->AcSimExecute();
    ASSERT_TRUE(SimRunning);
    Show(views[0]);
    for (int edge = 0; edge < 3; ++edge)
        Clock();
    const QRgb levels[] = {ToQColor(high).rgb(), ToQColor(low).rgb()};
    const QRgb boxBlue = QColor(0, 0, 255).rgb();

    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < std::size(views); ++i) {
            SCOPED_TRACE(testing::Message() << "zoom " << views[i].Zoom << ", scrolled to " << views[i].ScrollX << ","
                                            << views[i].ScrollY << ", round " << round);
            // Scrolled while running; the next ticks redraw the levels.
            Show(views[i]);
            Clock();
            const QImage simulated = Shown();
            const QImage& reference = stopped[static_cast<int>(i)];
            ASSERT_EQ(simulated.size(), reference.size());
            const QRect box = ValueBox();
            int strayPixels = 0, boxPixels = 0;
            QPoint firstStray(-1, -1);
            for (int y = 0; y < simulated.height(); ++y)
                for (int x = 0; x < simulated.width(); ++x) {
                    const QRgb pixel = simulated.pixel(x, y);
                    if (box.contains(x, y)) {
                        boxPixels += pixel == boxBlue;
                        continue;
                    }
                    if (pixel == reference.pixel(x, y) || pixel == levels[0] || pixel == levels[1])
                        continue;
                    if (strayPixels++ == 0)
                        firstStray = {x, y};
                }
            EXPECT_EQ(strayPixels, 0) << "pixels neither as stopped nor a level colour, the first at " << firstStray.x()
                                      << "," << firstStray.y();
            const bool boxInView = QRect(QPoint(), simulated.size()).contains(box);
            if (boxInView)
                EXPECT_GT(boxPixels, box.width() * box.height() / 3) << "the value box stands below the counter";
        }

    form->AcSimExecute();
    for (size_t i = 0; i < std::size(views); ++i) {
        Show(views[i]);
        EXPECT_TRUE(Shown() == stopped[static_cast<int>(i)]) << "stopped again, view " << i;
    }
}

} // namespace
