// The build names a block whose name the assembler would trip over (a bit
// of the device, in any case, or a label of the source writer) with message
// 14, before gpasm reports a duplicated label.

#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/logic/OGatter.h"
#include "blocks/logic/OKnoten.h"
#include "blocks/logic/OMathe.h"
#include "blocks/logic/OSRegist.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(SourceNameCheck, BlockNamedLikeADeviceSymbolOrASystemLabelIsReportedByTheBuild)
{
    for (const char* name : {"SR0", "srcon", "START_PAGE_1", "SYSMUL8"}) {
        TSourceProject project("PIC16F887");
        ASSERT_TRUE(project.Loaded());
        CurrentPage = 0;
        auto* shift = static_cast<TOSRegist*>(CreateObjectByType(otSRegist, 100, 100));
        shift->D->SetSignalName("RB.2");
        shift->Clock->SetSignalName("RB.0");
        shift->Reset->SetSignalName("RB.1");
        TidyProject();
        shift->Name = name;
        TTempDir dir;
        CompilePlanSource(dir.File("plan.asm"));
        ASSERT_EQ(project.Sink.Messages.size(), 1u) << name;
        EXPECT_EQ(project.Sink.Messages[0].Heading, "Fehler 14") << name;
        EXPECT_EQ(project.Sink.Messages[0].Text, std::string(name) + ": Ungültiger Name!");
    }
}

// A net the source declares as a variable is refused with message 14 naming
// the block and the net when the device's header already has that symbol
// (SS1, a pin function of the 18F8722, in any case; the second byte of a
// 16-bit net, FIL9_1 on the 18F4685) or the
// source writer uses it. The build then writes no source, though errors go
// to the message window and one error does not abort it. Free names pass
// and assemble.
TEST(SourceNameCheck, NetNamedLikeADeviceSymbolIsRefusedBeforeAnySourceIsWritten)
{
    struct TRow {
        const char* Device;
        const char* Net; // the arithmetic block's 16-bit output
        bool Refused;
    };
    const TRow rows[] = {
        {"PIC18F8722", "SS1", true},     {"PIC18F8722", "ss1", true},     {"PIC18F8722", "SYS_TMP1", true},
        {"PIC18F4685", "FIL9", true},    {"PIC18F8722", "RESULT", false}, {"PIC18F4685", "FIL", false},
        {"PIC16F887", "SUM", false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::string(row.Device) + " " + row.Net);
        TSourceProject project(row.Device);
        ASSERT_TRUE(project.Loaded());
        CurrentPage = 0;
        auto* arith = static_cast<TOMathe*>(CreateObjectByType(otMathe, 100, 100));
        arith->A->SetSignalName("3");
        arith->B->SetSignalName("4");
        arith->Out->SetSignalName(row.Net);
        TidyProject();
        TTempDir dir;
        const std::string source = CompilePlanSource(dir.File("plan.asm"));
        if (!row.Refused) {
            for (const auto& m : project.Sink.Messages)
                ADD_FAILURE() << m.Heading << ": " << m.Text;
            const TAssembly assembly = TPicSim().Assemble(source);
            EXPECT_TRUE(assembly.Ok) << assembly.Errors;
            continue;
        }
        EXPECT_EQ(source, "");
        EXPECT_FALSE(std::filesystem::exists(dir.File("plan.asm")));
        ASSERT_EQ(project.Sink.Messages.size(), 1u);
        EXPECT_EQ(project.Sink.Messages[0].Heading, "Fehler 14");
        EXPECT_EQ(project.Sink.Messages[0].Text, arith->Name + ": " + row.Net + " Ungültiger Name!");
    }
}


// The automatic wire names pass over the numbers whose names the device's
// header already has: on the 18F46J50 "S1" is a bit of SSP1STAT, so the
// ninth bit wire is named S2.0, not S1.0, and the plan builds clean.
TEST(SourceNameCheck, AutomaticWireNamesPassOverDeviceSymbols)
{
    TSourceProject project("PIC18F46J50");
    ASSERT_TRUE(project.Loaded());
    CurrentPage = 0;
    std::vector<TOGatter*> chain;
    for (int k = 0; k < 10; ++k) {
        chain.push_back(static_cast<TOGatter*>(CreateObjectByType(otGatter, 100 + 150 * k, 100)));
        chain.back()->InputCount = 1;
        chain.back()->Layout();
    }
    chain.front()->Inputs[0]->SetSignalName("RB.0");
    chain.back()->Output->SetSignalName("RB.1");
    for (size_t k = 0; k + 1 < chain.size(); ++k) {
        auto* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 180 + 150 * static_cast<int>(k), 120));
        NodeConnect(node, chain[k]->Output);
        NodeConnect(node, chain[k + 1]->Inputs[0]);
    }
    TidyProject();
    EXPECT_EQ(chain[8]->Output->Name, "S2.0");
    TTempDir dir;
    const std::string source = CompilePlanSource(dir.File("plan.asm"));
    for (const auto& m : project.Sink.Messages)
        ADD_FAILURE() << m.Heading << ": " << m.Text;
    const TAssembly assembly = TPicSim().Assemble(source);
    EXPECT_TRUE(assembly.Ok) << assembly.Errors;
}
