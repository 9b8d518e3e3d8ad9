// The example plan that `make run` opens builds and works on its PIC.

#include "codegen/CompileDriver.h"
#include "BuildPaths.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/ProjectFile.h"
#include "support/PicDatFile.h"
#include "support/PicSim.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

TEST(ExamplePlan, GatesPlanRunsOnThe16F887)
{
    TRecordingSink sink;
    const std::string savedPicDat = PicDatPath;
    // PicDatPath is pointed at the generated device data for the duration of the test, and the
    // saved path is put back at the end.
    PicDatPath = GeneratedPicDatPath();
    ClearProject();
    ASSERT_EQ(ReadProjectFile(TOVIRA_SOURCE_DIR "/examples/gates.pic"), prLoaded);
    EXPECT_EQ(ProjectSettings.DeviceName, "PIC16F887");

    TTempDir dir;
    AsmFileName = dir.File("gates.asm");
    CreateSource();
    // The streamed front() message is only evaluated when the expectation fails, which means the
    // message list is not empty.
    EXPECT_TRUE(sink.Messages.empty()) << sink.Messages.front().Text;
    std::ostringstream source;
    source << std::ifstream(AsmFileName).rdbuf();
    TPicSim sim;
    const TAssembly assembly = sim.Assemble(source.str());
    ASSERT_TRUE(assembly.Ok) << assembly.Errors;

    // Stepping by 3 tries six RB0..RB3 patterns: 0, 3, 6, 9, 12 and 15.
    for (uint32_t inputs = 0; inputs < 16; inputs += 3) {
        TSimRequest request;
        request.Processor = "p16f887";
        for (int bit = 0; bit < 4; ++bit)
            request.Pins.push_back({"portb" + std::to_string(bit), ((inputs >> bit) & 1) != 0});
        request.MaxCycles = 20000;
        request.ReadPorts = {"portd"};
        const TSimResult result = sim.Run(request);
        ASSERT_TRUE(result.Ran) << result.Log;
        // The gates plan should drive RD0 with (RB0 AND RB1) XOR (RB2 OR RB3). For inputs 3, both
        // is true and either is false, so RD0 is high. For inputs 15, both are true, so RD0 is
        // low.
        const bool both = (inputs & 3) == 3;
        const bool either = (inputs & 12) != 0;
        EXPECT_EQ((result.Ports.at("portd") & 1) != 0, both != either) << "inputs " << inputs;
    }
    ClearProject();
    PicDatPath = savedPicDat;
}
