// The deepest call chain of a program, read from gpasm's listing, and the
// build's refusal (message 595) of a program whose calls go deeper than
// the device's stack: an external object whose interrupt routine calls a
// subroutine beside a clock generator is main -> SYS_INTERRUPT -> routine ->
// subroutine on the 12-bit core, three levels on a stack of two.

#include "PlanCompile.h"
#include "SourceProject.h"

#include "codegen/BuildSteps.h"
#include "codegen/CallDepth.h"
#include "codegen/OutsideTools.h"
#include "model/DFehler.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProcessRunner.h"
#include "model/Settings.h"
#include "support/PicSim.h"
#include "support/StackPlan.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct TChainRow {
    const char* Case;
    const char* Processor;
    const char* Body; // after ORG 0
    int Levels;
    std::vector<std::string> Labels;
};

// Skips, conditional branches and jumps are followed; a table's computed
// jump ends a path; a routine reached by two paths counts its deeper one.
const TChainRow chainRows[] = {
    {"no calls", "16F887", "LOOP\tGOTO LOOP\n", 0, {}},
    {"nested calls behind a skip", "16F887",
     "\tBTFSS STATUS,Z\n\tCALL ONE\nL\tGOTO L\nONE\tCALL TWO\n\tRETURN\nTWO\tGOTO THREE\nTHREE\tCALL FOUR\n\tRETLW 0\n"
     "FOUR\tRETURN\n",
     3, {"ONE", "TWO", "FOUR"}},
    {"jump over a call is no call", "16F887", "\tGOTO L\n\tCALL ONE\nL\tGOTO L\nONE\tRETURN\n", 0, {}},
    {"table ends at its computed jump", "16F887",
     "\tCALL TAB\nL\tGOTO L\nTAB\tADDWF PCL,F\n\tCALL DEEP\nDEEP\tRETURN\n", 1, {"TAB"}},
    {"relative jump", "16F887", "\tGOTO $+2\n\tCALL ONE\n\tCALL TWO\nL\tGOTO L\nONE\tRETURN\nTWO\tCALL ONE\n\tRETURN\n", 2,
     {"TWO", "ONE"}},
    {"PIC18 rcall and branch", "18F4520",
     "\tBZ SKIPPED\n\tRCALL ONE\nSKIPPED\tCALL TWO, FAST\nL\tBRA L\nONE\tRETURN\nTWO\tRCALL ONE\n\tRETURN\n", 2,
     {"TWO", "ONE"}},
    {"baseline pseudo return", "12F509", "\tCALL ONE\nL\tGOTO L\nONE\tCALL TWO\n\tRETURN\nTWO\tRETLW 1\n", 2,
     {"ONE", "TWO"}},
};

} // namespace

TEST(CallDepth, DeepestChainFollowsTheInstructionsOfTheListing)
{
    for (const TChainRow& row : chainRows) {
        SCOPED_TRACE(row.Case);
        TPicSim sim;
        const std::string source = std::string("\tPROCESSOR ") + row.Processor + "\n\tINCLUDE \"p" +
                                   GpsimProcessor(row.Processor).substr(1) + ".inc\"\n\tORG 0\n" + row.Body + "\tEND\n";
        const TAssembly assembly = sim.Assemble(source);
        ASSERT_TRUE(assembly.Ok) << assembly.Errors;
        const TCallChain chain = DeepestCallChain(assembly.Listing, 0);
        EXPECT_EQ(chain.Levels, row.Levels);
        EXPECT_EQ(chain.Labels, row.Labels);
    }
}

namespace {

struct TStackRow {
    const char* Device;
    bool RoutineCalls; // the object's interrupt routine calls its subroutine
    bool Refused;
};

class CallChainBuild : public ::testing::TestWithParam<TStackRow> {
protected:
    void SetUp() override
    {
        savedTools_ = ToolSettings;
        ToolSettings.AssemblerPath = "/usr/bin/gpasm";
        ToolSettings.LinkerPath = "/usr/bin/gplink";
        SetProcessRunner(nullptr);
    }
    void TearDown() override { ToolSettings = savedTools_; }

    TToolSettings savedTools_;
};

} // namespace

TEST_P(CallChainBuild, ACallChainDeeperThanTheStackIsRefusedAfterAssembling)
{
    const TStackRow& row = GetParam();
    TSourceProject project(row.Device);
    ASSERT_TRUE(project.Loaded());
    CurrentPage = 0;
    AddDeepInterruptPlan("EO1", row.RoutineCalls);
    TTempDir dir;
    const std::string asmPath = dir.File("plan.asm");
    TidyProject();
    ASSERT_FALSE(CompilePlanSource(asmPath).empty());
    ASSERT_TRUE(project.Sink.Messages.empty()) << project.Sink.Messages.front().Text;

    const TAssembleOutcome outcome = AssembleAndLink(asmPath);
    EXPECT_EQ(outcome, row.Refused ? aoStackTooDeep : aoHexFile);
    EXPECT_EQ(project.Shown(595), row.Refused);
    EXPECT_EQ(std::filesystem::exists(HexFileOf(asmPath)), !row.Refused);
    if (row.Refused) {
        const std::string& text = project.Sink.Messages.back().Text;
        EXPECT_TRUE(text.starts_with("EO1: ")) << text;
        EXPECT_NE(text.find("SYS_INTERRUPT -> EO1_TICK_INTERRUPT -> EO1_COUNT_UP (3 / 2)"), std::string::npos) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, CallChainBuild,
                         ::testing::Values(TStackRow{"PIC16F505", true, true}, TStackRow{"PIC12F509", true, true},
                                           TStackRow{"PIC12F509", false, false}, TStackRow{"PIC16F887", true, false}),
                         [](const ::testing::TestParamInfo<TStackRow>& info) {
                             return std::string(info.param.Device) + (info.param.RoutineCalls ? "" : "_NoSubroutineCall");
                         });
