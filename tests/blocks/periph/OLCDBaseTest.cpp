/*
 * Tests the LCD module block: the checks that refuse a stack depth a 12-bit core cannot hold or a
 * display size a controller cannot show, and the driver routines it emits for the output delay,
 * cursor addressing and character output. It also covers the power-on wait, how size and name
 * reach the output blocks, and the current and old record formats. The LCDModule fixture saves
 * ProjectSettings in SetUp and restores it in TearDown, because several tests change the
 * oscillator frequency. Driver text is read back through LCDCodeLines and LCDCodeSection after
 * GenSubroutines, so every expected line is in their folded form.
 */
#include "blocks/periph/OLCDBase.h"

#include "LCDCode.h"
#include "blocks/periph/OLCDText.h"
#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "model/RecordStream.h"
#include "support/EmitterDevice.h"
#include "support/FreeConfigPins.h"
#include "support/OldRecordBytes.h"
#include "support/PlanFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Used below, less one, as the tail length of an old module record; LoadOld must then consume that
// record exactly.
constexpr int OldReservedBytesOfModule = 251;

class LCDModule : public TPlanTest {
protected:
    void SetUp() override
    {
        TPlanTest::SetUp();
        // Copied before the test body runs so that an OscFrequency set by one test does not reach
        // the next.
        savedSettings_ = ProjectSettings;
    }
    void TearDown() override
    {
        ProjectSettings = savedSettings_;
        TPlanTest::TearDown();
    }

    // The module is created through CreateObjectByType so it joins the object list, where Check
    // and the output blocks find it. The name LCD is what DisplayName and the error texts are
    // matched against. The controller defaults to the HD44780.
    TOLCDBase* NewModule(uint8_t lines, uint8_t characters, uint8_t controller = lcHD44780)
    {
        auto* module = static_cast<TOLCDBase*>(CreateObjectByType(otLCDBase, 100, 100));
        module->Name = "LCD";
        module->Lines = lines;
        module->Characters = characters;
        module->Controller = controller;
        return module;
    }
    // A fresh emitter pass is started first so the returned lines hold only this module's driver,
    // not code left from an earlier row.
    static std::vector<std::string> Driver(TOLCDBase& module)
    {
        StartEmitterPass();
        module.GenSubroutines();
        return LCDCodeLines();
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    TProjectSettings savedSettings_;
};

} // namespace

// The 12-bit core's stack holds two calls: a one-line HD44780 display (its
// WRITE_DDRAM calls SET_DDRAM) and a clock whose 1 us enable pulse becomes a
// call are refused at Check with an error naming the module; a KS0073 on one
// line, more lines and slower clocks pass, as every module on other cores.
TEST_F(LCDModule, CheckRefusesWhatTheTwelveBitStackCannotHold)
{
    // Each row gives the device, display size, controller and clock, and Refused says whether the
    // baseline message must appear. On the PIC16F57, 4 lines pass at 10 MHz but are refused at 12
    // MHz.
    const struct {
        const char* Device;
        uint8_t Lines;
        uint8_t Controller;
        uint32_t Fosc;
        bool Refused;
    } rows[] = {
        {"PIC16F57", 2, lcHD44780, 4000000, false},  {"PIC16F57", 1, lcHD44780, 4000000, true},
        {"PIC16F57", 1, lcKS0073, 4000000, false},   {"PIC16F57", 4, lcHD44780, 10000000, false},
        {"PIC16F57", 4, lcHD44780, 12000000, true},  {"PIC12F509", 1, lcHD44780, 4000000, true},
        {"PIC16F887", 1, lcHD44780, 20000000, false}, {"PIC18F4520", 1, lcHD44780, 40000000, false},
    };
    for (const auto& row : rows) {
        TEmitterDevice device(row.Device, false);
        ASSERT_TRUE(device.Loaded()) << row.Device;
        ProjectSettings.OscFrequency = row.Fosc;
        TOLCDBase* module = NewModule(row.Lines, 16, row.Controller);
        // On devices with GPIO ports the module is put on GP with E and RS on two of its pins, so
        // Check sees pins the device has.
        if (PicDevice.GpioPorts) {
            FreeConfigurationPins(); // GP4 and GP5 go to the oscillator by default
            module->Port = "GP";
            module->EPin = "GP.4";
            module->RSPin = "GP.5";
        }
        // Cleared so that the single-message count below sees only this Check.
        Sink.Messages.clear();
        module->Check();
        EXPECT_EQ(Shown(BaselineLcdMessage), row.Refused) << row.Device << " " << int(row.Lines) << " " << row.Fosc;
        if (row.Refused) {
            ASSERT_EQ(Sink.Messages.size(), 1u);
            EXPECT_EQ(Sink.Messages[0].Kind, mkError);
            EXPECT_NE(Sink.Messages[0].Text.find("LCD"), std::string::npos);
        }
        // Clears the object list so the next row's module is the only one.
        ObjList.Clear();
    }
}

// OutputDelayPasses is checked against worked counts, and the generated LCD_OUT4 loop must load
// the same count. At 4 MHz a factor step is 17 passes, so 51 at x3, and 20 MHz at x3 gives 249. At
// 32 MHz both x2 and x3 hold at 256, which is emitted as MOVLW 0. A count above 256 is held there
// rather than wrapping to a short loop, and 32768 Hz still gets one pass.
TEST_F(LCDModule, OutputDelayFollowsTheClockAndNeverWrapsShort)
{
    TEmitterDevice device("PIC16F887", false);
    ASSERT_TRUE(device.Loaded());
    struct Row {
        uint32_t Hz;
        uint8_t Factor;
        int Passes;
        const char* Line;
    } rows[] = {
        {4000000, 1, 17, "MOVLW 17"},  {4000000, 3, 51, "MOVLW 51"},  {20000000, 3, 249, "MOVLW 249"},
        {32000000, 2, 256, "MOVLW 0"}, {32000000, 3, 256, "MOVLW 0"}, {1000000, 1, 4, "MOVLW 4"},
        {32768, 1, 1, "MOVLW 1"},
    };
    TOLCDBase* module = NewModule(2, 16);
    for (const Row& row : rows) {
        EXPECT_EQ(TOLCDBase::OutputDelayPasses(row.Hz, row.Factor), row.Passes) << row.Hz << " x" << int(row.Factor);
        ProjectSettings.OscFrequency = row.Hz;
        module->DelayFactor = row.Factor;
        Driver(*module);
        // delay[0] is the LCD_OUT4 label line, so the loop count is on the next line.
        const std::vector<std::string> delay = LCDCodeSection("LCD_OUT4", "RETURN");
        ASSERT_GE(delay.size(), 2u);
        EXPECT_EQ(delay[1], row.Line) << row.Hz << " x" << int(row.Factor);
    }
}

// GOTOXY first counts the columns left on the line (none for a position off
// the display), then adds the line starts: a one-line HD44780 as two half
// lines, a one-line KS0073 linear.
TEST_F(LCDModule, CursorAddressAddsTheLineStartsOfTheController)
{
    TEmitterDevice device("PIC16F887", false);
    ASSERT_TRUE(device.Loaded());
    struct Row {
        uint8_t Lines, Characters, Controller;
        std::vector<std::string> Address;
    } rows[] = {
        {4, 20, lcHD44780,
         {"MOVLW 64", "BTFSC SYS_TMP2,0", "ADDWF SYS_TMP1,F", "MOVLW 20", "BTFSC SYS_TMP2,1", "ADDWF SYS_TMP1,F"}},
        {2, 16, lcHD44780, {"MOVLW 64", "BTFSC SYS_TMP2,0", "ADDWF SYS_TMP1,F"}},
        {1, 16, lcHD44780, {"MOVLW 8", "SUBWF SYS_TMP1,W", "MOVLW 56", "BTFSC STATUS,CARRY", "ADDWF SYS_TMP1,F"}},
        {1, 21, lcHD44780, {"MOVLW 10", "SUBWF SYS_TMP1,W", "MOVLW 54", "BTFSC STATUS,CARRY", "ADDWF SYS_TMP1,F"}},
        {1, 14, lcKS0073, {}},
        {4, 20, lcKS0073,
         {"MOVLW 32", "BTFSC SYS_TMP2,0", "ADDWF SYS_TMP1,F", "MOVLW 64", "BTFSC SYS_TMP2,1", "ADDWF SYS_TMP1,F"}},
    };
    for (const Row& row : rows) {
        ObjList.Clear();
        TOLCDBase* module = NewModule(row.Lines, row.Characters, row.Controller);
        Driver(*module);
        // In the common prelude SYS_TMP12 gets Characters minus the column; 16 characters at
        // column 10 leave 6. It is cleared when the subtraction borrows or the line is not below
        // Lines, and a column equal to Characters leaves 0 as well.
        std::vector<std::string> expected = {"LCD_GOTOXY:",
                                             "MOVLW " + std::to_string(row.Characters),
                                             "MOVWF SYS_TMP12",
                                             "MOVF SYS_TMP1,W",
                                             "SUBWF SYS_TMP12,F",
                                             "BTFSS STATUS,CARRY",
                                             "CLRF SYS_TMP12",
                                             "MOVLW " + std::to_string(row.Lines),
                                             "SUBWF SYS_TMP2,W",
                                             "BTFSC STATUS,CARRY",
                                             "CLRF SYS_TMP12"};
        expected.insert(expected.end(), row.Address.begin(), row.Address.end());
        expected.insert(expected.end(), {"MOVF SYS_TMP1,W", "GOTO LCD_SET_DDRAM"});
        EXPECT_EQ(LCDCodeSection("LCD_GOTOXY", "LCD_CONVERTHEX"), expected)
            << int(row.Lines) << "x" << int(row.Characters) << " " << int(row.Controller);
    }
}

// A character goes out only while the line has room; a one-line HD44780
// switches to address 64 when the column reaches the middle (odd widths:
// the second half is the longer one).
TEST_F(LCDModule, CharacterOutputStopsAtTheLineEndAndSwitchesHalfLinesAtTheMiddle)
{
    TEmitterDevice device("PIC16F887", false);
    ASSERT_TRUE(device.Loaded());
    const std::vector<std::string> room = {"MOVF SYS_TMP12,F", "BTFSC STATUS,ZERO", "RETURN"};
    // Write is the routine after its label, and SYS_TMP12 is the room left on the line. For 1x16
    // the switch to address 64 comes when the room equals 8, before the character goes out. For
    // 1x21 it compares with 11, so the first half has 10 columns and the second 11. The character
    // waits in SYS_TMP13 because MOVLW 64 overwrites W.
    struct Row {
        uint8_t Lines, Characters;
        std::vector<std::string> Write;
    } rows[] = {
        {1, 16, {"MOVWF SYS_TMP13", "MOVF SYS_TMP12,F", "BTFSC STATUS,ZERO", "RETURN", "MOVLW 8", "SUBWF SYS_TMP12,W",
                 "BTFSS STATUS,ZERO", "GOTO LCD_OUTZ1", "MOVLW 64", "CALL LCD_SET_DDRAM", "LCD_OUTZ1:",
                 "MOVF SYS_TMP13,W", "DECF SYS_TMP12,F", "BSF PORTB,4", "GOTO LCD_OUT"}},
        {1, 21, {"MOVWF SYS_TMP13", "MOVF SYS_TMP12,F", "BTFSC STATUS,ZERO", "RETURN", "MOVLW 11", "SUBWF SYS_TMP12,W",
                 "BTFSS STATUS,ZERO", "GOTO LCD_OUTZ1", "MOVLW 64", "CALL LCD_SET_DDRAM", "LCD_OUTZ1:",
                 "MOVF SYS_TMP13,W", "DECF SYS_TMP12,F", "BSF PORTB,4", "GOTO LCD_OUT"}},
        {2, 16, {"MOVF SYS_TMP12,F", "BTFSC STATUS,ZERO", "RETURN", "DECF SYS_TMP12,F", "BSF PORTB,4", "GOTO LCD_OUT"}},
    };
    for (const Row& row : rows) {
        ObjList.Clear();
        Driver(*NewModule(row.Lines, row.Characters));
        std::vector<std::string> write = LCDCodeSection("LCD_WRITE_DDRAM", "LCD_SET_CGRAM");
        ASSERT_FALSE(write.empty());
        // Drops the LCD_WRITE_DDRAM label line so that rows list only instructions.
        write.erase(write.begin());
        EXPECT_EQ(write, row.Write) << int(row.Lines) << "x" << int(row.Characters);
    }
}

// One HD44780 holds 80 characters, and the KS0073's lines lie 32 addresses
// apart in its 4-line mode: wider displays are refused at Check, naming the
// module.
TEST_F(LCDModule, CheckRefusesSizesNoSingleControllerCanShow)
{
    TEmitterDevice device("PIC16F887", false);
    ASSERT_TRUE(device.Loaded());
    // HD44780 rows refuse any Lines times Characters above 80 (4x21 is 84, 3x40 is 120). KS0073
    // rows refuse any width above 32 whatever the line count, so 4x32 passes but 2x40 does not.
    const struct {
        uint8_t Lines, Characters, Controller;
        int Message; // 0: accepted
    } rows[] = {
        {4, 20, lcHD44780, 0},  {4, 21, lcHD44780, WideHD44780Message}, {3, 40, lcHD44780, WideHD44780Message},
        {2, 40, lcHD44780, 0},  {1, 40, lcHD44780, 0},                  {4, 32, lcKS0073, 0},
        {1, 33, lcKS0073, WideKS0073Message}, {2, 40, lcKS0073, WideKS0073Message},
    };
    for (const auto& row : rows) {
        ObjList.Clear();
        Sink.Messages.clear();
        NewModule(row.Lines, row.Characters, row.Controller)->Check();
        SCOPED_TRACE(std::to_string(row.Lines) + "x" + std::to_string(row.Characters) + " " +
                     std::to_string(row.Controller));
        if (!row.Message) {
            EXPECT_TRUE(Sink.Messages.empty());
            continue;
        }
        ASSERT_EQ(Sink.Messages.size(), 1u);
        EXPECT_TRUE(Shown(row.Message));
        EXPECT_EQ(Sink.Messages[0].Kind, mkError);
        // Heading and text are joined because the module name may be in either.
        EXPECT_NE((Sink.Messages[0].Heading + Sink.Messages[0].Text).find("LCD"), std::string::npos);
    }
}

// The display takes its first command 40 ms after power-on at the earliest:
// the wait counts runs of 256 output delays.
TEST_F(LCDModule, PowerOnWaitRunsCoverFortyMillisecondsAtEveryClock)
{
    for (uint32_t hz : {32768u, 1000000u, 4000000u, 20000000u, 24000000u, 32000000u, 40000000u, 64000000u})
        for (uint8_t factor = 1; factor <= 3; ++factor) {
            const int passes = TOLCDBase::OutputDelayPasses(hz, factor);
            // Milliseconds per run: 256 output delays of 3*passes+7 instruction cycles each, at
            // 4/hz seconds per cycle. At 4 MHz x1 passes is 17, so a delay is 58 cycles and a run
            // is 14.848 ms. Three runs give 44.5 ms and two give 29.7 ms, so PowerOnWaitRuns must
            // return 3.
            const double runMs = 256.0 * (3 * passes + 7) * 4000.0 / hz;
            const int runs = TOLCDBase::PowerOnWaitRuns(hz, factor);
            EXPECT_GE(runs * runMs, 40.0) << hz << " x" << int(factor);
            EXPECT_LT((runs - 1) * runMs, 40.0) << hz << " x" << int(factor) << ": one run more than needed";
        }
}

// GenSubroutines gives its Lines and Characters to each output block whose DisplayName matches the
// module's name. A block naming another display keeps its own size, 1 line here.
TEST_F(LCDModule, OutputBlocksGetTheModuleSizeBeforeGeneration)
{
    TEmitterDevice device("PIC16F887", false);
    ASSERT_TRUE(device.Loaded());
    TOLCDBase* module = NewModule(4, 20);
    auto* mine = static_cast<TOLCDText*>(CreateObjectByType(otLCDText, 100, 300));
    auto* other = static_cast<TOLCDText*>(CreateObjectByType(otLCDText, 100, 400));
    mine->DisplayName = "LCD";
    other->DisplayName = "OTHER";
    Driver(*module);
    EXPECT_EQ(mine->Lines, 4u);
    EXPECT_EQ(mine->Characters, 20u);
    EXPECT_EQ(other->Lines, 1u);
}

// Save then Load must restore every field and consume the whole record. The three size bytes are
// then patched to show how Load clamps them.
TEST_F(LCDModule, RecordRoundTripKeepsTheFieldsAndClampsTheDisplaySize)
{
    TOLCDBase* module = NewModule(2, 24, lcKS0073);
    module->EPin = "RD.6";
    module->RSPin = "RD.7";
    module->Port = "RD";
    module->DelayFactor = 3;
    module->HighNibble = true;
    module->WindowLeft = 300;
    module->WindowTop = 200;
    TPrjWriter out;
    module->Save(out);
    const std::vector<uint8_t> bytes = out.Bytes();

    TOLCDBase copy(0, 0);
    TPrjReader in(bytes);
    copy.Load(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(copy.Lines, 2);
    EXPECT_EQ(copy.Characters, 24);
    EXPECT_EQ(copy.Controller, lcKS0073);
    EXPECT_EQ(copy.DelayFactor, 3);
    EXPECT_TRUE(copy.HighNibble);
    EXPECT_EQ(copy.WindowLeft, 300);
    EXPECT_EQ(copy.WindowTop, 200);
    EXPECT_EQ(copy.EPin, "RD.6");
    EXPECT_EQ(copy.RSPin, "RD.7");
    EXPECT_EQ(copy.Port, "RD");
    // With HighNibble set, data bit 0 is port bit 4.
    EXPECT_EQ(copy.DataBit(0), "RD.4");

    // Lines, characters and delay factor come right after the base record.
    const size_t fields = bytes.size() - 13 - 4 - 2 - 3; // before the strings, window, flags
    struct Row {
        uint8_t Lines, Characters, Factor;
        uint8_t WantLines, WantCharacters, WantFactor;
    } rows[] = {{0, 7, 0, 1, 8, 1}, {9, 200, 4, 4, 40, 3}, {3, 40, 2, 3, 40, 2}};
    for (const Row& row : rows) {
        std::vector<uint8_t> changed = bytes;
        changed[fields] = row.Lines;
        changed[fields + 1] = row.Characters;
        changed[fields + 2] = row.Factor;
        TOLCDBase target(0, 0);
        TPrjReader again(changed);
        target.Load(again);
        EXPECT_EQ(target.Lines, row.WantLines);
        EXPECT_EQ(target.Characters, row.WantCharacters);
        EXPECT_EQ(target.DelayFactor, row.WantFactor);
    }
}

// SetName rewrites DisplayName in the blocks that named the old name, and Check then does not show
// message 95. Deleting the module sets them to NOT_CONNECTED, after which Check shows it.
TEST_F(LCDModule, RenamingOrDeletingTheModuleReachesItsOutputBlocks)
{
    TOLCDBase* module = NewModule(2, 16);
    auto* text = static_cast<TOLCDText*>(CreateObjectByType(otLCDText, 100, 300));
    text->DisplayName = "LCD";
    text->Trigger->Name = "RB.0";
    module->SetName("DISPLAY");
    EXPECT_EQ(text->DisplayName, "DISPLAY");
    text->Check();
    EXPECT_FALSE(Shown(95));

    DeleteObject(module);
    EXPECT_EQ(text->DisplayName, "NOT_CONNECTED");
    text->Check();
    EXPECT_TRUE(Shown(95));
}

// An old record holds page, lines, characters, E pin, port, window and factor but no RS pin, so
// LoadOld takes RS as bit 4 of the port (RD gives RD.4). A factor of 0 becomes 1, and 0 lines, 99
// characters and factor 7 become 1, 40 and 3.
TEST_F(LCDModule, OldRecordTakesRegisterSelectFromThePortAndRepairsTheFactor)
{
    struct Row {
        uint8_t Lines, Characters, Factor;
        uint8_t WantLines, WantCharacters, WantFactor;
    } rows[] = {{2, 16, 0, 2, 16, 1}, {4, 20, 2, 4, 20, 2}, {0, 99, 7, 1, 40, 3}};
    for (const Row& row : rows) {
        TPrjWriter out;
        WriteOldBase(out, otLCDBase, 100, "LB2");
        out.WriteByte(3); // page
        out.WriteByte(row.Lines);
        out.WriteByte(row.Characters);
        out.WriteShortString("RA.2");
        out.WriteShortString("RD");
        out.WriteWord(70);
        out.WriteWord(80);
        out.WriteByte(row.Factor);
        // The tail is one below OldReservedBytesOfModule, with the factor byte just before it;
        // in.Remaining() being 0 shows that LoadOld reads to the record's end.
        WriteOldTail(out, 0, OldReservedBytesOfModule - 1);
        TOLCDBase module(0, 0);
        TPrjReader in(out.Bytes());
        module.LoadOld(in);
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(module.Page, 3);
        EXPECT_EQ(module.EPin, "RA.2");
        EXPECT_EQ(module.Port, "RD");
        EXPECT_EQ(module.RSPin, "RD.4");
        EXPECT_EQ(module.WindowLeft, 70);
        EXPECT_EQ(module.WindowTop, 80);
        EXPECT_EQ(module.Width, 100);
        EXPECT_EQ(module.Lines, row.WantLines);
        EXPECT_EQ(module.Characters, row.WantCharacters);
        EXPECT_EQ(module.DelayFactor, row.WantFactor);
    }
}
