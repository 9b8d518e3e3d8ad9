// The sleep block's lines in the generated source on each core: the
// baseline restart test and its wake-up path, the short and the long sleep sequence, the wake-up
// enables and flag names each device's header knows, the interrupt routine
// a wake-up source asks for, and the refusal where a port change cannot
// wake the device. Every source that is built also assembles.

#include "SourceProject.h"

#include "blocks/periph/OSleep.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "support/PicSim.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The instruction with its operand, without a trailing comment and without
// the access-bank suffix of PIC18.
std::string Instruction(const std::string& line)
{
    if (!line.starts_with("\t"))
        return "";
    const size_t comment = line.find('\t', 1);
    std::string instruction = line.substr(1, comment == std::string::npos ? std::string::npos : comment - 1);
    if (instruction.ends_with(",A"))
        instruction.resize(instruction.size() - 2);
    return instruction;
}

std::vector<std::string> Instructions(const std::vector<std::string>& lines)
{
    std::vector<std::string> result;
    for (const std::string& line : lines)
        if (const std::string instruction = Instruction(line); !instruction.empty())
            result.push_back(instruction);
    return result;
}

bool Has(const std::vector<std::string>& instructions, const std::string& text)
{
    return std::find(instructions.begin(), instructions.end(), text) != instructions.end();
}

bool Mentions(const std::vector<std::string>& instructions, const std::string& text)
{
    return std::any_of(instructions.begin(), instructions.end(),
                       [&](const std::string& i) { return i.find(text) != std::string::npos; });
}

// The instructions before and after the (only) SLEEP.
struct TAroundSleep {
    std::string Before, After;
};

TAroundSleep AroundSleep(const std::vector<std::string>& instructions)
{
    const auto sleep = std::find(instructions.begin(), instructions.end(), "SLEEP");
    EXPECT_NE(sleep, instructions.end());
    if (sleep == instructions.end() || sleep == instructions.begin() || sleep + 1 == instructions.end())
        return {};
    return {*(sleep - 1), *(sleep + 1)};
}

struct TSleepBuild {
    std::vector<std::string> Init;      // the initialisation up to the main program
    std::vector<std::string> Interrupt; // up to the initialisation, with the interrupt routine
    std::vector<std::string> Main;
    std::vector<std::string> All;
    bool Assembled = false;
    std::string Errors;
};

TSleepBuild BuildSleep(TSourceProject& project, bool wakeOnInt, bool wakeOnChange, const std::string& in)
{
    CurrentPage = 0;
    auto* sleep = static_cast<TOSleep*>(CreateObjectByType(otSleep, 100, 100));
    sleep->Name = "SLP";
    sleep->WakeOnInt = wakeOnInt ? 1 : 0;
    sleep->WakeOnChange = wakeOnChange ? 1 : 0;
    sleep->Input->SetSignalName(in);
    AllocateRam();
    project.Generate();
    TSleepBuild build;
    const std::vector<std::string> lines = TSourceProject::Lines();
    // Labels stand at the start of their line.
    const auto at = [&](const std::string& label) {
        return std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with(label + ":");
        });
    };
    build.All = Instructions(lines);
    build.Interrupt = Instructions({lines.begin(), at("SYS_INIT")});
    build.Init = Instructions({at("SYS_INIT"), at("MAIN")});
    build.Main = Instructions({at("MAIN"), lines.end()});
    TPicSim sim;
    const TAssembly assembly = sim.Assemble(AsmFile);
    build.Assembled = assembly.Ok;
    build.Errors = assembly.Errors;
    return build;
}

} // namespace

TEST(SleepCode, BaselineRestartsBehindItsSleepWithoutInterruptRegisters)
{
    TSourceProject project("PIC12F509");
    ASSERT_TRUE(project.Loaded());
    const TSleepBuild build = BuildSleep(project, false, true, "GP.4");
    EXPECT_TRUE(build.Assembled) << build.Errors;
    EXPECT_TRUE(project.Sink.Messages.empty());
    const auto test = std::find(build.Init.begin(), build.Init.end(), "BTFSC STATUS,NOT_PD");
    ASSERT_NE(test, build.Init.end());
    EXPECT_EQ(*(test + 1), "GOTO SLP_POWERUP");
    // The wake-up path sets again what the reset set back, and neither the
    // output latches nor RAM.
    const auto back = std::find(test, build.Init.end(), "GOTO SLP_END");
    ASSERT_NE(back, build.Init.end());
    const std::vector<std::string> wakeUp(test + 2, back);
    EXPECT_TRUE(Has(wakeUp, "TRIS GPIO"));
    EXPECT_TRUE(Has(wakeUp, "OPTION"));
    EXPECT_FALSE(Has(wakeUp, "MOVWF GPIO"));
    EXPECT_FALSE(Mentions(wakeUp, "INDF"));
    EXPECT_FALSE(Mentions(build.All, "INTCON"));
    EXPECT_TRUE(Has(build.Main, "MOVF GPIO,W"));
    EXPECT_EQ(AroundSleep(build.Main).After, "NOP");
}

TEST(SleepCode, WakeUpSourceBringsTheInterruptRoutineAndTheShortSleep)
{
    // The sleep block is the only element that needs an interrupt: the
    // routine and its exit are written, and the source assembles.
    struct Row {
        const char* Device;
        const char* In;
        bool OnInt, OnChange;
        std::vector<std::string> InitWants; // enables written by the block
        std::vector<std::string> InterruptWants;
    } rows[] = {
        {"PIC16F887", "RC.0", true, false, {"BSF INTCON,INTE", "BSF OPTION_REG,INTEDG"},
         {"BTFSS INTCON,INTF", "BCF INTCON,INTF", "GOTO EXITINT"}},
        {"PIC16F887", "RC.0", false, true, {"BSF INTCON,RBIE", "BSF IOCB,4", "BSF IOCB,7"},
         {"BTFSS INTCON,RBIF", "MOVF PORTB,W", "BCF INTCON,RBIF"}},
        {"PIC18F4520", "RC.0", true, true, {"BSF INTCON,INT0IE", "BSF INTCON,RBIE"},
         {"BTFSS INTCON,INT0IF", "BCF INTCON,INT0IF", "BTFSS INTCON,RBIF", "MOVF PORTB,W"}},
        {"PIC16F1825", "RC.0", true, false, {"BSF INTCON,INTE"}, {"BTFSS INTCON,INTF"}},
        {"PIC16F1827", "RA.0", false, true, {"BSF INTCON,IOCIE", "BSF IOCBP,4", "BSF IOCBN,7"},
         {"BTFSS INTCON,IOCIF", "BCF IOCBF,4", "BCF IOCBF,7"}},
    };
    for (const Row& row : rows) {
        TSourceProject project(row.Device);
        ASSERT_TRUE(project.Loaded()) << row.Device;
        const TSleepBuild build = BuildSleep(project, row.OnInt, row.OnChange, row.In);
        const std::string where = std::string(row.Device) + (row.OnInt ? " INT" : "") + (row.OnChange ? " change" : "");
        EXPECT_TRUE(build.Assembled) << where << "\n" << build.Errors;
        EXPECT_TRUE(project.Sink.Messages.empty()) << where;
        for (const std::string& want : row.InitWants)
            EXPECT_TRUE(Has(build.Init, want)) << where << ": " << want;
        for (const std::string& want : row.InterruptWants)
            EXPECT_TRUE(Has(build.Interrupt, want)) << where << ": " << want;
        // The general enable comes once, from the routine's own initialisation.
        EXPECT_EQ(std::count(build.All.begin(), build.All.end(), "BSF INTCON,GIE"), 1) << where;
        const TAroundSleep around = AroundSleep(build.Main);
        EXPECT_TRUE(around.Before.starts_with("BTFSC ")) << where << ": " << around.Before;
        EXPECT_NE(around.After, "NOP") << where;
    }
}

TEST(SleepCode, WithoutWakeUpSourceOnlyTheInputGuardsTheSleep)
{
    for (const char* device : {"PIC16F887", "PIC18F4520"}) {
        TSourceProject project(device);
        ASSERT_TRUE(project.Loaded()) << device;
        const TSleepBuild build = BuildSleep(project, false, false, "RC.0");
        EXPECT_TRUE(build.Assembled) << device << "\n" << build.Errors;
        for (const char* flag : {"INTE", "INT0IE", "RBIE", "INTF", "INT0IF", "RBIF", "EXITINT"})
            EXPECT_FALSE(Mentions(build.All, flag)) << device << ": " << flag;
        const auto test = std::find_if(build.Main.begin(), build.Main.end(),
                                       [](const std::string& i) { return i.starts_with("BTFSS PORTC,0"); });
        ASSERT_NE(test, build.Main.end()) << device;
        EXPECT_TRUE((test + 1)->ends_with(" SLP_END")) << device << ": " << *(test + 1);
        EXPECT_TRUE(Has(build.Main, "SLEEP")) << device;
    }
}

// The wake-up on a change of RB4..RB7 (GP0, GP1, GP3) is refused (280)
// where those pins raise no change: 12-bit parts without GPIO (the 16C54
// and 16F57 wake on no change, the 16F505 on RB0, RB1, RB3, RB4), parts
// with a change interrupt on port A alone (16F785, 16F684).
TEST(SleepCode, PortChangeWakeUpIsRefusedWhereTheSleepPinsRaiseNoChange)
{
    const struct {
        const char* Device;
        bool Refused;
    } rows[] = {
        {"PIC16C54", true},  {"PIC16F57", true},  {"PIC16F505", true},  {"PIC16F785", true},
        {"PIC16F684", true}, {"PIC12F509", false}, {"PIC16F887", false}, {"PIC12F675", false},
    };
    for (const auto& row : rows) {
        TSourceProject project(row.Device);
        ASSERT_TRUE(project.Loaded()) << row.Device;
        auto* sleep = static_cast<TOSleep*>(CreateObjectByType(otSleep, 100, 100));
        sleep->Name = "SLP";
        sleep->WakeOnChange = 1;
        sleep->Input->SetSignalName(PicDevice.GpioPorts ? "GP.2" : "RA.0");
        sleep->Check();
        std::vector<std::string> headings;
        for (const auto& message : project.Sink.Messages)
            headings.push_back(message.Heading);
        EXPECT_EQ(headings, row.Refused ? std::vector<std::string>{"Fehler 280"} : std::vector<std::string>{}) << row.Device;
    }
}

TEST(SleepCode, PortChangeWakeUpIsRefusedWhereNoSleepPinCanRaiseIt)
{
    // The 16F1825 has no port B and latches changes only for enabled pins.
    TSourceProject project("PIC16F1825");
    ASSERT_TRUE(project.Loaded());
    auto* sleep = static_cast<TOSleep*>(CreateObjectByType(otSleep, 100, 100));
    sleep->Name = "SLP";
    sleep->WakeOnChange = 1;
    sleep->Input->SetSignalName("RC.0");
    sleep->Check();
    ASSERT_EQ(project.Sink.Messages.size(), 1u);
    EXPECT_EQ(project.Sink.Messages[0].Heading, "Fehler 280");
    EXPECT_NE(project.Sink.Messages[0].Text.find("SLP"), std::string::npos);

    project.Sink.Messages.clear();
    sleep->WakeOnChange = 0;
    sleep->Check();
    EXPECT_TRUE(project.Sink.Messages.empty());
}
