/*
 * Tests the pulse-output block: its pins, saving and loading in the current and old record formats
 * including the hardware-PWM mode and CCP unit, drawing, device checks, binding the output to a
 * CCP unit's pin, and the assembly it generates for software pulses, PWM duty and timer 2 setup.
 * The fixture saves ProjectInfo and restores it afterwards, because some tests overwrite the
 * project's CCP pin names. Code() normalises the generated AsmFile into bare instruction lines,
 * and HasRun looks for a run of consecutive lines in it. PulsoutOnDevice places LEN (two bytes),
 * SYS_TMP1, SYS_TMP2 and _FD1 at fixed addresses so the generated code can refer to them.
 */
#include "blocks/logic/OPulsout.h"

#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"
#include "model/Settings.h"
#include "support/EmitterDevice.h"
#include "support/OldRecordBytes.h"
#include "support/PlanFixture.h"
#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

class Pulsout : public TPlanTest {
protected:
    void SetUp() override
    {
        TPlanTest::SetUp();
        savedInfo_ = ProjectInfo;
    }
    void TearDown() override
    {
        ProjectInfo = savedInfo_;
        TPlanTest::TearDown();
    }

    // Each block starts in software mode with the edge flag set to bit 0 of _FD1, a variable that
    // PulsoutOnDevice places.
    TOPulsout* NewPulsout(const std::string& in = "LEN", const std::string& cf = "RB.0", const std::string& out = "RD.0")
    {
        auto* block = static_cast<TOPulsout*>(CreateObjectByType(otPulsout, 100, 100));
        block->Name = "PO1";
        block->In->Name = in;
        block->Cf->Name = cf;
        block->Out->Name = out;
        block->EdgeFlag = "_FD1,0";
        return block;
    }
    std::vector<std::string> Headings() const
    {
        std::vector<std::string> headings;
        for (const TRecordedMessage& message : Sink.Messages)
            headings.push_back(message.Heading);
        return headings;
    }
    // The lines of the generated text without indentation, comments and bank selections.
    static std::vector<std::string> Code()
    {
        std::vector<std::string> lines;
        // A line that holds only a comment or whitespace becomes empty and is dropped, so blank
        // lines never break a run. Because comments are removed here, a test that looks for
        // comment text has to search AsmFile directly.
        std::istringstream text(AsmFile);
        for (std::string line; std::getline(text, line);) {
            if (const size_t comment = line.find(';'); comment != std::string::npos)
                line.erase(comment);
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
                line.pop_back();
            const size_t start = line.find_first_not_of(" \t");
            if (start != std::string::npos && line.find("STATUS,RP") == std::string::npos)
                lines.push_back(line.substr(start));
        }
        return lines;
    }
    // Whether the lines follow one another in the generated code.
    static bool HasRun(const std::vector<std::string>& run)
    {
        const std::vector<std::string> code = Code();
        // std::search matches only consecutive lines in order, so any instruction between two
        // expected lines makes the run fail.
        return std::search(code.begin(), code.end(), run.begin(), run.end()) != code.end();
    }

    // A copy of ProjectInfo taken in SetUp and written back in TearDown.
    TProjectInfo savedInfo_;
};

} // namespace

TEST_F(Pulsout, NewBlockHasItsPins)
{
    TOPulsout* block = NewPulsout();
    EXPECT_EQ(block->Width, 90);
    EXPECT_EQ(block->Height, 40);
    EXPECT_EQ(block->CcpUnit, 0); // CCP1, the unit every device with PWM has
    EXPECT_EQ(block->In->Kind, pk16);
    // The output's middle is at x 80 and the CF pin's middle at y 30. In software mode the CF
    // description is plain "CF".
    EXPECT_EQ(block->Out->X + 10, 80); // pins are placed by their middle
    EXPECT_EQ(block->Cf->Y + 5, 30);
    EXPECT_EQ(block->Cf->Description, "CF");
}

// The record ends with the mode, SpareFlag and CcpUnit bytes, here {1, 1, 9}. Unit 9 round-trips
// because Load does not check it against a device.
TEST_F(Pulsout, RecordRoundTripShowsTheModeAndRefusesCorruptFields)
{
    TOPulsout* block = NewPulsout("LEN", "RB.0", "RC.2");
    block->HardwarePwm = pomHardwarePwm;
    block->SpareFlag = true;
    block->CcpUnit = 9;
    TPrjWriter out;
    block->Save(out);
    const std::vector<uint8_t> bytes = out.Bytes();
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 3, bytes.end()), (std::vector<uint8_t>{1, 1, 9}));

    TOPulsout copy(0, 0);
    TPrjReader in(bytes);
    copy.Load(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(copy.HardwarePwm, pomHardwarePwm);
    EXPECT_TRUE(copy.SpareFlag);
    EXPECT_EQ(copy.CcpUnit, 9);
    // Loading hardware-PWM mode also restores what the mode implies: the CF description gets the
    // PWM suffix and the output is locked.
    EXPECT_EQ(copy.Cf->Description, "CF  PWM");
    EXPECT_EQ(copy.Out->Changeable, 0);
    EXPECT_EQ(copy.Out->Name, "RC.2");

    // A mode byte of 2 and a unit byte of 10 must each make Load throw.
    for (const auto& [offset, value] : {std::pair{bytes.size() - 3, 2}, std::pair{bytes.size() - 1, 10}}) {
        std::vector<uint8_t> bad = bytes;
        bad[offset] = static_cast<uint8_t>(value);
        TOPulsout target(0, 0);
        TPrjReader badIn(bad);
        EXPECT_THROW(target.Load(badIn), PrjIOError) << offset;
    }
}

// The old record counts the units from 1; 0 (never chosen) gives the first.
TEST_F(Pulsout, OldRecordReadsPinsModeAndUnitFromOne)
{
    // In the first row the stored 2 becomes unit 1. In the third row the stored 11 would give unit
    // 10, which is refused. In the last row the mode byte 2 is refused.
    struct Row {
        uint8_t pwm, stored;
        bool ok;
        uint8_t unit;
        const char* cf;
    } rows[] = {{1, 2, true, 1, "CF  PWM"}, {0, 0, true, 0, "CF"}, {1, 11, false, 0, ""}, {2, 1, false, 0, ""}};
    for (const Row& row : rows) {
        TPrjWriter out;
        // After the base come the In, Cf (inverted) and Out pins, then SpareFlag, the page (4),
        // the mode, the stored unit and 253 tail bytes. The tail must be consumed in full.
        WriteOldBase(out, otPulsout, 90, "PO3");
        WriteOldPin(out, otInput, "LEN", psLeft, false);
        WriteOldPin(out, otInput, "RB.1", psLeft, true);
        WriteOldPin(out, otOutput, "RD.2", psRight, false);
        out.WriteBool(true);
        out.WriteByte(4);
        out.WriteByte(row.pwm);
        out.WriteByte(row.stored);
        out.WriteBuffer(std::vector<uint8_t>(253).data(), 253);
        TOPulsout block(0, 0);
        TPrjReader in(out.Bytes());
        if (!row.ok) {
            EXPECT_THROW(block.LoadOld(in), PrjIOError) << int(row.stored);
            continue;
        }
        block.LoadOld(in);
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(block.In->Name, "LEN");
        EXPECT_EQ(block.Cf->Name, "RB.1");
        EXPECT_EQ(block.Cf->Inverted, 1);
        EXPECT_EQ(block.Out->Name, "RD.2");
        EXPECT_TRUE(block.SpareFlag);
        EXPECT_EQ(block.Page, 4);
        EXPECT_EQ(block.HardwarePwm, row.pwm);
        EXPECT_EQ(block.CcpUnit, row.unit);
        EXPECT_EQ(block.Cf->Description, row.cf);
    }
}

TEST_F(Pulsout, DrawsNameAndPulseSign)
{
    TOPulsout* block = NewPulsout();
    TRecordingCanvas canvas;
    block->Draw(canvas, 0, 0);
    int designLines = 0;
    for (const TDrawOp& line : canvas.OfKind("line"))
        designLines += line.Pen == ColorSettings.ObjectDesignColor;
    // The pulse sign is eight lines in the design colour, and the block's name is drawn as text.
    EXPECT_EQ(designLines, 8);
    bool name = false;
    for (const TDrawOp& text : canvas.OfKind("text"))
        name |= text.Text == "PO1";
    EXPECT_TRUE(name);
}

// ---- checks, names and code on devices ----

namespace {

class PulsoutOnDevice : public Pulsout {
protected:
    void Load(const std::string& device)
    {
        device_ = std::make_unique<TEmitterDevice>(device, true);
        ASSERT_TRUE(device_->Loaded());
        // LEN is given two bytes, so generated code can use both LEN and LEN_1.
        device_->PlaceVariable("LEN", 0x40, 2);
        device_->PlaceVariable("SYS_TMP1", 0x70);
        device_->PlaceVariable("SYS_TMP2", 0x71);
        device_->PlaceVariable("_FD1", 0x72);
    }
    std::unique_ptr<TEmitterDevice> device_;
};

} // namespace

TEST_F(PulsoutOnDevice, CheckNamesOpenPinsAndMissingUnits)
{
    Load("PIC16F887");
    struct Row {
        const char* in;
        const char* cf;
        const char* out;
        uint8_t pwm, unit;
        std::vector<std::string> headings;
    } rows[] = {
        {"LEN", "RB.0", "RD.0", 0, 9, {}},
        {"1000", "RB.0", "RC.2", 1, 1, {}},
        {"70000", "RB.0", "RD.0", 0, 0, {"Fehler 72"}},
        {"NOPE", "RB.0", "RD.0", 0, 0, {"Fehler 68"}},
        {"LEN", ".", ".", 0, 0, {"Fehler 18", "Fehler 17"}},
        {"LEN", "RB.0", "RC.2", 1, 2, {"Fehler 74"}},
    };
    for (const Row& row : rows) {
        Sink.Messages.clear();
        TOPulsout* block = NewPulsout(row.in, row.cf, row.out);
        block->HardwarePwm = row.pwm;
        block->CcpUnit = row.unit;
        block->Check();
        EXPECT_EQ(Headings(), row.headings) << row.in << " " << int(row.unit);
    }
}

// Switching to hardware PWM renames the output and every pin on its net to the unit's pin, clears
// the output's inversion, locks the name and adds the PWM suffix to CF.
TEST_F(PulsoutOnDevice, HardwarePwmBindsTheOutputToTheUnitPin)
{
    Load("PIC16F887");
    TOPulsout* block = NewPulsout("LEN", "RB.0", ".");
    TOKnoten* node = Node(200, 110);
    TTestBlock* user = Block(300, 100);
    Wire({node, block->Out});
    Wire({node, user->Pin(0)});
    block->Out->Inverted = 1;
    block->SetHardwarePwm(true, 0);
    EXPECT_EQ(block->Out->Name, "RC.2");
    EXPECT_EQ(user->Pin(0)->Name, "RC.2");
    EXPECT_EQ(block->Out->Changeable, 0);
    EXPECT_EQ(block->Out->Inverted, 0);
    EXPECT_EQ(block->Cf->Description, "CF  PWM");

    // After the unit and the project's pin name change, RefreshDerivedNames makes the net follow
    // the new pin.
    ProjectInfo.CcpPins[1] = "RB.3";
    block->CcpUnit = 1;
    RefreshDerivedNames();
    EXPECT_EQ(block->Out->Name, "RB.3");
    EXPECT_EQ(user->Pin(0)->Name, "RB.3");
    EXPECT_EQ(CcpPinName(1), "RB.3");
    EXPECT_EQ(CcpPinName(2), ""); // the device has no third unit, whatever the project says
    ProjectInfo.CcpPins[2] = "RB.4";
    EXPECT_EQ(CcpPinName(2), "");

    // Going back to software mode unlocks the output and restores "CF", but keeps the last bound
    // name.
    block->SetHardwarePwm(false, 0);
    EXPECT_EQ(block->HardwarePwm, pomSoftware);
    EXPECT_EQ(block->Out->Changeable, 1);
    EXPECT_EQ(block->Cf->Description, "CF");
    RefreshDerivedNames();
    EXPECT_EQ(block->Out->Name, "RB.3");
}

TEST_F(PulsoutOnDevice, ConstantLengthsLoadTheirComplement)
{
    Load("PIC16F887");
    TOPulsout* zero = NewPulsout("0");
    // A constant length of 0 produces no pulse code at all: neither the port nor timer 0 appears.
    GenerateUntilSettled([zero] { zero->GenMain(); });
    EXPECT_EQ(AsmFile.find("PORTB"), std::string::npos) << AsmFile;
    EXPECT_EQ(AsmFile.find("TMR0"), std::string::npos) << AsmFile;

    TOPulsout* block = NewPulsout("1000");
    // The complement is loaded low byte first: 24 goes to SYS_TMP1 and TMR0 with interrupts off,
    // and 252 goes to SYS_TMP2. The pin is raised before the wait loop PO1_1 and cleared again
    // before interrupts come back on and PO1_SETFD is reached.
    GenerateUntilSettled([block] { block->GenMain(); });
    // -1000 = 0xFC18
    EXPECT_TRUE(HasRun({"MOVLW 24", "MOVWF SYS_TMP1", "BCF INTCON,GIE", "MOVWF TMR0", "MOVLW 252", "MOVWF SYS_TMP2",
                        "BSF PORTD,0", "PO1_1:"}))
        << AsmFile;
    EXPECT_TRUE(HasRun({"BCF PORTD,0", "BSF INTCON,GIE", "PO1_SETFD:"})) << AsmFile;
}

TEST_F(PulsoutOnDevice, VariableLengthSkipsZeroAndNegates)
{
    Load("PIC16F887");
    TOPulsout* block = NewPulsout("LEN");
    GenerateUntilSettled([block] { block->GenMain(); });
    // ORing both bytes catches a length of zero and jumps past the pulse. Otherwise COMF on each
    // byte followed by the increment negates the length: 1000 gives 0xFC17, plus one gives 0xFC18.
    EXPECT_TRUE(HasRun({"MOVF LEN,W", "IORWF LEN_1,W", "BTFSC STATUS,ZERO", "GOTO PO1_SETFD", "COMF LEN,W",
                        "MOVWF SYS_TMP1", "COMF LEN_1,W", "MOVWF SYS_TMP2", "INCF SYS_TMP1,W"}))
        << AsmFile;
}

TEST_F(PulsoutOnDevice, TenBitDutyGoesToControlAndDutyRegisters)
{
    Load("PIC16F887");
    TOPulsout* constant = NewPulsout("1023", "RB.0", "RC.2");
    constant->HardwarePwm = pomHardwarePwm;
    constant->CcpUnit = 0;
    GenerateUntilSettled([constant] { constant->GenMain(); });
    // 1023 is 0x3FF. Its low two bits (3) move to bits 5:4 as 48, which is ORed with 12 to give 60
    // for CCP1CON. Its upper eight bits, 255, go to CCPR1L.
    EXPECT_TRUE(HasRun({"MOVLW 60", "MOVWF CCP1CON", "MOVLW 255", "MOVWF CCPR1L"})) << AsmFile;

    TOPulsout* variable = NewPulsout("LEN", "RB.0", "RC.1");
    variable->HardwarePwm = pomHardwarePwm;
    variable->CcpUnit = 1;
    GenerateUntilSettled([variable] { variable->GenMain(); });
    // SWAPF moves LEN's two low bits to bits 5:4, where ANDLW 48 keeps them.
    EXPECT_TRUE(HasRun({"SWAPF LEN,W", "ANDLW 48", "IORLW 12", "MOVWF CCP2CON"})) << AsmFile;
    // The 16-bit LEN_1:LEN is rotated right through carry twice. The first RRF SYS_TMP1,W only
    // sets carry to LEN_1's bit 1, so CCPR2L gets bits 9..2. For 1023 (LEN_1 = 3, LEN = 255) that
    // is 255.
    EXPECT_TRUE(HasRun({"RRF LEN_1,W", "MOVWF SYS_TMP1", "RRF LEN,W", "MOVWF SYS_TMP2", "RRF SYS_TMP1,W",
                        "RRF SYS_TMP2,W", "MOVWF CCPR2L"}))
        << AsmFile;
}

TEST_F(PulsoutOnDevice, TimerTwoStartsOncePerPass)
{
    Load("PIC16F887");
    TOPulsout* first = NewPulsout("100", "RB.0", "RC.2");
    first->SetHardwarePwm(true, 0);
    TOPulsout* second = NewPulsout("200", "RB.1", "RC.1");
    second->SetHardwarePwm(true, 1);
    TOPulsout* software = NewPulsout("300");
    // The hardware blocks use units 0 and 1, and the software block produces no PWM setup.
    const int passes = GenerateUntilSettled([&] {
        for (TOPulsout* block : {first, second, software})
            block->GenInitStart();
        for (TOPulsout* block : {first, second, software})
            block->GenInitEnd();
    });
    EXPECT_GE(passes, 1);
    const std::vector<std::string> code = Code();
    // Timer 2 (PR2 255, T2CON 4) must be set up once even though two blocks use PWM, while each
    // unit gets its own control write and a cleared duty register.
    EXPECT_EQ(std::count(code.begin(), code.end(), "MOVWF PR2"), 1);
    EXPECT_TRUE(HasRun({"MOVLW 255", "MOVWF PR2", "MOVLW 4", "MOVWF T2CON"})) << AsmFile;
    EXPECT_TRUE(HasRun({"MOVLW 12", "MOVWF CCP1CON", "CLRF CCPR1L"})) << AsmFile;
    EXPECT_TRUE(HasRun({"MOVLW 12", "MOVWF CCP2CON", "CLRF CCPR2L"})) << AsmFile;
    // Comments are stripped by Code(), so the comment emitted for the second unit is looked for in
    // the raw text.
    EXPECT_NE(AsmFile.find("; Init PWM2"), std::string::npos);
}

TEST_F(PulsoutOnDevice, RequirementsTakeTwoTemporaryBytesAFlagAndTheTimerForPulses)
{
    Load("PIC16F887");
    // With FlagBit at 8, the next flags are taken from _FD1.
    FlagByte = 0;
    FlagBit = 8;
    ClearRequirements();
    TOPulsout* pwm = NewPulsout();
    pwm->HardwarePwm = pomHardwarePwm;
    uint16_t temp = 1;
    pwm->CollectRequirements(temp);
    // temp goes from 1 to 2. Hardware PWM needs neither the timer interrupt nor interrupts at all.
    EXPECT_EQ(temp, 2);
    EXPECT_EQ(pwm->EdgeFlag, "_FD1,0");
    EXPECT_FALSE(NeedTimerInt || NeedInterrupt);
    // The software pulse needs timer 0 counting cycles on every core.
    TOPulsout* pulse = NewPulsout();
    pulse->CollectRequirements(temp);
    // Collecting requirements moves the software block's edge flag from the _FD1,0 that NewPulsout
    // set to bit 1.
    EXPECT_EQ(pulse->EdgeFlag, "_FD1,1");
    EXPECT_TRUE(NeedTimerInt && NeedInterrupt);
    // The requirement flags are cleared here because this fixture does not clear them in TearDown.
    ClearRequirements();
}
