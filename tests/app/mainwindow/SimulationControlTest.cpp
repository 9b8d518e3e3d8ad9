/*
 * Tests the main window's simulation mode: starting and stopping it, clicks on pins and nodes, the
 * tick that advances the plan, and what the sheet shows of the levels. The fixture sets two level
 * colours used nowhere else on the sheet, so pixel counts on the drawn page show which wires are
 * high or low. When a test ends, the fixture stops a running simulation and resets the colour
 * settings. Tick calls the timer handler directly, so most tests step the plan without waiting;
 * only the timer test lets the real timer run. Clicks go either through mouse events on page 0's
 * viewport or through SimulationClick.
 */
#include "MainFormFixture.h"

#include "app/mainwindow/Palette.h"
#include "app/output/AnalogWindow.h"
#include "app/sheet/QtCanvas.h"
#include "app/sheet/SheetWindows.h"
#include "app/sheet/WorkWin.h"
#include "blocks/logic/OGatter.h"
#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OPuls.h"
#include "blocks/logic/OTimer.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"
#include "model/Simulation.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Level colours that no other part of the sheet uses.
constexpr TColor high = 0x20E020;
constexpr TColor low = 0xE02080;

class SimulationControlTest : public TMainFormTest {
protected:
    SimulationControlTest()
    {
        ColorSettings.ColorHigh = high;
        ColorSettings.ColorLow = low;
    }
    ~SimulationControlTest() override
    {
        // Stops first, so the next test does not start inside a running simulation. Then
        // ColorSettings = {} resets every colour.
        if (SimRunning)
            form->AcSimExecute();
        ColorSettings = {};
    }

    static std::vector<TOGatter*> Gates()
    {
        std::vector<TOGatter*> gates;
        for (const auto& element : ObjList)
            if (auto* gate = dynamic_cast<TOGatter*>(element.get()))
                gates.push_back(gate);
        return gates;
    }
    // A left click on the sheet of page 0 at the element's middle.
    static void Click(const TOBauteil& element)
    {
        // Only page 0's window is used. AbsolutePos gives the element's place on the sheet, and
        // half its size is added to reach its middle. The scroll offset is then removed, and
        // SheetLPtoDP turns sheet units into viewport pixels.
        TWorkWin* window = WorkWindows[0];
        int x = 0, y = 0;
        element.AbsolutePos(x, y);
        const QPoint sheet(x + element.Width / 2, y + element.Height / 2);
        const QPointF device = window->SheetLPtoDP(sheet - window->ScrollOffset());
        // A press and a release, both sent synchronously to the viewport, make one full click for
        // the sheet's mouse handling.
        QMouseEvent press(QEvent::MouseButtonPress, device, window->viewport()->mapToGlobal(device), Qt::LeftButton,
                          Qt::LeftButton, {});
        QApplication::sendEvent(window->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, device, window->viewport()->mapToGlobal(device),
                            Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(window->viewport(), &release);
    }
    // Pixels of the colour on page 0 as drawn.
    static int Pixels(TColor colour)
    {
        // Counts exact RGB matches over the whole page image, so only pixels in exactly the chosen
        // colour count.
        const QImage& image = WorkWindows[0]->PageImage();
        const QRgb wanted = ToQColor(colour).rgb();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == wanted;
        return count;
    }
    // Runs one simulation step as the timer would, without waiting for it.
    void Tick() { form->Timer2Timer(); }
};

TEST_F(SimulationControlTest, StartSwapsTheColoursSuspendsTheMenusAndStopPutsEverythingBack)
{
    OpenExample();
    // Settings the start must pick up: a 25 ms timer interval, a grid that is hidden during the
    // run, and the analog window's x and width.
    EnvSettings.SimRate = 25;
    EnvSettings.Grid = true;
    form->Action("AcGrid")->setChecked(true);
    EnvSettings.SimAnalogX = 30;
    EnvSettings.SimAnalogW = 400;
    const TColor bitColour = ColorSettings.LineBitColor;
    const TColor selectedColour = ColorSettings.ObjectSelectedBorderColor;
    // Selects the first element and chooses an insert type; the start must clear both.
    ObjList.Head()->Value = 1;
    InsertType = otGatter;
    EXPECT_TRUE(form->Action("AcOpen")->isEnabled());

    form->Action("AcSim")->trigger();

    ASSERT_TRUE(SimRunning);
    EXPECT_TRUE(form->Action("AcSim")->isChecked());
    EXPECT_EQ(InsertType, 0);
    EXPECT_FALSE(EnvSettings.Grid);
    EXPECT_EQ(ObjList.Head()->Value, 0) << "selection cleared";
    // During the run, bit wires take the low colour and the selected-border colour becomes the
    // high one. The stop must restore both saved colours.
    EXPECT_EQ(ColorSettings.LineBitColor, low);
    EXPECT_EQ(ColorSettings.ObjectSelectedBorderColor, high);
    ASSERT_NE(form->SimTimer(), nullptr);
    EXPECT_TRUE(form->SimTimer()->isActive());
    EXPECT_EQ(form->SimTimer()->interval(), 25);
    ASSERT_NE(form->AnalogWindow(), nullptr);
    EXPECT_EQ(form->AnalogWindow()->geometry().x(), 30);
    for (const char* name : {"AcNeu", "AcOpen", "AcSave", "AcBuild", "AcDelete", "AcGrid"})
        EXPECT_FALSE(form->Action(name)->isEnabled()) << name;
    EXPECT_TRUE(form->Action("AcSim")->isEnabled());
    EXPECT_FALSE(form->Palette()->isEnabled());
    EXPECT_GT(Pixels(low), 0) << "bit wires are drawn in the low colour";
    // Moving the analog window while it is open must be written back to SimAnalogX and SimAnalogW
    // when the stop closes it.
    form->AnalogWindow()->setGeometry(44, 55, 320, 90);

    form->Action("AcSim")->trigger();

    EXPECT_FALSE(SimRunning);
    EXPECT_FALSE(form->SimTimer()->isActive());
    // The grid comes back because the AcGrid button was left checked.
    EXPECT_TRUE(EnvSettings.Grid) << "the grid follows its button again";
    EXPECT_EQ(ColorSettings.LineBitColor, bitColour);
    EXPECT_EQ(ColorSettings.ObjectSelectedBorderColor, selectedColour);
    EXPECT_EQ(form->AnalogWindow(), nullptr);
    EXPECT_EQ(EnvSettings.SimAnalogX, 44);
    EXPECT_EQ(EnvSettings.SimAnalogW, 320);
    EXPECT_TRUE(form->Action("AcOpen")->isEnabled());
    EXPECT_TRUE(form->Action("AcGrid")->isEnabled());
    EXPECT_TRUE(form->Palette()->isEnabled());
    // After the stop no pixel of either level colour remains, so the page was redrawn in the
    // normal colours.
    EXPECT_EQ(Pixels(low) + Pixels(high), 0);
}

// The example plan: two AND gates feed a third. Clicking their open inputs
// drives the outputs as the truth table says; the wires turn to the high
// colour, and Esc stops at the next tick with the colours back.
TEST_F(SimulationControlTest, ClicksOnTheExamplePlanFollowTheTruthTableAndEscStopsAtTheNextTick)
{
    OpenExample();
    const std::vector<TOGatter*> gates = Gates();
    ASSERT_EQ(gates.size(), 3u);
    // The result gate is the one whose inputs are wired.
    std::vector<TOGatter*> sources;
    TOGatter* result = nullptr;
    for (TOGatter* gate : gates)
        (gate->Inputs[0]->Connected ? result : sources.emplace_back()) = gate;
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(sources.size(), 2u);
    TOGatter* first = sources[0];
    TOGatter* second = sources[1];
    form->AcSimExecute();
    // The count of low-colour pixels while every level is low, used later to check that wires at
    // the high level leave the low colour.
    const int lowBefore = Pixels(low);
    Tick();
    EXPECT_EQ(result->Output->GetValue(), 0);
    EXPECT_EQ(Pixels(high), 0);

    // What each gate's function makes of two levels (the example's gates
    // count XOR to one).
    auto expected = [](const TOGatter& gate, int a, int b) {
        switch (gate.Function) {
        case gfAnd: return a & b;
        case gfOr: return a | b;
        default: return a ^ b;
        }
    };
    struct TRow {
        int a1, a2, b1, b2;
    };
    // Rows change one or two inputs at a time and end with all inputs low. Only pins whose value
    // differs are clicked, since a click toggles the pin: for the second row only a2 of the first
    // gate is clicked.
    const TRow rows[] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 1, 1, 1}, {0, 1, 1, 1}, {0, 0, 1, 0}, {0, 0, 0, 0}};
    for (const TRow& row : rows) {
        const int wanted[] = {row.a1, row.a2, row.b1, row.b2};
        TOAnschluss* pins[] = {first->Inputs[0], first->Inputs[1], second->Inputs[0], second->Inputs[1]};
        for (int k = 0; k < 4; ++k)
            if (pins[k]->Value != wanted[k])
                Click(*pins[k]);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(pins[k]->Value, wanted[k]) << k;
        Tick();
        // For the third row with AND gates, 1 & 1 gives 1 on both source outputs, and the result
        // gate then gives 1 & 1 = 1.
        const int firstOut = expected(*first, row.a1, row.a2);
        const int secondOut = expected(*second, row.b1, row.b2);
        SCOPED_TRACE(testing::Message() << row.a1 << row.a2 << row.b1 << row.b2);
        EXPECT_EQ(first->Output->GetValue(), firstOut);
        EXPECT_EQ(second->Output->GetValue(), secondOut);
        EXPECT_EQ(result->Output->GetValue(), expected(*result, firstOut, secondOut));
        // Any high input or output draws high pixels, and a page with every level low draws none.
        EXPECT_EQ(Pixels(high) > 0, (firstOut || secondOut || row.a1 || row.a2 || row.b1 || row.b2));
        if (firstOut || secondOut) {
            EXPECT_LT(Pixels(low), lowBefore) << "wires at the high level left the low colour";
        }
    }

    // Esc on the sheet window only sets the stop request. The run ends inside the next tick, which
    // also clears the values and redraws in the normal colours.
    QTest::keyClick(WorkWindows[0], Qt::Key_Escape);
    EXPECT_TRUE(SimRunning) << "Esc stops at the next tick";
    EXPECT_TRUE(SimStopRequest);
    Tick();
    EXPECT_FALSE(SimRunning);
    EXPECT_EQ(result->Output->Value, 0) << "values cleared";
    EXPECT_EQ(first->Inputs[0]->Value, 0);
    EXPECT_EQ(Pixels(high) + Pixels(low), 0);
}

TEST_F(SimulationControlTest, TheTimerTicksAtTheSetRateAndAnEmptyPlanRunsQuietly)
{
    // At a 10 ms rate, 120 ms allow about 12 ticks. Only 3 are required, leaving room for a slow
    // event loop.
    EnvSettings.SimRate = 10;
    OpenSheetWindow(0);
    form->AcSimExecute();
    QSignalSpy ticks(form->SimTimer(), &QTimer::timeout);
    QTest::qWait(120);
    EXPECT_GE(ticks.count(), 3);
    EXPECT_TRUE(SimRunning);
    // The stop is awaited for up to 200 ms while the real timer keeps running.
    form->RequestSimulationStop();
    EXPECT_TRUE(QTest::qWaitFor([] { return !SimRunning; }, 200));
}

TEST_F(SimulationControlTest, ClickingANodeTogglesItsNetAndAnInvertedOutputTogglesItsShownLevel)
{
    OpenSheetWindow(0);
    TOBauteil* gate = AddGate(0, 300, 100);
    auto* g = static_cast<TOGatter*>(gate);
    // A node wired to the gate's first input. Clicking the node must set its whole net, so the
    // input is 1 right after the click, without a tick.
    TOKnoten* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 250, 120));
    NodeConnect(node, g->Inputs[0]);
    // With the output inverted, clicking it must flip its shown Value, whatever level it had.
    g->Output->Inverted = 1;
    form->ProjectRefresh();
    form->AcSimExecute();
    form->SimulationClick(*WorkWindows[0], node);
    EXPECT_EQ(node->Value, 1);
    EXPECT_EQ(g->Inputs[0]->Value, 1);
    const uint8_t shown = g->Output->Value;
    form->SimulationClick(*WorkWindows[0], g->Output);
    EXPECT_NE(g->Output->Value, shown);
}

// As on the PIC, the input is read after the pulse's end: the pulse that ends
// starts the next one in the same tick, and the output never drops; also a
// pulse shorter than a tick, which ends and starts again in every tick.
TEST_F(SimulationControlTest, AMonoflopFedItsOwnInvertedOutputStartsItsNextPulseInTheTickItsPulseEnds)
{
    EnvSettings.SimRate = 10;
    OpenSheetWindow(0);
    // Each length runs on a fresh plan. 35 ms spans several 10 ms ticks, and 5 ms is shorter than
    // one tick. In both cases the output must stay 1 through all 12 ticks. The plan is cleared
    // afterwards, so the second pulse element does not share the page with the first.
    for (const uint16_t length : {35, 5}) {
        auto* puls = static_cast<TOPuls*>(CreateObjectByType(otPuls, 300, 100));
        puls->Length = length;
        auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 450, 200));
        NodeConnect(node, puls->Output);
        // The output is fed back to its own input through a node, and the input is inverted, so
        // the input sees 1 only after the pulse has ended.
        NodeConnect(node, puls->Input);
        puls->Input->Inverted = 1;
        form->ProjectRefresh();
        form->AcSimExecute();
        for (int tick = 1; tick <= 12; ++tick) {
            Tick();
            EXPECT_EQ(puls->Output->Value, 1) << length << " ms, tick " << tick;
        }
        form->AcSimExecute();
        ClearProject();
    }
}

// A 110 ms period on a 10 ms tick: the time past a late toggle carries over,
// as on the PIC, so the toggles keep the period's mean.
TEST_F(SimulationControlTest, AClockGeneratorKeepsTheTimePastALateToggle)
{
    EnvSettings.SimRate = 10;
    OpenSheetWindow(0);
    auto* timer = static_cast<TOTimer*>(CreateObjectByType(otTimer, 300, 100));
    // A 55 ms half period on 10 ms ticks. Tick 6 reaches 60 ms and toggles, carrying 5 ms. Five
    // more ticks make 55 ms at tick 11, carrying nothing. Then tick 17 reaches 60 and tick 22
    // reaches 55, which keeps the mean at 55 ms per half period.
    timer->HalfPeriod = 55;
    form->ProjectRefresh();
    form->AcSimExecute();
    std::vector<int> toggles;
    uint8_t level = timer->Output->GetValue();
    for (int tick = 1; tick <= 22; ++tick) {
        Tick();
        if (timer->Output->GetValue() != level)
            toggles.push_back(tick);
        level = timer->Output->GetValue();
    }
    EXPECT_EQ(toggles, (std::vector<int>{6, 11, 17, 22}));
}

TEST_F(SimulationControlTest, ASimulatedPageLooksLikeTheSamePageDrawnAfreshWithItsLevels)
{
    OpenSheetWindow(0);
    auto* gate = static_cast<TOGatter*>(AddGate(0, 300, 100));
    gate->Inputs[0]->SetSignalName("RD.0");
    gate->Inputs[1]->SetSignalName("RD.1");
    gate->Output->SetSignalName("RD.8");
    // Wired, so that the tidy step keeps it: a node without links is deleted.
    TOKnoten* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 250, 300));
    NodeConnect(node, gate->Inputs[0]);
    form->ProjectRefresh();
    // The node must still be the last element after the refresh, which shows the tidy step kept
    // it.
    ASSERT_EQ(ObjList.Tail(), node);
    form->AcSimExecute();
    // Every click and tick redraws the pins and the node where they stand.
    for (int i = 0; i < 9; ++i) {
        // Alternates between the two inputs and toggles the node, with a tick each time, for nine
        // rounds. This draws the pins and the node at many different levels before the comparison.
        form->SimulationClick(*WorkWindows[0], gate->Inputs[i % 2]);
        form->SimulationClick(*WorkWindows[0], node);
        Tick();
    }
    // copy() detaches the simulated image, because Redraw draws into the same page image.
    const QImage simulated = WorkWindows[0]->PageImage().copy();
    WorkWindows[0]->Redraw();
    const QImage fresh = WorkWindows[0]->PageImage().copy();
    int differing = 0;
    for (int y = 0; y < fresh.height(); ++y)
        for (int x = 0; x < fresh.width(); ++x)
            differing += simulated.pixel(x, y) != fresh.pixel(x, y);
    // Not a single pixel may differ, so the redraws during the run left no traces.
    EXPECT_EQ(differing, 0);
}

TEST_F(SimulationControlTest, TheValueWindowWritesTheValueWithinItsMaximum)
{
    uint32_t value = 300;
    TDlgAnalog window;
    // Binds the window to value with 1023 as its maximum. The scroll bar and the field start from
    // the current 300.
    window.Bind("ADC0", &value, 1023);
    EXPECT_EQ(window.windowTitle(), "ADC0");
    EXPECT_EQ(window.ScrollBar()->maximum(), 1023);
    EXPECT_EQ(window.ScrollBar()->value(), 300);
    EXPECT_EQ(window.Field()->text(), "300");
    // Moving the scroll bar writes straight into the bound value and updates the field.
    window.ScrollBar()->setValue(512);
    EXPECT_EQ(value, 512u);
    EXPECT_EQ(window.Field()->text(), "512");
    struct TRow {
        const char* typed;
        uint32_t stored;
    };
    // Typed text is clamped: 5000 is stored as 1023, and text that is not a number or is negative
    // is stored as 0. The scroll bar follows the stored value.
    for (const TRow row : {TRow{"77", 77}, TRow{"5000", 1023}, TRow{"abc", 0}, TRow{"-4", 0}}) {
        window.Field()->clear();
        QTest::keyClicks(window.Field(), row.typed);
        EXPECT_EQ(value, row.stored) << row.typed;
        EXPECT_EQ(window.ScrollBar()->value(), static_cast<int>(row.stored)) << row.typed;
    }
}

} // namespace
