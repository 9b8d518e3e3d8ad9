// A macro pin whose net has no driver on the far side of the border: the
// build names the macro and the pin (message 18 for an open outer input,
// 590 for an output open inside but read outside) instead of writing code
// that reads a variable nobody declared (message 76, then gpasm's "Symbol
// not previously defined").

#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/logic/OGatter.h"
#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OMacro.h"
#include "model/DFehler.h"
#include "model/MessageCatalogue.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// A wire between two pins through a node at (x, y).
void Link(int x, int y, TOBauteil* from, TOBauteil* to)
{
    auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, x, y));
    NodeConnect(node, from);
    NodeConnect(node, to);
}

} // namespace

TEST(MacroPinBuild, OpenOuterInputIsReportedNotReadFromAnUndeclaredVariable)
{
    TSourceProject project("PIC16F887");
    ASSERT_TRUE(project.Loaded());
    CurrentPage = 1;
    auto* macro = static_cast<TOMacro*>(CreateObjectByType(otMacro, 400, 100));
    {
        TMacroScope scope(*macro);
        auto* first = static_cast<TOMacroPin*>(CreateObjectByType(otMacroEingang, 50, 50));
        auto* second = static_cast<TOMacroPin*>(CreateObjectByType(otMacroEingang, 50, 150));
        auto* out = static_cast<TOMacroPin*>(CreateObjectByType(otMacroAusgang, 400, 50));
        auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 200, 50));
        Link(120, 60, first, gate->Inputs[0]);
        Link(120, 160, second, gate->Inputs[1]);
        Link(320, 60, gate->Output, out);
    }
    macro->InPins[1]->SetSignalName("RB.0");
    macro->OutPins[0]->SetSignalName("RD.0");
    TidyProject();
    TTempDir dir;
    CompilePlanSource(dir.File("plan.asm"));
    // The check comes first and its error keeps the build from the assembler.
    ASSERT_FALSE(project.Sink.Messages.empty());
    EXPECT_EQ(project.Sink.Messages[0].Heading, "Fehler 18");
    EXPECT_EQ(project.Sink.Messages[0].Text.substr(0, macro->Name.size() + 1), macro->Name + ":");
    EXPECT_GT(ErrorCount, 0u);
}

// The mirror case: an outer output read outside whose output element inside
// the macro nothing drives. A second output, driven inside and open outside,
// is no fault.
TEST(MacroPinBuild, OutputOpenInsideButReadOutsideIsReported)
{
    TSourceProject project("PIC16F887");
    ASSERT_TRUE(project.Loaded());
    CurrentPage = 0;
    auto* macro = static_cast<TOMacro*>(CreateObjectByType(otMacro, 400, 100));
    {
        TMacroScope scope(*macro);
        auto* in = static_cast<TOMacroPin*>(CreateObjectByType(otMacroEingang, 50, 50));
        static_cast<void>(CreateObjectByType(otMacroAusgang, 400, 50));
        auto* driven = static_cast<TOMacroPin*>(CreateObjectByType(otMacroAusgang, 400, 150));
        auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 200, 50));
        Link(120, 60, in, gate->Inputs[0]);
        gate->Inputs[1]->SetSignalName("RB.1");
        Link(320, 160, gate->Output, driven);
    }
    macro->InPins[0]->SetSignalName("RB.0");
    auto* reader = static_cast<TOGatter*>(CreateObjectByType(otGatter, 700, 100));
    Link(600, 110, macro->OutPins[0], reader->Inputs[0]);
    reader->Inputs[1]->SetSignalName("RB.2");
    reader->Output->SetSignalName("RD.0");
    TidyProject();
    TTempDir dir;
    CompilePlanSource(dir.File("plan.asm"));
    ASSERT_FALSE(project.Sink.Messages.empty());
    EXPECT_EQ(project.Sink.Messages[0].Heading, "Fehler 590");
    EXPECT_EQ(project.Sink.Messages[0].Text, macro->Name + ": #1 " + MessageText(590));
    size_t reports = 0;
    for (const auto& m : project.Sink.Messages)
        reports += m.Heading == "Fehler 590";
    EXPECT_EQ(reports, 1u) << "the output driven inside is no fault";
    EXPECT_GT(ErrorCount, 0u);
}
