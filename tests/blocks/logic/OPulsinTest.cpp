/*
 * Tests the pulse-input block: its default size and locked time output, saving and loading in the
 * current and old record formats, drawing, how the simulation keeps its time value, and the
 * checks, names and requirements it produces once a device is loaded. The Pulsin fixture empties
 * SignalList and the requirement flags before and after every test, so signals and register names
 * left by one test cannot reach the next. NewPulsin always places the block at (100,100) and names
 * it PI1, which is why drawing offsets and message texts are checked against those values.
 * PulsinOnDevice adds a device that each test loads by name before it creates any blocks.
 */
#include "blocks/logic/OPulsin.h"

#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"
#include "model/Settings.h"
#include "model/Simulation.h"
#include "support/EmitterDevice.h"
#include "support/OldRecordBytes.h"
#include "support/PlanFixture.h"
#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class Pulsin : public TPlanTest {
protected:
    void SetUp() override
    {
        TPlanTest::SetUp();
        // Both shared lists are emptied after the base setup, so a test starts with no signals and
        // no collected registers or timer flags.
        SignalList.clear();
        ClearRequirements();
    }
    void TearDown() override
    {
        // Cleared again before the base teardown, so whatever a test added is gone before the next
        // test's setup runs.
        ClearRequirements();
        SignalList.clear();
        TPlanTest::TearDown();
    }

    // Input picks which of the four change-interrupt pins the block times: 0 gives RB4TIME and 2
    // gives RB6TIME on port B. falling selects the falling edge instead of the rising one.
    TOPulsin* NewPulsin(uint8_t input, bool falling = false)
    {
        auto* block = static_cast<TOPulsin*>(CreateObjectByType(otPulsin, 100, 100));
        block->Name = "PI1";
        block->Input = input;
        block->FallingEdge = falling;
        return block;
    }
    // Headings are collected in the order they were emitted, so tests compare the whole sequence
    // at once.
    std::vector<std::string> Headings() const
    {
        std::vector<std::string> headings;
        for (const TRecordedMessage& message : Sink.Messages)
            headings.push_back(message.Heading);
        return headings;
    }
};

} // namespace

TEST_F(Pulsin, NewBlockHasItsSizeAndTheLockedTimeOutput)
{
    TOPulsin* block = NewPulsin(0);
    EXPECT_EQ(block->Width, 80);
    EXPECT_EQ(block->Height, 40);
    EXPECT_EQ(block->Output->Name, "RB4TIME");
    EXPECT_EQ(block->Output->Kind, pk16);
    EXPECT_EQ(block->Output->X + 10, 70); // pins are placed by their middle
    EXPECT_EQ(block->Output->Y + 5, 20);
    // Changeable 0 means the output's name is derived from the input and cannot be edited.
    EXPECT_EQ(block->Output->Changeable, 0);
}

// The record ends with the input byte, the edge flag and SimTime in four bytes, lowest first:
// 0x12345678 is stored as 78 56 34 12.
TEST_F(Pulsin, RecordRoundTripAndCorruptInput)
{
    TOPulsin* block = NewPulsin(3, true);
    block->SimTime = 0x12345678;
    TPrjWriter out;
    block->Save(out);
    const std::vector<uint8_t> bytes = out.Bytes();
    const std::vector<uint8_t> tail(bytes.end() - 6, bytes.end());
    EXPECT_EQ(tail, (std::vector<uint8_t>{3, 1, 0x78, 0x56, 0x34, 0x12}));

    TOPulsin copy(0, 0);
    TPrjReader in(bytes);
    copy.Load(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(copy.Input, 3);
    EXPECT_TRUE(copy.FallingEdge);
    EXPECT_EQ(copy.SimTime, 0x12345678u);

    std::vector<uint8_t> bad = bytes;
    // The input byte is set to 4, one past the highest pin index 3, so Load has to throw instead
    // of accepting it.
    bad[bytes.size() - 6] = 4;
    TOPulsin target(0, 0);
    TPrjReader badIn(bad);
    EXPECT_THROW(target.Load(badIn), PrjIOError);
}

// The old record has a base, one output pin, the input byte, the edge flag, a 16-bit time and a
// tail that carries the page. Input 9 must be refused, and input 2 must load. The width of 60
// written in the base is not kept: the block ends up with its own width of 80.
TEST_F(Pulsin, OldRecordReadsPinInputEdgeShortTimeAndPage)
{
    for (uint8_t input : {2, 9}) {
        TPrjWriter out;
        WriteOldBase(out, otPulsin, 60, "PI4");
        WriteOldPin(out, otOutput, "RB6TIME", psRight, false);
        out.WriteByte(input);
        out.WriteBool(true);
        out.WriteWord(700);
        WriteOldTail(out, 5, 253);
        TOPulsin block(0, 0);
        TPrjReader in(out.Bytes());
        if (input > 3) {
            EXPECT_THROW(block.LoadOld(in), PrjIOError);
            continue;
        }
        block.LoadOld(in);
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(block.Name, "PI4");
        EXPECT_EQ(block.Output->Name, "RB6TIME");
        EXPECT_EQ(block.Input, 2);
        EXPECT_TRUE(block.FallingEdge);
        EXPECT_EQ(block.SimTime, 700u);
        EXPECT_EQ(block.Page, 5);
        EXPECT_EQ(block.Width, 80);
    }
}

// Lines in the design colour are shifted back by the block corner (100,100) and compared in
// drawing order. A falling-edge block draws one extra bar at y 22 first. Every block then draws a
// rectangular pulse from (25,15) up to y 5 between x 30 and 40 and back to (50,15), followed by an
// arrow from (15,10) to (25,10) with heads at (20,5) and (20,15). The pin text RB.6 for input 2 is
// drawn at (115,124).
TEST_F(Pulsin, DrawsEdgeBarPinTextPulseAndArrow)
{
    for (bool falling : {false, true}) {
        TOPulsin* block = NewPulsin(2, falling);
        TRecordingCanvas canvas;
        block->Draw(canvas, 0, 0);
        bool pinText = false;
        for (const TDrawOp& text : canvas.OfKind("text"))
            pinText |= text.Text == "RB.6" && text.X1 == 115 && text.Y1 == 124;
        EXPECT_TRUE(pinText);
        std::vector<std::vector<int>> lines;
        for (const TDrawOp& line : canvas.OfKind("line"))
            if (line.Pen == ColorSettings.ObjectDesignColor)
                lines.push_back({line.X1 - 100, line.Y1 - 100, line.X2 - 100, line.Y2 - 100});
        std::vector<std::vector<int>> want;
        if (falling)
            want.push_back({14, 22, 45, 22});
        for (const std::vector<int>& line : std::vector<std::vector<int>>{{25, 15, 30, 15}, {30, 15, 30, 5}, {30, 5, 40, 5},
                                                                        {40, 5, 40, 15}, {40, 15, 50, 15}, {15, 10, 25, 10},
                                                                        {25, 10, 20, 5}, {25, 10, 20, 15}})
            want.push_back(line);
        EXPECT_EQ(lines, want) << falling;
    }
}

// The value the user left at the end of a run comes back at the next start.
TEST_F(Pulsin, SimulationKeepsTheTimeBetweenRuns)
{
    // With no signal named after the output, SimReset offers no value target, and ClearValue
    // leaves the stored 1234 untouched.
    TOPulsin* block = NewPulsin(1);
    block->SimTime = 1234;
    block->SimReset();
    EXPECT_EQ(block->SimValueTarget(), nullptr);
    TSimValueTarget target;
    EXPECT_FALSE(SimValueTargetOf(*block, 10, target));
    block->ClearValue();
    EXPECT_EQ(block->SimTime, 1234u);

    // Input 1 makes the output RB5TIME. Once a signal with that name exists, SimReset copies
    // SimTime into its Data and exposes a 16-bit target with maximum 65535.
    SignalList.push_back(TSignalRec{"RB5TIME", false, "11111111", "00000000", 0});
    block->SimReset();
    ASSERT_NE(block->SimValueTarget(), nullptr);
    EXPECT_EQ(SignalList.back().Data, 1234u);
    ASSERT_TRUE(SimValueTargetOf(*block, 10, target));
    EXPECT_EQ(target.Maximum, 65535u);
    *target.Value = 4321;
    block->SimStep();
    block->ClearValue();
    EXPECT_EQ(block->SimTime, 4321u);
    EXPECT_EQ(block->SimValueTarget(), nullptr);
}

// ---- names, checks and requirements on devices ----

namespace {

// Load replaces device_, so each call starts from a freshly loaded device.
class PulsinOnDevice : public Pulsin {
protected:
    void Load(const std::string& device) { device_ = std::make_unique<TEmitterDevice>(device, true); }
    std::unique_ptr<TEmitterDevice> device_;
};

} // namespace

// The net runs from the output through two nodes to another block's pin. Check has to rename every
// pin along it, including the pin reached only through the second node.
TEST_F(PulsinOnDevice, CheckRenamesTheWholeOutputNet)
{
    Load("PIC16F887");
    ASSERT_TRUE(device_->Loaded());
    TOPulsin* block = NewPulsin(0);
    TOKnoten* node = Node(200, 120);
    TTestBlock* user = Block(300, 100, {pk16}, {});
    TOKnoten* far = Node(260, 120);
    Wire({node, block->Output});
    Wire({node, far});
    Wire({far, user->Pin(0)});
    block->Check();
    EXPECT_TRUE(Sink.Messages.empty());
    EXPECT_EQ(user->Pin(0)->Name, "RB4TIME");
    // Changing Input takes effect at the next Check: the output and the whole net become RB6TIME,
    // and the output stays locked.
    block->Input = 2;
    block->Check();
    EXPECT_EQ(block->Output->Name, "RB6TIME");
    EXPECT_EQ(node->Name, "RB6TIME");
    EXPECT_EQ(user->Pin(0)->Name, "RB6TIME");
    EXPECT_EQ(block->Output->Changeable, 0);
}

// On this device Check emits a single "Fehler 67" that names the block, and the output still takes
// the GPIO form of its name, GP2TIME for input 2.
TEST_F(PulsinOnDevice, DeviceWithoutInterruptsIsRefused)
{
    Load("PIC12F509");
    ASSERT_TRUE(device_->Loaded());
    TOPulsin* block = NewPulsin(2);
    block->Check();
    EXPECT_EQ(Headings(), std::vector<std::string>{"Fehler 67"});
    EXPECT_NE(Sink.Messages[0].Text.find("PI1"), std::string::npos);
    EXPECT_EQ(block->Output->Name, "GP2TIME");
}

// The pulse input times changes of RB4..RB7 (GP0..GP3) through the
// port-change interrupt: refused (606, naming the block and its pin) where
// no such interrupt reaches those pins: no port B nor GPIO (16F684,
// 12F1822, 16F630), port A's change interrupt alone (16F785 has port B, but
// RAIE). The 16F887, 16F690 (RABIE), 12F675 (GPIE) and 16F1827 (IOCBP)
// build it.
TEST_F(PulsinOnDevice, DevicesWithoutChangeInterruptOnItsPinsRefuseIt)
{
    const struct {
        const char* Device;
        bool Refused;
    } rows[] = {
        {"PIC16F684", true},  {"PIC12F1822", true}, {"PIC16F630", true},  {"PIC16F785", true},
        {"PIC16F1454", true}, {"PIC16F887", false}, {"PIC16F690", false}, {"PIC12F675", false},
        {"PIC16F1827", false}, {"PIC18F4520", false},
    };
    // Each row loads its device and clears earlier messages. Input 1 is used, so a refused row's
    // message must name RB5 as well as the block; "PI" matches PI1.
    for (const auto& row : rows) {
        Load(row.Device);
        ASSERT_TRUE(device_->Loaded()) << row.Device;
        Sink.Messages.clear();
        TOPulsin* block = NewPulsin(1);
        block->Check();
        if (row.Refused) {
            EXPECT_EQ(Headings(), std::vector<std::string>{"Fehler 606"}) << row.Device;
            ASSERT_FALSE(Sink.Messages.empty()) << row.Device;
            EXPECT_NE(Sink.Messages[0].Text.find("PI"), std::string::npos) << Sink.Messages[0].Text;
            EXPECT_NE(Sink.Messages[0].Text.find("RB5"), std::string::npos) << Sink.Messages[0].Text;
        } else {
            EXPECT_TRUE(Sink.Messages.empty()) << row.Device;
        }
    }
}

// Two blocks on pins 0 and 3 share the port-wide status, change and temporary registers, while
// each pin gets its own start-time register.
TEST_F(PulsinOnDevice, TwoInputsShareThePortVariables)
{
    Load("PIC16F887");
    ASSERT_TRUE(device_->Loaded());
    TOPulsin* rising = NewPulsin(0);
    TOPulsin* falling = NewPulsin(3, true);
    uint16_t temp = 0;
    rising->CollectRequirements(temp);
    falling->CollectRequirements(temp);
    for (const char* name : {"TMR0_H", "RBSTATUS", "RBCHANGED", "RBTMP", "RB4STARTTIME", "RB7STARTTIME"})
        EXPECT_TRUE(IsRegisterName(name)) << name;
    EXPECT_TRUE(IsRegisterName1("RB7STARTTIME"));
    // Both blocks need timer 0 as a 16-bit timer driven by interrupts.
    EXPECT_TRUE(NeedTimerInt && NeedInterrupt && Timer0Is16Bit);
    // Used marks pins 0 and 3. Level is set only for pin 3, the falling-edge block. No temporary
    // bytes are requested, so temp stays 0.
    EXPECT_EQ(PulseInputUsed, (std::array<bool, PulseInputCount>{true, false, false, true}));
    EXPECT_EQ(PulseInputLevel, (std::array<bool, PulseInputCount>{false, false, false, true}));
    EXPECT_EQ(temp, 0);
}

TEST_F(PulsinOnDevice, GpioDeviceNamesItsVariablesAfterGp)
{
    Load("PIC12F675");
    ASSERT_TRUE(device_->Loaded());
    TOPulsin* block = NewPulsin(2);
    // The pin got its name when the block was created, before the device was known, so it still
    // carries the port-B default instead of one derived from input 2.
    EXPECT_EQ(block->Output->Name, "RB4TIME"); // made before the device was known
    RefreshDerivedNames();                    // the tidy step before every RAM allocation
    EXPECT_EQ(block->Output->Name, "GP2TIME");
    block->Check();
    EXPECT_TRUE(Sink.Messages.empty());
    uint16_t temp = 0;
    block->CollectRequirements(temp);
    for (const char* name : {"TMR0_H", "GPSTATUS", "GPCHANGED", "GPTMP", "GP2STARTTIME"})
        EXPECT_TRUE(IsRegisterName(name)) << name;
    // Allocation creates both GP2TIME and GP2TIME_1, plus the shared GPTMP.
    block->AllocateVars();
    EXPECT_NE(FindSignal("GP2TIME"), nullptr);
    EXPECT_NE(FindSignal("GP2TIME_1"), nullptr);
    EXPECT_NE(FindSignal("GPTMP"), nullptr);
    TRecordingCanvas canvas;
    block->Draw(canvas, 0, 0);
    bool pinText = false;
    for (const TDrawOp& text : canvas.OfKind("text"))
        pinText |= text.Text == "GP.2";
    EXPECT_TRUE(pinText);
}
