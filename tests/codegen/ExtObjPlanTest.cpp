// External objects merged into plans for the mid-range, enhanced and PIC18
// cores, compiled by the compile driver, assembled by gpasm and run in
// gpsim: two blocks of the same object, each with its own pins wired to the
// plan, run their start-up, main and subroutine code; their labels carry the
// block names and their pin symbols become the connected signals.

#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/logic/OGatter.h"
#include "blocks/periph/OExtObj.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/Settings.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gpsim names have the form "portXn", so the character at index 5 is the bit number that the tests
// shift the port value by.
struct TPin {
    const char* Signal;
    const char* Gpsim;
};

// Index 0 and 1 of Enable and Led belong to the first and second block. A non-zero Config1
// replaces the project's first configuration word in SetUp.
struct TObjDevice {
    const char* Device;
    TPin Enable[2]; // INP_EN of each block
    TPin Led[2];    // OUTP_LED of each block
    const char* LedPort;
    uint16_t Config1;
};

// The order of these entries is the test parameter, 0 to 2, given by the instantiation below.
const TObjDevice devices[] = {
    {"PIC16F887", {{"RB.0", "portb0"}, {"RB.1", "portb1"}}, {{"RD.1", "portd1"}, {"RD.2", "portd2"}}, "portd", 0},
    {"PIC16F1825", {{"RA.3", "porta3"}, {"RA.5", "porta5"}}, {{"RC.1", "portc1"}, {"RC.2", "portc2"}}, "portc",
     0x3FA4},
    {"PIC18F4520", {{"RB.0", "portb0"}, {"RB.1", "portb1"}}, {{"RD.1", "portd1"}, {"RD.2", "portd2"}}, "portd", 0},
};

// LED follows EN through two subroutines; SUM := LEVEL + the start value
// that the INIT routine put into the object's own COUNT; DONE is a bit of
// the object's own that the main code sets.
const char* const objectText =
    ";#INFO_BEGIN\n"
    "Copies EN to LED and adds LEVEL to a constant.\n"
    ";#INFO_END\n"
    ";#SUB\n"
    "INIT_SUM\n"
    "\tmovlw LIMIT\n"
    "\tmovwf COUNT\n"
    "\treturn\n"
    ";#SUB\n"
    "SETLED\n"
    "\tbsf OUTP_LED\n"
    "\treturn\n"
    ";#SUB\n"
    "CLRLED\n"
    "\tbcf OUTP_LED\n"
    "\treturn\n"
    ";#SUB\n"
    "TICK_INTERRUPT\n"
    "\treturn\n"
    ";#SUB\n"
    "SUM__MAIN\n"
    "\tbtfsc INP_EN\n"
    "\tcall SETLED\n"
    "\tbtfss INP_EN\n"
    "\tcall CLRLED\n"
    "\tmovf INP_LEVEL,W\n"
    "\taddwf COUNT,W\n"
    "\tmovwf OUTP_SUM\n"
    "\tbsf DONE\n"
    ";#VARS\n"
    "; LIMIT : CONST 100;\n"
    "; COUNT : INT8;\n"
    "; DONE : BOOLEAN;\n"
    "; INP_EN : BOOLEAN;\n"
    "; INP_LEVEL : INT8;\n"
    "; OUTP_LED : BOOLEAN;\n"
    "; OUTP_SUM : INT8;\n";

// Each call parses objectText again, so every block gets its own copy of the content. The four
// signal names are handed to the block's pins in child order: enable, level, led, sum.
TOExtObj* AddObject(const std::string& name, const TPin& enable, const TPin& led, const std::string& level,
                    const std::string& sum)
{
    auto* object = static_cast<TOExtObj*>(CreateObjectByType(otEXTOBJ, 100, 100));
    object->Name = name;
    object->ObjectName = "SUM";
    TExtObjContent content;
    std::string fault;
    // EXPECT is used rather than ASSERT because the function returns a value. A parse failure is
    // reported, and the content is still taken.
    EXPECT_TRUE(ParseExtObjText(objectText, content, fault)) << fault;
    object->TakeContent(std::move(content));
    const std::string signals[] = {enable.Signal, level, led.Signal, sum};
    int i = 0;
    for (TOBauteil* pin = object->FirstChild; pin; pin = pin->NextSibling)
        pin->SetSignalName(signals[i++]);
    return object;
}

class ExtObjPlan : public ::testing::TestWithParam<int> {
protected:
    // Each parameter loads a fresh project for its device. Only the PIC16F1825 entry overrides the
    // first configuration word.
    void SetUp() override
    {
        const TObjDevice& d = Device();
        project_ = std::make_unique<TSourceProject>(d.Device);
        ASSERT_TRUE(project_->Loaded()) << d.Device;
        if (d.Config1)
            ProjectSettings.ConfigWords[0] = d.Config1;
        CurrentPage = 0;
    }
    void TearDown() override { project_.reset(); }

    const TObjDevice& Device() const { return devices[GetParam()]; }

    std::unique_ptr<TSourceProject> project_;
};

} // namespace

TEST_P(ExtObjPlan, TwoBlocksOfOneObjectRunWithTheirOwnPins)
{
    const TObjDevice& d = Device();
    // The main code of LVA and LVB loads 7 and 20, which the blocks read as INP_LEVEL.
    AddElement("LVA").MainCode = [] {
        GenMovlw(7, 0);
        GenMovwf("LVA", 0);
    };
    AddElement("LVB").MainCode = [] {
        GenMovlw(20, 0);
        GenMovwf("LVB", 0);
    };
    AddObject("EOA", d.Enable[0], d.Led[0], "LVA", "SUMA");
    AddObject("EOX", d.Enable[1], d.Led[1], "LVB", "SUMB");
    TTempDir dir;
    TPicSim sim;
    TAssembly assembly;
    ASSERT_TRUE(BuildPlanProgram(project_->Sink, dir.File("plan.asm"), sim, assembly));
    // Each subroutine label of the object is prefixed with its block's name, so the two blocks do
    // not clash.
    for (const char* label : {"EOA_SETLED", "EOX_SETLED", "EOA_INIT_SUM", "EOX_CLRLED"})
        EXPECT_TRUE(assembly.Symbols.count(label)) << label;
    // The address the emitter counted for a label must equal gpasm's, or the page and jump
    // handling would aim wrong.
    EXPECT_EQ(assembly.Symbols.at("EOA_SETLED"), GenFindLabel("EOA_SETLED")) << "words counted as gpasm does";

    for (const bool firstHigh : {false, true}) {
        TSimRequest request;
        request.Processor = GpsimProcessor(d.Device);
        // The two enables are always driven opposite. The second pass swaps them, so each LED must
        // follow its own block's pin.
        request.Pins = {{d.Enable[0].Gpsim, firstHigh}, {d.Enable[1].Gpsim, !firstHigh}};
        request.MaxCycles = 60000;
        // The invalid-access break is turned off for the PIC16F1825 and left on for the other
        // devices.
        request.BreakOnInvalidAccess = std::string(d.Device) != "PIC16F1825";
        request.ReadPorts.push_back(d.LedPort);
        for (const char* name : {"SUMA", "SUMB"})
            request.ReadRam.push_back(static_cast<uint32_t>(assembly.Symbols.at(name)));
        const TSimResult result = sim.Run(request);
        ASSERT_TRUE(result.Ran) << result.Log;
        EXPECT_FALSE(request.BreakOnInvalidAccess && result.InvalidAccess) << result.Log;
        const uint32_t port = result.Ports.at(d.LedPort);
        // The bit number comes from the pin's digit. For example, "portd2"[5] is '2', giving bit 2
        // of the port value.
        const auto bit = [&](const TPin& pin) { return (port >> (pin.Gpsim[5] - '0')) & 1; };
        EXPECT_EQ(bit(d.Led[0]), firstHigh ? 1u : 0u) << d.Device;
        EXPECT_EQ(bit(d.Led[1]), firstHigh ? 0u : 1u) << d.Device;
        // 107 is LVA's 7 plus the LIMIT of 100 that INIT_SUM stored into the block's COUNT. 120 is
        // 20 plus 100 for the second block.
        EXPECT_EQ(result.Ram.at(static_cast<uint32_t>(assembly.Symbols.at("SUMA"))), 107) << d.Device;
        EXPECT_EQ(result.Ram.at(static_cast<uint32_t>(assembly.Symbols.at("SUMB"))), 120) << d.Device;
    }
}

// Range(0, 3) yields 0, 1 and 2, one run for each entry of devices.
INSTANTIATE_TEST_SUITE_P(Devices, ExtObjPlan, ::testing::Range(0, 3));

// The object's PUBLIC BOOLEAN is a signal of the plan: a gate wired to it
// by name (bit 0 of its byte) reads the bit the object's own code sets.
TEST_P(ExtObjPlan, PlanReadsAPublicBooleanOfTheObject)
{
    const TObjDevice& d = Device();
    auto* object = static_cast<TOExtObj*>(CreateObjectByType(otEXTOBJ, 100, 100));
    object->Name = "EOF";
    object->ObjectName = "FLAG";
    TExtObjContent content;
    std::string fault;
    // READY is cleared first and then set only while INP_EN is high, so it follows the pin on
    // every pass of the main code.
    ASSERT_TRUE(ParseExtObjText(";#SUB\nFLAG__MAIN\n\tbcf READY\n\tbtfsc INP_EN\n\tbsf READY\n"
                                ";#VARS\n; READY : BOOLEAN PUBLIC;\n; INP_EN : BOOLEAN;\n",
                                content, fault))
        << fault;
    object->TakeContent(std::move(content));
    // The enable pin of the first device entry is wired to the object's first child pin.
    object->FirstChild->SetSignalName(d.Enable[0].Signal);
    auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 300, 100));
    gate->Function = gfAnd;
    gate->InputCount = 2;
    gate->Layout();
    // Both inputs of the AND gate read READY.0, so the gate's output simply equals READY.
    gate->Inputs[0]->SetSignalName("READY.0");
    gate->Inputs[1]->SetSignalName("READY.0");
    gate->Output->SetSignalName(d.Led[0].Signal);
    TTempDir dir;
    TPicSim sim;
    TAssembly assembly;
    ASSERT_TRUE(BuildPlanProgram(project_->Sink, dir.File("plan.asm"), sim, assembly));

    for (const bool enabled : {false, true}) {
        TSimRequest request;
        request.Processor = GpsimProcessor(d.Device);
        request.Pins = {{d.Enable[0].Gpsim, enabled}};
        request.MaxCycles = 60000;
        request.BreakOnInvalidAccess = std::string(d.Device) != "PIC16F1825";
        request.ReadPorts.push_back(d.LedPort);
        const TSimResult result = sim.Run(request);
        ASSERT_TRUE(result.Ran) << result.Log;
        const uint32_t port = result.Ports.at(d.LedPort);
        // The LED bit must equal the driven enable level in both passes.
        EXPECT_EQ((port >> (d.Led[0].Gpsim[5] - '0')) & 1, enabled ? 1u : 0u) << d.Device;
    }
}
