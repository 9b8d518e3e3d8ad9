// A macro's simulation behaves as its generated code does, where inside and
// outside of a net are one variable: levels cross the macro border in the
// same tick whatever the order of the inner list, the start keeps levels
// already driven, labels reach across the border, and outer pins never invert.

#include "blocks/logic/OGatter.h"
#include "blocks/logic/OMacro.h"
#include "blocks/logic/OSPL.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RecordStream.h"
#include "model/Settings.h"
#include "model/Simulation.h"
#include "support/PlanFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class MacroSimulation : public TPlanTest {
protected:
    static TOMacro* AddMacro() { return static_cast<TOMacro*>(CreateObjectByType(otMacro, 100, 100)); }

    // A one-input AND: its output follows its input.
    static TOGatter* Buffer(int x, int y)
    {
        auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, x, y));
        gate->InputCount = 1;
        gate->Layout();
        return gate;
    }

    static TOMacroPin* MacroPin(int type) { return static_cast<TOMacroPin*>(CreateObjectByType(type, 10, 10)); }

    static TOSPL* Label(const std::string& name, uint8_t role)
    {
        auto* label = static_cast<TOSPL*>(CreateObjectByType(otSPL, 300, 300));
        label->SetRole(role);
        label->SetName(name);
        return label;
    }
};

// Inner list: output element, input element, then the buffer between them.
TEST_F(MacroSimulation, OutputElementBeforeItsDriverPassesTheLevelInTheSameTick)
{
    TOMacro* m = AddMacro();
    {
        TMacroScope scope(*m);
        TOMacroPin* out = MacroPin(otMacroAusgang);
        TOMacroPin* in = MacroPin(otMacroEingang);
        TOGatter* gate = Buffer(100, 100);
        Wire({in, Node(50, 50), gate->Inputs[0]});
        Wire({gate->Output, Node(150, 50), out});
    }
    m->InPins[0]->SetValue(1);
    m->SimStep();
    EXPECT_EQ(m->OutPins[0]->Value, 1);
    m->InPins[0]->SetValue(0);
    m->SimStep();
    EXPECT_EQ(m->OutPins[0]->Value, 0);
}

// Output 1 is wired back into input 2; the buffer reading input 2 comes after
// the one driving output 1, so it sees the new level in the same tick.
TEST_F(MacroSimulation, OutputWiredBackIntoItsOwnInputArrivesInTheSameTick)
{
    TOMacro* m = AddMacro();
    {
        TMacroScope scope(*m);
        TOMacroPin* in1 = MacroPin(otMacroEingang);
        TOMacroPin* in2 = MacroPin(otMacroEingang);
        TOMacroPin* out1 = MacroPin(otMacroAusgang);
        TOMacroPin* out2 = MacroPin(otMacroAusgang);
        TOGatter* first = Buffer(100, 100);
        TOGatter* second = Buffer(100, 200);
        Wire({in1, Node(50, 50), first->Inputs[0]});
        Wire({first->Output, Node(150, 50), out1});
        Wire({in2, Node(50, 150), second->Inputs[0]});
        Wire({second->Output, Node(150, 150), out2});
    }
    Wire({m->OutPins[0], Node(400, 100), m->InPins[1]});
    m->InPins[0]->SetValue(1);
    m->SimStep();
    EXPECT_EQ(m->OutPins[1]->Value, 1);
}

// /(IN AND IN) is 1 from the start; the macro's start must not take that
// level away from its input, or the inner buffer would not see it.
TEST_F(MacroSimulation, StartKeepsTheLevelAnEarlierElementDrivesIntoTheMacro)
{
    TOGatter* inverter = Buffer(10, 10);
    inverter->Output->Inverted = 1;
    TOMacro* m = AddMacro();
    TOMacroPin* in = nullptr;
    {
        TMacroScope scope(*m);
        in = MacroPin(otMacroEingang);
        TOGatter* gate = Buffer(100, 100);
        Wire({in, Node(50, 50), gate->Inputs[0]});
        Wire({gate->Output, Node(150, 50), MacroPin(otMacroAusgang)});
    }
    Wire({inverter->Output, Node(60, 60), m->InPins[0]});
    SimRunning = true;
    SimClearAll();
    SimResetAll();
    EXPECT_EQ(m->InPins[0]->Value, 1);
    EXPECT_EQ(in->Value, 1);
    SimTick();
    SimRunning = false;
    EXPECT_EQ(m->OutPins[0]->Value, 1);
}

// The generated code gives a label name one variable, wherever its labels stand.
TEST_F(MacroSimulation, SourceLabelInsideAMacroReachesTargetsOutsideAndInside)
{
    TOMacro* m = AddMacro();
    TOSPL* inner = nullptr;
    {
        TMacroScope scope(*m);
        TOMacroPin* in = MacroPin(otMacroEingang);
        TOSPL* source = Label("LX", lrSource);
        Wire({in, Node(50, 50), source->Pin});
        inner = Label("LX", lrTarget);
    }
    TOSPL* outer = Label("LX", lrTarget);
    TOGatter* reader = Buffer(400, 400);
    Wire({outer->Pin, Node(350, 350), reader->Inputs[0]});
    m->InPins[0]->SetValue(1);
    m->SimStep();
    EXPECT_EQ(outer->Pin->Value, 1);
    EXPECT_EQ(reader->Inputs[0]->Value, 1);
    EXPECT_EQ(inner->Pin->Value, 1);
}

// A macro placed twice (a macro file loaded twice) has a source and a target
// of one name in each copy: each copy's target keeps its own copy's net, in
// the names the code is made from and on screen.
TEST_F(MacroSimulation, LabelsInsideEachCopyOfAMacroStayApart)
{
    EnvSettings.Signale = true;
    struct TCopy {
        TOMacro* Macro;
        TOSPL* Source;
        TOSPL* Target;
    };
    std::vector<TCopy> copies;
    for (int k = 0; k < 2; ++k) {
        TOMacro* m = AddMacro();
        TMacroScope scope(*m);
        TOMacroPin* in = MacroPin(otMacroEingang);
        TOSPL* source = Label("LX", lrSource);
        Wire({in, Node(50, 50), source->Pin});
        TOSPL* target = Label("LX", lrTarget);
        Wire({target->Pin, Node(350, 350), Buffer(400, 400)->Inputs[0]});
        copies.push_back({m, source, target});
    }
    TidyProject();
    for (const TCopy& copy : copies) {
        ASSERT_TRUE(copy.Target->Pin->Connected);
        EXPECT_EQ(copy.Target->Pin->Connected->Name, copy.Source->Pin->Name);
    }
    EXPECT_NE(copies[0].Source->Pin->Name, copies[1].Source->Pin->Name);

    copies[0].Macro->InPins[0]->SetValue(1);
    copies[1].Macro->InPins[0]->SetValue(0);
    for (const TCopy& copy : copies)
        copy.Macro->SimStep();
    EXPECT_EQ(copies[0].Target->Pin->Value, 1);
    EXPECT_EQ(copies[1].Target->Pin->Value, 0);
}

// A record that says otherwise (an older or edited file, the clipboard) does
// not make a macro's pins invert.
TEST_F(MacroSimulation, MacroPinsReadBackNeverInvert)
{
    TOMacro* m = AddMacro();
    {
        TMacroScope scope(*m);
        TOMacroPin* in = MacroPin(otMacroEingang);
        MacroPin(otMacroAusgang);
        in->Inverted = 1;
    }
    m->InPins[0]->Inverted = 1;
    m->OutPins[0]->Inverted = 1;
    TPrjWriter out;
    m->Save(out);

    TOMacro* copy = AddMacro();
    TPrjReader in(out.Bytes());
    copy->Load(in);
    for (TOAnschluss* pin : {copy->InPins[0], copy->OutPins[0]}) {
        EXPECT_EQ(pin->Inverted, 0);
        EXPECT_EQ(pin->InversionAllowed, 0);
    }
    TMacroScope scope(*copy);
    for (const auto& element : ObjList)
        if (auto* pin = dynamic_cast<TOMacroPin*>(element.get())) {
            EXPECT_EQ(pin->Inverted, 0);
            EXPECT_EQ(pin->InversionAllowed, 0);
        }
    EXPECT_EQ(copy->InnerIn[0]->Paired, copy->InPins[0]);
}

} // namespace
