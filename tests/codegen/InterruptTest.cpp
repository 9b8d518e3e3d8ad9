// The interrupt routine in gpsim: the timer-0 tick period, and a main loop
// that checks its own W, STATUS, bank, page and pointer while the routine
// (with code that disturbs all of them) interrupts it.

#include <gtest/gtest.h>

#include "EmitterText.h"
#include "codegen/GEN.h"
#include "codegen/Interrupt.h"
#include "codegen/SysRoutines.h"
#include "model/DeviceConfig.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"
#include "model/Requirements.h"
#include "support/EmitterDevice.h"
#include "support/PicSim.h"
#include "support/TestProgram.h"

#include <memory>
#include <string>

namespace {

constexpr uint32_t CheckedW = 0xA7;
constexpr uint32_t CheckedFsr = 0xC3;

// An element whose tick counts TICKS and ends the run at a wanted count, or
// whose interrupt code changes W, the carry, the bank and the pointer.
class TProbeElement : public TOBauteil {
public:
    static constexpr uint32_t Disturb = 0;
    explicit TProbeElement(uint32_t stopTicks) : TOBauteil(nullptr, 0, 0), stopTicks_(stopTicks) {}
    void GenTimerTick() override
    {
        GenIncf("TICKS", 0, 1);
        if (stopTicks_ == Disturb)
            return;
        GenMovlw(stopTicks_, 0);
        GenXorwf("TICKS", 0);
        GenBtfsc("STATUS,ZERO");
        GenGoto("TEST_END");
    }
    void GenInterrupt() override
    {
        if (stopTicks_ != Disturb)
            return;
        GenMovlw(0x5A, 0);
        GenMovwf(Core14Bit ? "FSR" : "FSR0L", 0);
        GenMovwf("DISTANT", 0);
        GenBcf("STATUS,CARRY");
    }

private:
    uint32_t stopTicks_;
};

int Address(const std::string& name)
{
    int address = 0;
    int mask = 0;
    return FindRegister(name, address, mask) ? address : -1;
}

// A free byte reachable from every bank.
void PlaceInEveryBank(const std::string& name)
{
    const int32_t every = Core14BitEnh ? 64 : Core16Bit ? 16 : (1 << PicDevice.RamBanks) - 1;
    for (size_t a = 0; a <= LastRamMapIndex(); ++a)
        if (RamMap[a].Free && RamMap[a].BankMask == every) {
            PlaceVariable(name, 1, static_cast<int>(a));
            return;
        }
}

void WriteInterruptRoutine()
{
    WriteInterruptEntry();
    WriteTimerTick();
    WritePortChangeInterrupt();
    WriteObjectInterrupts();
    WriteInterruptExit();
}

// Timer 0 on the instruction clock without prescaler, its interrupt enabled.
void StartTimer0()
{
    if (Core12Bit) {
        GenMovlw(79, 0);
        GenOption();
        GenClrf("SYS_OLDTMR0", 0);
        GenClrf("TMR0", 0);
        return;
    }
    if (Core16Bit) {
        GenMovlw(223, 0);
        GenMovwf("T0CON", 0);
    } else {
        GenMovlw(143, 0);
        GenMovwf("OPTION_REG", 0);
    }
    GenClrf("TMR0", 0);
    GenBcf(FindTaggedText("T0IF"));
    GenBsf(FindTaggedText("T0IE"));
    GenBsf("INTCON,GIE");
}

class InterruptRoutine : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device_.Loaded());
        AllocateRam();
    }
    void TearDown() override
    {
        ObjList.Clear();
        ClearRequirements();
    }
    // Allocates the routine's variables after the requirement flags are set.
    void AllocateTestVariables()
    {
        if (NeedFsrSave)
            AllocateVariable("SYS_FSAV", Core16Bit ? 2 : 1);
        if (Timer0Is16Bit) {
            AllocateVariable("TMR0_H", 1);
            AllocateVariable(Timer0HighNow, 1);
            AllocateVariable(TickRestName, 1);
            const std::string port = PicDevice.GpioPorts ? "GP" : "RB";
            for (const char* name : {"TMP", "STATUS", "CHANGED"})
                AllocateVariable(port + name, 1);
        }
        PlaceInEveryBank("TICKS");
        AllocateVariable("TEST_CASE", 1);
        ASSERT_GE(Address("TICKS"), 0);
    }
    // Cycles until the tick routine has counted `ticks`.
    uint64_t CyclesToTick(uint32_t ticks)
    {
        ObjList.Clear();
        ObjList.Append(std::make_unique<TProbeElement>(ticks));
        const std::string source = BuildTestProgram({WriteInterruptRoutine, nullptr, [] {
                StartTimer0();
                GenLabel("SPIN");
                if (Core12Bit)
                    GenCall("SYS_INTERRUPT");
                GenGoto("SPIN");
            }});
        TPicSim sim;
        const TAssembly assembly = sim.Assemble(source);
        EXPECT_TRUE(assembly.Ok) << assembly.Errors;
        TSimRequest request;
        request.Processor = GpsimProcessor(GetParam());
        request.StopAddress = static_cast<uint32_t>(assembly.Symbols.at("TEST_END"));
        request.MaxCycles = 80000;
        const TSimResult result = sim.Run(request);
        EXPECT_TRUE(result.ReachedStop) << result.Log;
        return result.Cycles;
    }
    TEmitterDevice device_{GetParam(), true};
};

TEST_P(InterruptRoutine, TickComesEvery250CyclesWithTheCorrection)
{
    NeedInterrupt = true;
    NeedTimerInt = true;
    AllocateTestVariables();
    const uint64_t first = CyclesToTick(3);
    const uint64_t later = CyclesToTick(13);
    if (Core12Bit) // polled: each tick when the spin loop sees the wrap
        EXPECT_NEAR(static_cast<double>(later - first), 2500.0, 8.0);
    else
        EXPECT_EQ(later - first, 2500u);
}

// Timer 0 runs free with its software high byte and wraps every 256
// cycles; over many ticks the extra ticks bring them back to 250 cycles.
TEST_P(InterruptRoutine, SixteenBitTimerTicksAverage250Cycles)
{
    NeedInterrupt = true;
    NeedTimerInt = true;
    Timer0Is16Bit = true;
    AllocateTestVariables();
    PulseInputUsed = {};
    const uint64_t first = CyclesToTick(5);
    const uint64_t later = CyclesToTick(255);
    EXPECT_NEAR(static_cast<double>(later - first), 250.0 * 250, 256.0); // 256-cycle ticks would take 64000
}

INSTANTIATE_TEST_SUITE_P(CoreFamilies, InterruptRoutine,
                         ::testing::Values("PIC12F509", "PIC16F887", "PIC16F1825", "PIC18F4520"));

// ---- Context ----

// Lines the main loop writes itself: no bank selection may change what it checks.
void Raw(const std::string& text) { GenUnbanked(text); }

// Marks a failure without a jump, which a wrong page could send elsewhere.
void FailUnless(const std::string& skip) // skip = the test that passes
{
    Raw(skip);
    Raw("BSF LOOP_FAILED,0");
}

// Sets W, the carry, a bank other than 0, the page register and the pointer,
// then checks them in a loop until 20 ticks have passed.
void WriteCheckingLoop()
{
    StartTimer0();
    GenMovlw(CheckedFsr, 0);
    GenMovwf(Core14Bit ? "FSR" : "FSR0L", 0);
    const uint32_t pclath = Core16Bit ? 0x12 : 0x08; // the loop runs on page 1 on the 14-bit cores
    GenMovlw(pclath, 0);
    GenMovwf("PCLATH", 0);
    if (!Core16Bit) {
        Raw("GOTO LOOP_START");
        GenLine("\tORG 0x800");
        ProgramCounter = 0x800;
        GenUpdatePage(ProgramCounter);
    }
    GenLabel("LOOP_START");
    Raw(Core14Bit ? "BSF STATUS,RP0" : "MOVLB 1");
    Raw("BSF STATUS,C");
    Raw("MOVLW " + std::to_string(CheckedW));
    GenLabel("LOOP");
    Raw("XORLW " + std::to_string(CheckedW));
    FailUnless("BTFSS STATUS,Z");
    Raw("XORLW " + std::to_string(CheckedW));
    FailUnless("BTFSS STATUS,C");
    if (Core14Bit) {
        FailUnless("BTFSS STATUS,RP0");
        FailUnless("BTFSC STATUS,RP1");
    } else {
        Raw("MOVF BSR,W");
        Raw("XORLW 1");
        FailUnless("BTFSS STATUS,Z");
    }
    Raw(std::string("MOVF ") + (Core14Bit ? "FSR" : "FSR0L") + ",W");
    Raw("XORLW " + std::to_string(CheckedFsr));
    FailUnless("BTFSS STATUS,Z");
    Raw("MOVF PCLATH,W");
    Raw("XORLW " + std::to_string(pclath));
    FailUnless("BTFSS STATUS,Z");
    Raw("MOVF TICKS,W");
    Raw("XORLW 20");
    Raw("BTFSC STATUS,Z");
    Raw("GOTO LOOP_DONE");
    Raw("MOVLW " + std::to_string(CheckedW));
    Raw("GOTO LOOP");
    GenLabel("LOOP_DONE");
    Raw("GOTO LOOP_DONE");
}

class InterruptContext : public InterruptRoutine {};

TEST_P(InterruptContext, InterruptedLoopKeepsWStatusBankPageAndPointer)
{
    NeedInterrupt = true;
    NeedTimerInt = true;
    NeedFsrSave = true;
    AllocateTestVariables();
    // A variable in bank 2, so the interrupt code selects another bank.
    const int distant = Core16Bit ? 0x200 : 0x120;
    ASSERT_TRUE(RamMap[distant].Free);
    PlaceVariable("DISTANT", 1, distant);
    PlaceInEveryBank("LOOP_FAILED");
    const int failed = Address("LOOP_FAILED");
    ASSERT_GE(failed, 0);
    ObjList.Append(std::make_unique<TProbeElement>(TProbeElement::Disturb));
    const std::string source = BuildTestProgram({WriteInterruptRoutine, nullptr, WriteCheckingLoop});
    TPicSim sim;
    const TAssembly assembly = sim.Assemble(source);
    ASSERT_TRUE(assembly.Ok) << assembly.Errors;
    TSimRequest request;
    request.Processor = GpsimProcessor(GetParam());
    request.StopAddress = static_cast<uint32_t>(assembly.Symbols.at("LOOP_DONE"));
    request.MaxCycles = 40000;
    request.ReadRam = {static_cast<uint32_t>(distant), static_cast<uint32_t>(failed)};
    // Cleared by the simulator, not by code that a wild jump could run again.
    request.Ram = {{static_cast<uint32_t>(failed), 0}};
    const TSimResult result = sim.Run(request);
    ASSERT_TRUE(result.Ran) << result.Log;
    EXPECT_TRUE(result.ReachedStop) << "stopped at " << result.Pc;
    EXPECT_EQ(result.Ram.at(static_cast<uint32_t>(failed)), 0); // no check of the loop failed
    EXPECT_EQ(result.Ram.at(static_cast<uint32_t>(distant)), 0x5A); // the interrupt code ran
}

INSTANTIATE_TEST_SUITE_P(CoreFamilies, InterruptContext, ::testing::Values("PIC16F887", "PIC16F1825", "PIC18F4520"));

// ---- Text ----

class InterruptText : public ::testing::Test {
protected:
    void TearDown() override { ClearRequirements(); }
};

TEST_F(InterruptText, MidRangeSavesWBeforeAnyBankSelection)
{
    TEmitterDevice device("PIC16F887", false); // without optimising every access selects its bank
    AllocateRam();
    NeedInterrupt = true;
    StartEmitterPass();
    WriteInterruptEntry();
    const std::vector<std::string> lines = TextLines();
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[4], "\tMOVWF SYS_WSAV");
    EXPECT_EQ(lines[5], "\tSWAPF STATUS,W");
    EXPECT_EQ(lines[7], "\tCLRF STATUS");
    // Reachable from every bank: common RAM or the same offset reserved in each bank.
    int address = 0;
    int mask = 0;
    ASSERT_TRUE(FindRegister("SYS_WSAV", address, mask));
    for (int bank = 1; bank < PicDevice.RamBanks; ++bank)
        EXPECT_FALSE(RamMap[bank * 128 + address % 128].Free) << bank;
}

TEST_F(InterruptText, WithoutARoutineADeviceWithInterruptsGetsAReturnAtTheVector)
{
    TEmitterDevice device("PIC16F887", true);
    ClearRequirements();
    StartEmitterPass();
    WriteInterruptEntry();
    WriteTimerTick();
    WriteInterruptExit();
    EXPECT_EQ(TextLines(), (std::vector<std::string>{"\tRETURN"}));
}

TEST_F(InterruptText, BaselineWithOneBankHasNoBankLines)
{
    TEmitterDevice device("PIC12F508", true);
    ASSERT_TRUE(device.Loaded());
    AllocateRam();
    NeedInterrupt = true;
    NeedTimerInt = true;
    StartEmitterPass();
    WriteInterruptEntry();
    WriteInterruptExit();
    for (const std::string& line : TextLines())
        EXPECT_EQ(line.find("FSR,"), std::string::npos) << line;
}

} // namespace
