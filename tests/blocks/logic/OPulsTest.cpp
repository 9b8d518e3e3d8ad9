/*
 * Tests the pulse block, which acts as a monoflop (optionally retriggered) or as an on- or
 * off-delay with a fixed length or a length taken from a variable. The simulation tests feed input
 * sequences through Outputs and compare the output levels. Other tests cover inversion, the record
 * formats, drawing, renaming, requirement flags and the dialog length limit. The device tests
 * place the pass tick variables first, then check how Check learns the length width and how
 * GenMain limits the length and adds pass ticks to the counter.
 */
#include "blocks/logic/OPuls.h"

#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"
#include "model/Settings.h"
#include "support/ElementFixture.h"
#include "support/EmitterDevice.h"
#include "support/OldRecordBytes.h"
#include "support/RecordingCanvas.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Puls : public TTimedElementTest {
protected:
    TOPuls* NewPuls(bool delay, uint8_t kind, bool retrigger, uint16_t length = 30)
    {
        // Layout is not called here; the tests use the pins as the block creates them.
        auto* puls = static_cast<TOPuls*>(CreateObjectByType(otPuls, 100, 100));
        puls->Name = "MF1";
        puls->IsDelay = delay;
        puls->DelayKind = kind;
        puls->Retrigger = retrigger;
        puls->Length = length;
        return puls;
    }
    // The output level after each step, the input at each step given by a
    // text of '0' and '1'.
    static std::string Outputs(TOPuls& puls, const std::string& inputs)
    {
        // SimReset comes first so every sequence starts from an idle block.
        puls.SimReset();
        std::string outputs;
        for (char level : inputs) {
            puls.Input->SetValue(level == '1' ? 1 : 0);
            puls.SimStep();
            outputs += puls.Output->GetValue() ? '1' : '0';
        }
        return outputs;
    }
};

} // namespace

// Steps of 10 ms, a length of 30 ms.
TEST_F(Puls, SimulationOverInputSequences)
{
    // With 10 ms steps a 30 ms length spans three steps. For example, the off-delay row "0110000"
    // keeps the output high for the three steps after the input falls, giving "0111100".
    struct Row {
        const char* what;
        bool delay;
        uint8_t kind;
        bool retrigger;
        const char* inputs;
        const char* outputs;
    } rows[] = {
        {"pulse of three steps", false, dkOnDelay, false, "0100000", "0111000"},
        {"edge during the pulse ignored", false, dkOnDelay, false, "0101000000", "0111000000"},
        {"input held past the pulse starts none", false, dkOnDelay, false, "0101111100", "0111000000"},
        {"next edge after the pulse", false, dkOnDelay, false, "01000100000", "01110111000"},
        {"retrigger lengthens the pulse", false, dkOnDelay, true, "0101000000", "0111110000"},
        {"on-delay", true, dkOnDelay, false, "0111110", "0001110"},
        {"on-delay input falls before the end", true, dkOnDelay, false, "0110110", "0000000"},
        {"off-delay", true, dkOffDelay, false, "0110000", "0111100"},
        {"off-delay input back before the end", true, dkOffDelay, false, "0110100000", "0111111000"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Outputs(*NewPuls(row.delay, row.kind, row.retrigger), row.inputs), row.outputs) << row.what;
}

TEST_F(Puls, InvertedPinsApplyTheirInversion)
{
    TOPuls* puls = NewPuls(false, dkOnDelay, false);
    puls->Input->Inverted = 1;
    puls->Output->Inverted = 1;
    puls->SimReset();
    // The output is low inside the block at reset, and the pin's inversion shows it as high.
    EXPECT_EQ(puls->Output->Value, 1); // low inside, high at the pin
    puls->Input->SetValue(0);          // active low
    puls->SimStep();
    EXPECT_EQ(puls->Output->Value, 0);
    // An input of 0 through the inverted input pin counts as the active edge, which starts the
    // pulse and sets SimRunning.
    EXPECT_EQ(puls->SimRunning, 1);
}

// The length variable holds timer ticks, 0.25 ms at 4 MHz.
TEST_F(Puls, VariableLengthCountsInTimerTicks)
{
    TOPuls* puls = NewPuls(false, dkOnDelay, false);
    puls->Mode = pmVariable;
    puls->LengthName = "LEN";
    // The variable holds 0x100 + 120 = 376. An 8-bit length uses only the low byte, 120 ticks = 30
    // ms, which is three steps.
    Signal("LEN", 0x100 + 120); // 30 ms; an 8-bit length reads the low byte only
    EXPECT_EQ(Outputs(*puls, "0100000"), "0111000");
    puls->LengthWide = 1;
    // With LengthWide, all 376 ticks (94 ms) are used, so the output stays high for ten steps.
    EXPECT_EQ(Outputs(*puls, "010000000000000"), "011111111110000"); // 376 ticks, 94 ms
    EXPECT_TRUE(sink.Messages.empty());
}

TEST_F(Puls, MissingLengthVariableIsReportedAndNothingMoves)
{
    TOPuls* puls = NewPuls(true, dkOffDelay, false);
    puls->Mode = pmVariable;
    puls->LengthName = "NOPE";
    // With its length variable missing, the off-delay never raises its output, not even while the
    // input is high.
    EXPECT_EQ(Outputs(*puls, "0110"), "0000");
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Heading, "Fehler 18");
    EXPECT_NE(sink.Messages[0].Text.find("MF1: !"), std::string::npos) << sink.Messages[0].Text;
}

TEST_F(Puls, RecordRoundTripAndCorruptKinds)
{
    TOPuls* puls = NewPuls(true, dkOffDelay, true, 1234);
    puls->Mode = pmVariable;
    puls->LengthName = "LEN";
    puls->Input->Name = "RB.0";
    puls->Output->Name = "RD.3";
    TPrjWriter out;
    puls->Save(out);
    const std::vector<uint8_t> bytes = out.Bytes();
    // Mode, retrigger, delay, kind, the name and the length (low byte first) close the record.
    const std::vector<uint8_t> tail(bytes.end() - 10, bytes.end());
    // 1234 = 0x04D2 is stored low byte first as 0xD2, 0x04, after the length-prefixed name "LEN".
    EXPECT_EQ(tail, (std::vector<uint8_t>{pmVariable, 1, 1, dkOffDelay, 3, 'L', 'E', 'N', 0xD2, 0x04}));

    TOPuls copy(0, 0);
    TPrjReader in(bytes);
    copy.Load(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(copy.Mode, pmVariable);
    EXPECT_TRUE(copy.Retrigger);
    EXPECT_TRUE(copy.IsDelay);
    EXPECT_EQ(copy.DelayKind, dkOffDelay);
    EXPECT_EQ(copy.LengthName, "LEN");
    EXPECT_EQ(copy.Length, 1234);
    EXPECT_EQ(copy.Input->Name, "RB.0");
    EXPECT_EQ(copy.Output->Name, "RD.3");

    // The two offsets are the mode byte and the delay-kind byte, and a value of 2 must be rejected
    // in either.
    for (size_t offset : {bytes.size() - 10, bytes.size() - 7}) {
        std::vector<uint8_t> bad = bytes;
        bad[offset] = 2;
        TOPuls target(0, 0);
        TPrjReader badIn(bad);
        EXPECT_THROW(target.Load(badIn), PrjIOError) << offset;
    }
}

TEST_F(Puls, OldRecordReadsItsFieldsInTheirOldOrder)
{
    TPrjWriter out;
    WriteOldBase(out, otPuls, 90, "MF7");
    // The old record stores length name, length, mode and retrigger before the pins, and IsDelay
    // and the kind after them.
    out.WriteShortString("LEN");
    out.WriteWord(500);
    out.WriteByte(pmVariable);
    out.WriteBool(true);
    WriteOldPin(out, otInput, "RB.1", psLeft, true);
    WriteOldPin(out, otOutput, "RB.2", psRight, false);
    out.WriteBool(true);
    out.WriteByte(dkOffDelay);
    WriteOldTail(out, 3, 253);
    TOPuls puls(0, 0);
    TPrjReader in(out.Bytes());
    puls.LoadOld(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(puls.Name, "MF7");
    EXPECT_EQ(puls.LengthName, "LEN");
    EXPECT_EQ(puls.Length, 500);
    EXPECT_EQ(puls.Mode, pmVariable);
    EXPECT_TRUE(puls.Retrigger);
    EXPECT_EQ(puls.Input->Name, "RB.1");
    EXPECT_EQ(puls.Input->Inverted, 1);
    EXPECT_EQ(puls.Output->Name, "RB.2");
    EXPECT_TRUE(puls.IsDelay);
    EXPECT_EQ(puls.DelayKind, dkOffDelay);
    EXPECT_EQ(puls.Page, 3);
}

TEST_F(Puls, DrawsKindLetterPulseSignAndLength)
{
    struct Row {
        bool delay, retrigger, variable;
        const char* letter;
        const char* length;
    } rows[] = {{true, true, false, "V", "30 ms"}, {false, true, true, "R", "LEN"}, {false, false, false, nullptr, "30 ms"}};
    for (const Row& row : rows) {
        TOPuls* puls = NewPuls(row.delay, dkOnDelay, row.retrigger);
        puls->Mode = row.variable ? pmVariable : pmFixed;
        puls->LengthName = "LEN";
        TRecordingCanvas canvas;
        puls->Draw(canvas, 0, 0);
        bool letter = false, length = false;
        for (const TDrawOp& text : canvas.OfKind("text")) {
            letter |= text.Text == "V" || text.Text == "R";
            if (row.letter && text.Text == row.letter) {
                EXPECT_TRUE(text.X1 == 170 && text.Y1 == 124) << text.X1 << "," << text.Y1;
            }
            length |= text.Text == row.length && text.X1 == 115 && text.Y1 == 120;
        }
        EXPECT_EQ(letter, row.letter != nullptr) << row.length;
        EXPECT_TRUE(length) << row.length;
        std::vector<std::pair<int, int>> sign;
        for (const TDrawOp& line : canvas.OfKind("line"))
            if (line.Pen == ColorSettings.ObjectDesignColor)
                sign.push_back({line.X2 - 100, line.Y2 - 100});
        // The pulse sign is collected from the lines in the design colour, taken as endpoints
        // relative to the block at 100,100.
        EXPECT_EQ(sign, (std::vector<std::pair<int, int>>{{50, 15}, {50, 5}, {60, 5}, {60, 15}, {75, 15}}));
    }
}

TEST_F(Puls, RenamingTheLengthSourceFollowsInVariableModeOnly)
{
    TOPuls* puls = NewPuls(false, dkOnDelay, false);
    puls->LengthName = "OLD";
    // In fixed mode the length name is not a link, so a rename must leave it alone.
    puls->NameChanged("OLD", "NEW");
    EXPECT_EQ(puls->LengthName, "OLD");
    puls->Mode = pmVariable;
    puls->NameChanged("OLD", "NEW");
    EXPECT_EQ(puls->LengthName, "NEW");
}

TEST_F(Puls, MonoflopTakesTwoFlagBitsAndTheTimerInterrupt)
{
    ClearRequirements();
    FlagByte = 0;
    // Starting from FlagByte 0 with FlagBit 8, the monoflop's two flags come out as bits 0 and 1
    // of "_FD1".
    FlagBit = 8;
    uint16_t temp = 0;
    TOPuls* delay = NewPuls(true, dkOnDelay, false);
    delay->CollectRequirements(temp);
    EXPECT_TRUE(NeedTimerInt);
    EXPECT_TRUE(NeedInterrupt);
    // A delay needs the timer interrupt but no flag bits.
    EXPECT_TRUE(delay->EdgeFlag.empty());
    TOPuls* monoflop = NewPuls(false, dkOnDelay, false);
    monoflop->CollectRequirements(temp);
    EXPECT_EQ(monoflop->EdgeFlag, "_FD1,0");
    EXPECT_EQ(monoflop->RunFlag, "_FD1,1");
    ClearRequirements();
}

TEST_F(Puls, DialogLimitFollowsTheOscillator)
{
    // The default oscillator gives 16382 ms, while 1 MHz and 500 kHz allow 65530 and 65534 ms.
    EXPECT_EQ(PulsMaxLengthMs(), 16382);
    ProjectSettings.OscFrequency = 1000000;
    EXPECT_EQ(PulsMaxLengthMs(), 65530);
    ProjectSettings.OscFrequency = 500000;
    EXPECT_EQ(PulsMaxLengthMs(), 65534);
}

// ---- checks and code that need a device ----

namespace {

// Fixture with a loaded device, in which the pass tick and pass delta variables are placed in
// SetUp before any code is generated.
class PulsOnDevice : public Puls {
protected:
    void SetUp() override
    {
        Puls::SetUp();
        // The main code adds the pass's ticks to the counter.
        device_.PlaceVariable(PassTicksName, 0x60, 2);
        device_.PlaceVariable(PassDeltaName, 0x62, 2);
    }

    TEmitterDevice device_{"PIC16F887", true};
};

} // namespace

TEST_F(PulsOnDevice, CheckLearnsTheLengthWidthAndNamesOpenPins)
{
    ASSERT_TRUE(device_.Loaded());
    device_.PlaceVariable("L8", 0x40);
    device_.PlaceVariable("L16", 0x42, 2);
    struct Row {
        const char* length;
        const char* input;
        const char* output;
        uint8_t wide;
        std::vector<std::string> headings;
    } rows[] = {
        {"L8", "RB.0", "RD.0", 0, {}},
        {"L16", "RB.0", "RD.0", 1, {}},
        {"NOPE", "RB.0", "RD.0", 0, {"Fehler 68"}},
        {"L8", ".", ".", 0, {"Fehler 18", "Fehler 17"}},
    };
    for (const Row& row : rows) {
        sink.Messages.clear();
        TOPuls* puls = NewPuls(false, dkOnDelay, false);
        puls->Mode = pmVariable;
        puls->LengthName = row.length;
        // LengthWide starts as the opposite of the expected value, so the check below proves that
        // Check sets it from the variable's size.
        puls->LengthWide = 1 - row.wide;
        puls->Input->Name = row.input;
        puls->Output->Name = row.output;
        puls->Check();
        EXPECT_EQ(puls->LengthWide, row.wide) << row.length;
        EXPECT_EQ(puls->CounterBytes(), row.wide ? 2 : 1) << row.length;
        std::vector<std::string> headings;
        for (const TRecordedMessage& message : sink.Messages)
            headings.push_back(message.Heading);
        EXPECT_EQ(headings, row.headings) << row.length;
    }
    // After the loop the sink holds the last row's messages, and the first of them has to name the
    // block.
    EXPECT_NE(sink.Messages[0].Text.find("MF1"), std::string::npos);
}

TEST_F(PulsOnDevice, TooLongLengthIsLimitedOnceWithMessage30)
{
    ASSERT_TRUE(device_.Loaded());
    device_.PlaceVariable("MF1", 0x40, 2);
    ProjectSettings.OscFrequency = 20000000; // 20 ticks per ms
    // At 20 ticks per ms, 5000 ms would be 100000 ticks, beyond 16 bits, so the length is limited
    // and the limit is reported once across all passes.
    TOPuls* puls = NewPuls(false, dkOnDelay, false, 5000); // 100000 ticks
    puls->Input->Name = "RB.0";
    puls->Output->Name = "RD.0";
    puls->EdgeFlag = "STATUS,5";
    puls->RunFlag = "STATUS,6";
    GenerateUntilSettled([puls] { puls->GenMain(); });
    ASSERT_EQ(sink.Messages.size(), 1u);
    EXPECT_EQ(sink.Messages[0].Heading, "Fehler 30");
    EXPECT_NE(sink.Messages[0].Text.find("MF1: !"), std::string::npos);
    // 65534 = 255 * 256 + 254
    EXPECT_NE(AsmFile.find("MOVLW 255"), std::string::npos);
    // The limited length 65534 is loaded as high byte 255 and low byte 254.
    EXPECT_NE(AsmFile.find("MOVLW 254"), std::string::npos);
}

// The counter of one or two bytes gets the ticks of the pass in the main
// code, not in the timer tick.
TEST_F(PulsOnDevice, PassTicksAddToOneOrTwoBytes)
{
    ASSERT_TRUE(device_.Loaded());
    device_.PlaceVariable("MF1", 0x40, 2);
    device_.PlaceVariable("L8", 0x44);
    TOPuls* puls = NewPuls(false, dkOnDelay, false);
    puls->Input->Name = "RB.0";
    puls->Output->Name = "RD.0";
    puls->EdgeFlag = "STATUS,5";
    puls->RunFlag = "STATUS,6";
    // The timer tick code must not touch the counter MF1.
    GenerateUntilSettled([puls] { puls->GenTimerTick(); });
    EXPECT_EQ(AsmFile.find("MF1"), std::string::npos);
    GenerateUntilSettled([puls] { puls->GenMain(); });
    // A fixed 30 ms length uses a two-byte counter. The pass ticks are added to MF1, the carry
    // increments MF1_1, and the high part of the ticks is added to MF1_1.
    EXPECT_NE(AsmFile.find("ADDWF MF1,F"), std::string::npos);
    EXPECT_NE(AsmFile.find("INCF MF1_1,F"), std::string::npos);
    EXPECT_NE(AsmFile.find("ADDWF MF1_1,F"), std::string::npos);
    // With an 8-bit length variable the counter is a single byte, so MF1_1 must not appear.
    puls->Mode = pmVariable;
    puls->LengthName = "L8";
    GenerateUntilSettled([puls] { puls->GenMain(); });
    EXPECT_NE(AsmFile.find("ADDWF MF1,F"), std::string::npos);
    EXPECT_EQ(AsmFile.find("MF1_1"), std::string::npos);
}
