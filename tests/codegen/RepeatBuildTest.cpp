// A generated source depends only on the plan and its settings: the same
// plan built alone and built after other plans of the session gives the
// same text byte for byte (apart from the time line).

#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/logic/OGatter.h"
#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OMacro.h"
#include "blocks/logic/OSPL.h"
#include "blocks/logic/OZaehler.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// InputCount is set before Layout, and both come before Inputs[0] and Inputs[1] are named.
TOGatter* Gate(int x, int y, const std::string& in0, const std::string& in1)
{
    auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, x, y));
    gate->InputCount = 2;
    gate->Layout();
    gate->Inputs[0]->SetSignalName(in0);
    gate->Inputs[1]->SetSignalName(in1);
    return gate;
}

// Gates wired through nodes (automatic net names) into a counter.
void PlanA()
{
    TOGatter* first = Gate(100, 100, "RB.0", "RB.1");
    TOGatter* second = Gate(400, 100, "RB.2", "RB.3");
    auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 250, 120));
    // The node joins the first gate's output to the second gate's input 1, which was first named
    // "RB.3".
    NodeConnect(node, first->Output);
    NodeConnect(node, second->Inputs[1]);
    second->Output->SetSignalName("RD.0");
    auto* counter = static_cast<TOZaehler*>(CreateObjectByType(otZaehler, 600, 100));
    counter->Clock->SetSignalName("RB.4");
    counter->Reset->SetSignalName("RB.5");
}

void PlanB()
{
    // Twelve gates 100 apart. Input 1 cycles through RC.0 to RC.7 by i % 8, so gates 8 to 11 share
    // RC.0 to RC.3 with gates 0 to 3. Each output ends on a node of its own.
    for (int i = 0; i < 12; ++i) {
        TOGatter* gate = Gate(100, 100 + 100 * i, "RB.0", "RC." + std::to_string(i % 8));
        auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 300, 120 + 100 * i));
        NodeConnect(node, gate->Output);
    }
    auto* counter = static_cast<TOZaehler*>(CreateObjectByType(otZaehler, 600, 100));
    counter->Clock->SetSignalName("RB.6");
    counter->Reset->SetSignalName("RB.7");
}

// The source without its time line.
std::string Build(void (*plan)(), const std::string& path)
{
    // Clearing the project and returning to page 0 first lets every build start from an empty
    // project, whatever an earlier build left; the repeat test relies on this.
    ClearProject();
    CurrentPage = 0;
    plan();
    TidyProject();
    std::string source = CompilePlanSource(path);
    std::string stable;
    size_t start = 0;
    // Splits the source into lines that keep their newline and drops each one containing "Time" or
    // "Date" anywhere. A last line without a newline gets npos as its end, so substr takes the
    // rest and start jumps to the end, which ends the loop.
    while (start < source.size()) {
        const size_t end = source.find('\n', start);
        const std::string line = source.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
        if (line.find("Time") == std::string::npos && line.find("Date") == std::string::npos)
            stable += line;
        start = end == std::string::npos ? source.size() : end + 1;
    }
    return stable;
}

} // namespace

namespace {

// A gate's output reaches a macro's input through a label from page 1 to
// page 2; inside the macro a gate drives the macro's output.
void LabelIntoMacroPlan()
{
    CurrentPage = 0;
    TOGatter* first = Gate(100, 100, "RB.0", "RB.1");
    auto* source = static_cast<TOSPL*>(CreateObjectByType(otSPL, 300, 100));
    auto* n1 = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 250, 120));
    NodeConnect(n1, first->Output);
    NodeConnect(n1, source->Pin);

    // The target label on page 1 takes the source label's name and its pin's signal name, so the
    // net crosses the pages through them.
    CurrentPage = 1;
    auto* target = static_cast<TOSPL*>(CreateObjectByType(otSPL, 100, 100));
    target->SetRole(lrTarget);
    target->SetName(source->Name);
    target->Pin->SetSignalName(source->Pin->Name);
    auto* macro = static_cast<TOMacro*>(CreateObjectByType(otMacro, 400, 100));
    {
        // Objects created while scope lives go inside the macro. The closing brace ends it before
        // n2 is created, so n2 lies on page 1 with the macro.
        TMacroScope scope(*macro);
        auto* in = static_cast<TOMacroPin*>(CreateObjectByType(otMacroEingang, 50, 50));
        auto* out = static_cast<TOMacroPin*>(CreateObjectByType(otMacroAusgang, 400, 50));
        TOGatter* inner = Gate(200, 50, "RB.2", "RB.3");
        auto* a = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 120, 60));
        NodeConnect(a, in);
        NodeConnect(a, inner->Inputs[0]);
        auto* b = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 320, 60));
        NodeConnect(b, inner->Output);
        NodeConnect(b, out);
    }
    auto* n2 = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 250, 120));
    NodeConnect(n2, target->Pin);
    NodeConnect(n2, macro->InPins[0]);
    macro->OutPins[0]->SetSignalName("RD.0");
    // Leaves the page at 0, where Build also starts.
    CurrentPage = 0;
}

} // namespace

TEST(RepeatBuild, NetThroughALabelIntoAMacroIsDeclared)
{
    TSourceProject project("PIC16F887");
    ASSERT_TRUE(project.Loaded());
    TTempDir dir;
    const std::string path = dir.File("plan.asm");
    const std::string source = Build(LabelIntoMacroPlan, path);
    // Any message the sink collected while building counts as a failure.
    for (const auto& m : project.Sink.Messages)
        ADD_FAILURE() << m.Heading << ": " << m.Text;
    TPicSim sim;
    const TAssembly assembly = sim.Assemble(source);
    EXPECT_TRUE(assembly.Ok) << assembly.Errors;
}

TEST(RepeatBuild, EachPlanGivesTheSameSourceWhateverWasBuiltBefore)
{
    TSourceProject project("PIC16F887");
    ASSERT_TRUE(project.Loaded());
    TTempDir dir;
    const std::string path = dir.File("plan.asm");
    using TPlan = void (*)();
    const TPlan plans[] = {PlanA, PlanB, LabelIntoMacroPlan};
    // All nine pairs are tried, a plan built between two builds of itself included.
    for (size_t first = 0; first < std::size(plans); ++first)
        for (size_t between = 0; between < std::size(plans); ++between) {
            const std::string alone = Build(plans[first], path);
            // Guards against two empty sources comparing equal.
            ASSERT_FALSE(alone.empty());
            Build(plans[between], path);
            EXPECT_EQ(Build(plans[first], path), alone) << "plan " << first << " after plan " << between;
        }
    // Messages from every build of the loop are reported together here.
    for (const auto& m : project.Sink.Messages)
        ADD_FAILURE() << m.Heading << ": " << m.Text;
}
