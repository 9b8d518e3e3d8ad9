/*
 * Tests the simulation driver. SimTick steps each element of ObjList in list order, SimResetAll
 * and SimClearAll act on every element, and SimValueTargetOf decides whether, and with what
 * maximum, an element's value can be edited in the value window. The fixture builds gates through
 * CreateObjectByType and joins them with nodes, so a value travels from an output pin through a
 * node to an input pin. Two test blocks stand in for plan elements: one logs its steps and changes
 * the page and rate globals, and the other exposes a settable value of a chosen kind.
 */
#include "model/Simulation.h"

#include "blocks/logic/OGatter.h"
#include "blocks/logic/OKnoten.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"
#include "support/PlanFixture.h"

#include <memory>
#include <vector>

namespace {

// A block whose step changes the page and the rate for its own work, and
// records the order of the steps.
class TRecordingStep : public TOBauteil {
public:
    TRecordingStep(std::vector<TOBauteil*>& log, int page)
        : TOBauteil(nullptr, 0, 0), log_(log)
    {
        Page = page;
    }
    // Changes CurrentPage and SimRate on purpose, so the tick test can check that SimTick puts
    // both back.
    void SimStep() override
    {
        log_.push_back(this);
        CurrentPage = 99;
        EnvSettings.SimRate = 5000;
    }
    void SimReset() override { log_.push_back(this); }

private:
    std::vector<TOBauteil*>& log_;
};

// A data source or pulse input with a value the user sets while running.
class TValueBlock : public TOBauteil, public TSimValueSource {
public:
    // Typ and Name are what SimValueTargetOf looks at: the type decides whether a value is offered
    // at all, and a name like ADC0 marks a converter.
    TValueBlock(uint8_t type, const std::string& name, int kind)
        : TOBauteil(nullptr, 0, 0), kind_(kind)
    {
        Typ = type;
        Name = name;
    }
    uint32_t* SimValueTarget() override { return &value_; }
    int SimValueKind() const override { return kind_; }

private:
    uint32_t value_ = 0;
    int kind_;
};

class SimulationTest : public TPlanTest {
protected:
    TOGatter* Gate(int x, int y, uint8_t function = gfAnd)
    {
        // The function is set before Layout, so the gate is laid out for that function before any
        // test touches its pins.
        auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, x, y));
        gate->Function = function;
        gate->Layout();
        return gate;
    }
    // Output of from through one node to input k of to.
    void Connect(TOGatter* from, TOGatter* to, int k)
    {
        // The node sits 80 to the right of and 20 below the source gate, so a gate at (100, 100)
        // gets a node at (180, 120).
        TOKnoten* node = Node(from->X + 80, from->Y + 20);
        NodeConnect(node, from->Output);
        NodeConnect(node, to->Inputs[static_cast<size_t>(k)]);
    }
};

TEST_F(SimulationTest, ATickStepsEveryElementInListOrderOnEveryPageAndPutsPageAndRateBack)
{
    std::vector<TOBauteil*> log;
    auto* first = ObjList.Append(std::make_unique<TRecordingStep>(log, 4));
    auto* second = ObjList.Append(std::make_unique<TRecordingStep>(log, 0));
    // The elements are on pages 4 and 0 while CurrentPage is 2, yet both are stepped, in list
    // order.
    CurrentPage = 2;
    EnvSettings.SimRate = 10;

    SimTick();

    EXPECT_EQ(log, (std::vector<TOBauteil*>{first, second}));
    EXPECT_EQ(CurrentPage, 2);
    EXPECT_EQ(EnvSettings.SimRate, 10);
    log.clear();
    SimResetAll();
    EXPECT_EQ(log, (std::vector<TOBauteil*>{first, second}));
}

TEST_F(SimulationTest, ATickOverAnEmptyPlanDoesNothing)
{
    SimTick();
    EXPECT_TRUE(ObjList.empty());
}

// A value runs along a connection in the same tick to elements later in the
// list; elements earlier in the list see it one tick later.
TEST_F(SimulationTest, ValuesReachLaterElementsInTheSameTickAndEarlierOnesInTheNext)
{
    struct TCase {
        bool sinkFirst;
        int ticksUntilHigh;
    };
    // When the sink comes after the source in the list, it sees the source's output in the same
    // tick, so one tick is enough. When it comes first, it reads the old output and needs a second
    // tick.
    for (const TCase c : {TCase{false, 1}, TCase{true, 2}}) {
        ObjList.Clear();
        TOGatter* sink = nullptr;
        TOGatter* source = nullptr;
        if (c.sinkFirst)
            sink = Gate(300, 100);
        source = Gate(100, 100);
        if (!c.sinkFirst)
            sink = Gate(300, 100);
        Connect(source, sink, 0);
        source->Inputs[0]->SetValue(1);
        source->Inputs[1]->SetValue(1);
        sink->Inputs[1]->SetValue(1);
        int ticks = 0;
        // Capped at five ticks, so a level that never arrives fails the comparison instead of
        // looping forever.
        while (!sink->Output->GetValue() && ticks < 5) {
            SimTick();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticksUntilHigh) << "sink first: " << c.sinkFirst;
    }
}

TEST_F(SimulationTest, GatesFollowTheirTruthTablesThroughANode)
{
    struct TRow {
        uint8_t function;
        uint8_t a, b;
        uint8_t out;
    };
    const TRow rows[] = {
        {gfAnd, 0, 0, 0}, {gfAnd, 1, 0, 0}, {gfAnd, 0, 1, 0}, {gfAnd, 1, 1, 1},
        {gfOr, 0, 0, 0},  {gfOr, 1, 0, 1},  {gfOr, 0, 1, 1},  {gfOr, 1, 1, 1},
        {gfXor, 0, 0, 0}, {gfXor, 1, 0, 1}, {gfXor, 0, 1, 1}, {gfXor, 1, 1, 0},
    };
    for (const TRow& row : rows) {
        ObjList.Clear();
        TOGatter* gate = Gate(200, 100, row.function);
        TOKnoten* a = Node(150, 120);
        TOKnoten* b = Node(150, 140);
        NodeConnect(a, gate->Inputs[0]);
        NodeConnect(b, gate->Inputs[1]);
        // Levels are set after the reset, so a single tick through the two nodes decides the
        // output.
        SimResetAll();
        a->SetValue(row.a);
        b->SetValue(row.b);
        SimTick();
        EXPECT_EQ(gate->Output->GetValue(), row.out)
            << int(row.function) << ": " << int(row.a) << ", " << int(row.b);
    }
}

TEST_F(SimulationTest, ClearingAfterTheRunLeavesNoLevelOnElementsPinsOrNodes)
{
    TOGatter* gate = Gate(200, 100, gfOr);
    TOKnoten* a = Node(150, 120);
    NodeConnect(a, gate->Inputs[0]);
    a->SetValue(1);
    SimTick();
    // Set by hand so that the clear can be seen to zero the element's own level as well as its
    // pins and the node.
    gate->Value = 1;
    ASSERT_EQ(gate->Output->Value, 1);

    SimClearAll();

    EXPECT_EQ(gate->Value, 0);
    EXPECT_EQ(gate->Output->Value, 0);
    EXPECT_EQ(gate->Inputs[0]->Value, 0);
    EXPECT_EQ(a->Value, 0);
}

TEST_F(SimulationTest, TheValueWindowMaximumFollowsTheKindAndTheConverter)
{
    struct TRow {
        uint8_t type;
        const char* name;
        int kind;
        int adcResolution;
        bool offered;
        int expectedKind;
        bool adc;
        uint32_t maximum;
    };
    // Kinds 0 to 3 give maximums of 8, 16, 24 and 31 bits. A name equal to ADC0 marks a converter,
    // which caps kinds 1 and 3 at the resolution: 10 bits gives 1023 and 12 bits gives 4095. At 8
    // bits, kind 1 keeps 65535. A lowercase "adc0" is not a converter, and kinds 4 and -1 are not
    // offered. A pulse input is always kind 1 with 65535, even when named ADC1, and a counter is
    // not offered.
    const TRow rows[] = {
        {otData, "DATA1", 0, 10, true, 0, false, 255},
        {otData, "DATA1", 1, 10, true, 1, false, 65535},
        {otData, "DATA1", 2, 10, true, 2, false, 16777215},
        {otData, "DATA1", 3, 10, true, 3, false, 2147483647},
        {otData, "ADC0", 0, 10, true, 0, true, 255},
        {otData, "ADC0", 1, 10, true, 1, true, 1023},
        {otData, "ADC0", 1, 12, true, 1, true, 4095},
        {otData, "ADC0", 3, 12, true, 3, true, 4095},
        {otData, "ADC0", 1, 8, true, 1, true, 65535},
        {otData, "adc0", 1, 10, true, 1, false, 65535},
        {otData, "DATA1", 4, 10, false, 0, false, 0},
        {otData, "DATA1", -1, 10, false, 0, false, 0},
        {otPulsin, "PI1", 0, 10, true, 1, false, 65535},
        {otPulsin, "ADC1", 3, 10, true, 1, false, 65535},
        {otZaehler, "ZR1", 0, 10, false, 0, false, 0},
    };
    for (const TRow& row : rows) {
        TValueBlock block(row.type, row.name, row.kind);
        TSimValueTarget target;
        const bool offered = SimValueTargetOf(block, row.adcResolution, target);
        EXPECT_EQ(offered, row.offered) << row.name << " kind " << row.kind;
        // When the element is not offered, the target's fields are not checked.
        if (!offered || !row.offered)
            continue;
        EXPECT_EQ(target.Value, block.SimValueTarget()) << row.name;
        EXPECT_EQ(target.Kind, row.expectedKind) << row.name;
        EXPECT_EQ(target.AdConverter, row.adc) << row.name;
        EXPECT_EQ(target.Maximum, row.maximum) << row.name << " kind " << row.kind;
    }
}

TEST_F(SimulationTest, ElementsWithoutAValueAreNotOfferedForTheValueWindow)
{
    TOGatter* gate = Gate(100, 100);
    TSimValueTarget target;
    // A gate offers no value, and the target's pointer stays null.
    EXPECT_FALSE(SimValueTargetOf(*gate, 10, target));
    EXPECT_EQ(target.Value, nullptr);
}

} // namespace
