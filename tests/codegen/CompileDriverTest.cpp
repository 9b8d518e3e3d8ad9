// The pass loop of the compile driver: convergence, its limits and repeatability.

#include "SourceProject.h"

#include "blocks/logic/OGatter.h"
#include "blocks/logic/OMacro.h"
#include "blocks/logic/OMathe.h"
#include "codegen/CompileDriver.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/Settings.h"
#include "support/FileText.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// A gate-typed element of its own code, named name.
class TTestElement : public TOBauteil {
public:
    explicit TTestElement(const std::string& name) : TOBauteil(nullptr, 0, 0)
    {
        Typ = otGatter;
        Name = name;
    }
};

// An element whose code records one label that another element records too,
// so the label's address moves in every pass.
class TDuplicateLabel : public TTestElement {
public:
    TDuplicateLabel() : TTestElement("DUP") {}
    void GenMain() override
    {
        TOBauteil::GenMain();
        GenNop();
        GenLabel("TWICE");
    }
};

// An element whose code is a page long in every other pass and never starts
// on a new page: its code part ends on another page in every pass.
class TFlipping : public TTestElement {
public:
    TFlipping() : TTestElement("FLIP") {}
    void GenMain() override
    {
        for (int i = PassCount % 2 ? 520 : 0; i > 0; --i)
            GenNop();
    }
};

// Code that crosses a page border in the odd passes up to pass 7 and, in
// every pass, a label one word further on or back: labels still move when
// the placement no longer does.
class TSettlingLate : public TTestElement {
public:
    TSettlingLate() : TTestElement("LATE") {}
    void GenMain() override
    {
        for (int i = PassCount <= 7 && PassCount % 2 ? 520 : 0; i > 0; --i)
            GenNop();
        if (PassCount % 2)
            GenNop();
        GenLabel("WOBBLE");
    }
};

void AddGates(int count)
{
    for (int i = 0; i < count; ++i) {
        auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 100, 60 * (i % 60)));
        gate->Inputs[0]->SetSignalName("GP.0");
        gate->Inputs[1]->SetSignalName("GP.1");
        gate->Output->SetSignalName("GP.2");
    }
    RenumberCounter = 1;
    RenumberAll(RenumberCounter);
}

int CountHeadings(const TRecordingSink& sink, const std::string& heading)
{
    int n = 0;
    for (const auto& message : sink.Messages)
        n += message.Heading == heading ? 1 : 0;
    return n;
}

// The element's plan on the 12F509 ends after the quiet passes with message
// 109 alone, in whichever way its code parts are placed.
void ExpectUnsettledPlacement(std::unique_ptr<TOBauteil> element)
{
    TSourceProject project("PIC12F509");
    ASSERT_TRUE(project.Loaded());
    ObjList.Append(std::move(element));
    TTempDir dir;
    AsmFileName = dir.File("unsettled.asm");
    CreateSource();
    EXPECT_EQ(CountHeadings(project.Sink, "Fehler 109"), 1);
    EXPECT_EQ(CountHeadings(project.Sink, "Fehler 78"), 0);
}

} // namespace

TEST(CompileDriver, MovingLabelsStopAfterPassEleven)
{
    TSourceProject project("PIC16F887");
    ASSERT_TRUE(project.Loaded());
    ObjList.Append(std::make_unique<TDuplicateLabel>());
    ObjList.Append(std::make_unique<TDuplicateLabel>());
    TTempDir dir;
    AsmFileName = dir.File("moving.asm");
    CreateSource();
    EXPECT_EQ(PassCount, 11);
    ASSERT_FALSE(project.Sink.Messages.empty());
    const auto& last = project.Sink.Messages.back();
    EXPECT_EQ(last.Heading, "Fehler 78");
    EXPECT_NE(last.Text.find("INCLUDE-File"), std::string::npos);
    EXPECT_NE(last.Text.find("Label"), std::string::npos);
    // Pass 11 names each label that still moves.
    EXPECT_EQ(CountHeadings(project.Sink, "Fehler 78"), 3);
}

// A placement that never settles is told as such after the quiet passes,
// not as the labels it moves.
TEST(CompileDriver, UnsettledPlacementIsReportedAsSuch) { ExpectUnsettledPlacement(std::make_unique<TFlipping>()); }

// Labels that move in the wake of a placement that moved in the later
// passes are told as the unsettled placement too, not one by one.
TEST(CompileDriver, LabelsMovingAfterALatePlacementMoveAreReportedAsThePlacement)
{
    ExpectUnsettledPlacement(std::make_unique<TSettlingLate>());
}

TEST(CompileDriver, CodeBeyondTheRomIsReportedOnce)
{
    TSourceProject project("PIC10F200");
    ASSERT_TRUE(project.Loaded());
    AddGates(60);
    TTempDir dir;
    AsmFileName = dir.File("large.asm");
    CreateSource();
    EXPECT_EQ(CountHeadings(project.Sink, "Fehler 39"), 1);
    EXPECT_GT(ProgramCounter, 256);
}

TEST(CompileDriver, ASmallPlanSettlesAndRepeatsItself)
{
    TSourceProject project("PIC12F509");
    ASSERT_TRUE(project.Loaded());
    AddGates(3);
    TTempDir dir;
    AsmFileName = dir.File("small.asm");
    CreateSource();
    EXPECT_TRUE(project.Sink.Messages.empty());
    EXPECT_EQ(PassCount, 2); // the jump to SYS_INIT is a forward reference
    const std::string first = FileText(AsmFileName);
    CreateSource();
    const std::string second = FileText(AsmFileName);
    auto withoutTime = [](std::string text) {
        const size_t at = text.find("; Time");
        return text.erase(at, text.find('\n', at) - at);
    };
    EXPECT_EQ(withoutTime(first), withoutTime(second));
}

TEST(CompileDriver, FailedChecksWriteNoFile)
{
    TSourceProject project("PIC16F887");
    ASSERT_TRUE(project.Loaded());
    CreateObjectByType(otGatter, 0, 0); // open pins: errors 18, 18 and 17
    CreateObjectByType(otGatter, 0, 100);
    TTempDir dir;
    AsmFileName = dir.File("none.asm");
    CreateSource();
    EXPECT_TRUE(BuildAborted);
    EXPECT_FALSE(std::ifstream(AsmFileName).good());
}

// A plan whose variables the RAM cannot hold is told so by the build, and
// the blocks that read the variables left out are not reported as reading
// unknown ones.
TEST(CompileDriver, APlanBeyondTheRamIsReportedAsSuchAndWritesNoFile)
{
    TSourceProject project("PIC16F54");
    ASSERT_TRUE(project.Loaded());
    for (int i = 0; i < 9; ++i)
        AddElement("BIG" + std::to_string(i), 4);
    auto* sum = static_cast<TOMathe*>(CreateObjectByType(otMathe, 300, 100));
    sum->DataWidth = 3;
    sum->Layout();
    sum->A->SetSignalName("BIG8");
    sum->B->SetSignalName("1");
    sum->Out->SetSignalName("BIG7");
    TidyProject();
    TTempDir dir;
    AsmFileName = dir.File("none.asm");
    project.Sink.Messages.clear();
    CreateSource();
    EXPECT_TRUE(BuildAborted);
    EXPECT_TRUE(project.Shown(22));
    EXPECT_FALSE(project.Shown(68));
    EXPECT_FALSE(std::ifstream(AsmFileName).good());
}

// A name the assembler cannot read, as an older file may hold it, still
// loads; the build names each such element, inside a macro too, and counts
// the errors, so the source never reaches the assembler.
TEST(CompileDriver, NamesTheSourceCannotCarryAreReportedByElement)
{
    TSourceProject project("PIC16F887");
    ASSERT_TRUE(project.Loaded());
    const bool savedRedirect = EnvSettings.ReDirectErrors;
    EnvSettings.ReDirectErrors = true;
    auto addGate = [](const std::string& name) {
        auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 100, 100));
        gate->Inputs[0]->SetSignalName("RB.0");
        gate->Inputs[1]->SetSignalName("RB.1");
        gate->Output->SetSignalName("RD.0");
        gate->Name = name;
    };
    addGate("A.B 1");
    addGate("LG_OK");
    auto* macro = static_cast<TOMacro*>(CreateObjectByType(otMacro, 300, 100));
    {
        TMacroScope scope(*macro);
        addGate("PORTB");
    }
    const std::vector<uint8_t> file = WriteProjectBytes();
    ClearProject();
    ASSERT_EQ(ReadProjectBytes(file), prLoaded);
    EXPECT_EQ(ObjList.at(0)->Name, "A.B 1");

    TTempDir dir;
    AsmFileName = dir.File("names.asm");
    CreateSource();
    std::vector<std::string> named;
    for (const auto& message : project.Sink.Messages)
        if (message.Heading == "Fehler 14")
            named.push_back(message.Text);
    EXPECT_EQ(named, (std::vector<std::string>{"A.B 1: Ungültiger Name!", "PORTB: Ungültiger Name!"}));
    EXPECT_EQ(ErrorCount, 2u);
    EnvSettings.ReDirectErrors = savedRedirect;
}

TEST(CompileDriver, DevicesWithACalibrationWordAssembleCleanly)
{
    // gpasm reserves the factory calibration word of these parts.
    for (const char* device : {"PIC12F629", "PIC12F675", "PIC12F509"}) {
        TSourceProject project(device);
        ASSERT_TRUE(project.Loaded()) << device;
        TTempDir dir;
        AsmFileName = dir.File("calibration.asm");
        CreateSource();
        TPicSim sim;
        const TAssembly assembly = sim.Assemble(FileText(AsmFileName));
        EXPECT_TRUE(assembly.Ok) << device << "\n" << assembly.Errors;
    }
}
