// A name the source declares that gpasm cannot take (one of its mnemonics,
// pseudo-instructions, directives or operators on the device's core, a
// symbol of the source writer, a label a block derives from its name that
// the device's header already has) is refused by Check with message 14
// naming the block, and no source is written. Every other name builds a
// source gpasm assembles clean: never an assembler error at a generated
// line.

#include "PlanCompile.h"
#include "SourceProject.h"

#include "blocks/logic/OGatter.h"
#include "blocks/logic/OMathe.h"
#include "blocks/periph/OBoot.h"
#include "model/AssemblerWords.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/Utils.h"
#include "support/PicSim.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// One device of each core, and the CAN device whose header has FIL9_1.
const char* const devices[] = {"PIC16F505", "PIC16F887", "PIC16F1788", "PIC18F4520", "PIC18F4685"};

enum TNameUse { nuBlock, nuNet };

// A gate from RB.0 to RB.1 named name, or an arithmetic block whose 16-bit
// output net is name.
TOBauteil* AddPlanNaming(TNameUse use, const std::string& name)
{
    CurrentPage = 0;
    if (use == nuNet) {
        auto* arith = static_cast<TOMathe*>(CreateObjectByType(otMathe, 100, 100));
        arith->A->SetSignalName("3");
        arith->B->SetSignalName("4");
        arith->Out->SetSignalName(name);
        return arith;
    }
    auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 100, 100));
    gate->InputCount = 1;
    gate->Layout();
    gate->Inputs[0]->SetSignalName("RB.0");
    gate->Output->SetSignalName("RB.1");
    return gate;
}

struct TOutcome {
    bool Refused = false;
    std::string Failure; // empty: refused as it should be, or built clean
};

// Builds the plan; a refusal must be message 14 alone (as often as the
// name occurs), naming the block first and the name, with no source
// written; a build must assemble without error or warning.
TOutcome BuildNaming(TSourceProject& project, TNameUse use, const std::string& name, bool withBoot = false)
{
    TOBauteil* block = AddPlanNaming(use, name);
    if (withBoot) {
        auto* boot = static_cast<TOBoot*>(CreateObjectByType(otBoot, 300, 300));
        boot->ActivationPin = "RB.3";
        boot->LedPin = "RB.2";
    }
    TidyProject();
    if (use == nuBlock)
        block->Name = name;
    TTempDir dir;
    const std::string source = CompilePlanSource(dir.File("plan.asm"));
    TOutcome outcome;
    if (!project.Sink.Messages.empty()) {
        outcome.Refused = true;
        for (const auto& m : project.Sink.Messages)
            if (m.Heading != "Fehler 14" || !m.Text.starts_with(block->Name + ": ") ||
                m.Text.find(name) == std::string::npos)
                outcome.Failure += m.Heading + ": " + m.Text + "\n";
        if (!source.empty() || std::filesystem::exists(dir.File("plan.asm")))
            outcome.Failure += "a source was written\n";
        return outcome;
    }
    const TAssembly assembly = TPicSim().Assemble(source);
    if (!assembly.Ok)
        outcome.Failure = "gpasm: " + assembly.Errors;
    return outcome;
}

void ExpectRefusedOrClean(const char* device, TNameUse use, const std::string& name, bool withBoot = false)
{
    TSourceProject project(device);
    ASSERT_TRUE(project.Loaded());
    const TOutcome outcome = BuildNaming(project, use, name, withBoot);
    EXPECT_EQ(outcome.Failure, "") << device << (use == nuBlock ? " block " : " net ") << name;
}

void ExpectRefused(const char* device, TNameUse use, const std::string& name, bool withBoot = false)
{
    TSourceProject project(device);
    ASSERT_TRUE(project.Loaded());
    const TOutcome outcome = BuildNaming(project, use, name, withBoot);
    EXPECT_TRUE(outcome.Refused) << device << (use == nuBlock ? " block " : " net ") << name;
    EXPECT_EQ(outcome.Failure, "") << device << (use == nuBlock ? " block " : " net ") << name;
}

// The words gpasm refused at generated lines in plans that had passed Check.
const char* const anyCore[] = {"RESET", "END", "SET", "DATA", "ERROR", "HIGH", "LOW", "IF", "ELSE", "CARRY", "ZERO"};
const char* const olderCores[] = {"B", "BC", "BZ", "MOVFW", "TSTF", "SKPZ", "SETC", "CLRC", "OPTION", "TRIS"};
const char* const pic18[] = {"PUSH", "POP", "BRA", "RESET"};

TEST(AssemblerNameCheck, NamesGpasmRefusedAreRefusedByCheckOrBuildClean)
{
    for (const char* device : devices)
        for (TNameUse use : {nuBlock, nuNet})
            for (const char* name : anyCore)
                ExpectRefusedOrClean(device, use, name);
}

TEST(AssemblerNameCheck, MnemonicsOfTheDevicesCoreAreRefused)
{
    for (TNameUse use : {nuBlock, nuNet}) {
        for (const char* device : {"PIC16F505", "PIC16F887", "PIC16F1788"})
            for (const char* name : olderCores)
                ExpectRefused(device, use, name);
        for (const char* name : pic18)
            ExpectRefused("PIC18F4520", use, name);
        for (const char* name : {"ELSE", "IF", "HIGH", "data", "Carry"})
            ExpectRefused("PIC16F887", use, name);
    }
}

TEST(AssemblerNameCheck, TheTimerHighBytesOfTheSourceAreRefused)
{
    for (TNameUse use : {nuBlock, nuNet})
        for (const char* name : {"TMR0_H", "TMR0_HNOW"})
            ExpectRefused("PIC16F887", use, name);
}

// FIL9 and F3BP are no symbols of the 18F4685's header, but the labels
// FIL9_1 and F3BP_1 a gate of that name writes are: the message names the
// first such symbol of the header (FIL9_0, F3BP_0).
TEST(AssemblerNameCheck, ABlockWhoseDerivedLabelTheHeaderHasIsRefusedNamingTheLabel)
{
    for (const char* name : {"FIL9", "F3BP", "fil9"}) {
        TSourceProject project("PIC18F4685");
        ASSERT_TRUE(project.Loaded());
        const TOutcome outcome = BuildNaming(project, nuBlock, name);
        EXPECT_EQ(outcome.Failure, "") << name;
        ASSERT_EQ(project.Sink.Messages.size(), 1u) << name;
        EXPECT_EQ(project.Sink.Messages[0].Text, std::string(name) + ": " + UpperCase(name) + "_0 Ungültiger Name!");
    }
    ExpectRefusedOrClean("PIC18F4685", nuBlock, "FIL");
}

// Beside a boot loader block, the loader's own labels, constants and
// #define names are refused as block and net names; without it they build.
TEST(AssemblerNameCheck, TheBootLoadersNamesAreRefusedBesideIt)
{
    for (const char* name : {"ACK", "NAK", "BLStart", "FlashMask", "IsError"})
        for (TNameUse use : {nuBlock, nuNet}) {
            ExpectRefused("PIC16F887", use, name, true);
            ExpectRefusedOrClean("PIC16F887", use, name, false);
        }
    ExpectRefused("PIC18F4520", nuNet, "BLStart", true);
    ExpectRefusedOrClean("PIC16F887", nuBlock, "LOADER", true);
}

// The typed names of the sweep: every word gpasm has on any core, the
// source writer's symbols, and ordinary names around them.
std::vector<std::string> TypedNames()
{
    std::set<std::string> names;
    for (const auto& words : GpasmWords)
        names.insert(words.begin(), words.end());
    for (const char* name : {"MAIN", "EXITINT", "CALIBRATION_VALUE", "SYSTICKS", "COUNT", "FLAGS", "SPEED", "LAMP",
                             "Motor_1", "B1", "BCX", "IFX", "Ende", "SETUP", "DATAIN", "RESET1", "_TEMP"})
        names.insert(name);
    return {names.begin(), names.end()};
}

class AssemblerNameSweep : public ::testing::TestWithParam<const char*> {};

TEST_P(AssemblerNameSweep, EveryTypedNameBuildsCleanOrIsRefused)
{
    const std::vector<std::string> names = TypedNames();
    ASSERT_GT(names.size(), 150u);
    for (TNameUse use : {nuBlock, nuNet})
        for (const std::string& name : names)
            ExpectRefusedOrClean(GetParam(), use, name);
}

INSTANTIATE_TEST_SUITE_P(Devices, AssemblerNameSweep, ::testing::ValuesIn(devices));

} // namespace
