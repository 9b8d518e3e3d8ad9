// The build names a block whose name the assembler would trip over (a bit
// of the device, in any case, or a label of the source writer) with message
// 14, before gpasm reports a duplicated label.

#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/logic/OSRegist.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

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
