/*
 * Tests the LCD output block: how FormatValue renders decimal, hex and binary values, TLCDScreen's
 * bounds, edge-triggered printing in the simulation and the position the block hands the driver.
 * It also covers the current and old record formats and when the value input is visible. The
 * LCDOutput fixture builds each block through CreateObjectByType with name LT1, display LCD, a
 * trigger on RB.0 and an edge flag, and lays it out for its mode before naming the trigger pin.
 */
#include "blocks/periph/OLCDText.h"

#include "LCDCode.h"
#include "blocks/periph/OLCDBase.h"
#include "model/LCDScreen.h"
#include "model/ObjList.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "support/EmitterDevice.h"
#include "support/OldRecordBytes.h"
#include "support/PlanFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class LCDOutput : public TPlanTest {
protected:
    TOLCDText* NewOutput(uint8_t mode)
    {
        auto* text = static_cast<TOLCDText*>(CreateObjectByType(otLCDText, 100, 100));
        text->Name = "LT1";
        text->DisplayName = "LCD";
        text->Mode = mode;
        text->Layout();
        text->Trigger->Name = "RB.0";
        text->EdgeFlag = "_FD1,0";
        return text;
    }
};

} // namespace

TEST_F(LCDOutput, ValuesPrintAsTheDisplayShowsThem)
{
    // Without FixedLength, decimal pads to 3, 5, 8 and 10 columns for 1 to 4 bytes, binary pads to
    // 8 per byte, and hex prints two digits per byte even when fixed. FixedLength keeps the last
    // Digits digits, so 107 in two places prints 07. Decimal digits are held to 1..3, and a binary
    // width to the value's bits, so 20 on one byte prints 8. Binary leading zeros are blanked from
    // the first printed digit, so 0xA5 in width 4 is " 101". The value 300 on one byte is 300-256
    // = 44.
    struct Row {
        uint8_t Mode;
        uint32_t Value;
        int Bytes;
        bool Zeros, Fixed;
        int Digits;
        const char* Text;
    } rows[] = {
        {lmDecimal, 7, 1, false, false, 3, "  7"},
        {lmDecimal, 7, 1, true, false, 3, "007"},
        {lmDecimal, 7, 1, true, true, 2, "07"},
        {lmDecimal, 7, 1, false, true, 2, " 7"},
        {lmDecimal, 107, 1, false, true, 2, "07"},
        {lmDecimal, 65535, 2, false, false, 3, "65535"},
        {lmDecimal, 1007, 2, false, true, 3, "007"},
        {lmDecimal, 12, 3, false, false, 3, "      12"},
        {lmDecimal, 4294967295u, 4, false, false, 3, "4294967295"},
        {lmDecimal, 300, 1, true, false, 3, "044"}, // the value is cut to its byte
        {lmDecimal, 7, 1, true, true, 0, "7"},      // digits clamped to 1..3
        {lmDecimal, 7, 1, true, true, 9, "007"},
        {lmHex, 0x1A2B, 2, false, false, 3, "1A2B"},
        {lmHex, 0x0A, 1, false, false, 3, "0A"},
        {lmHex, 0xABCDEF, 3, false, false, 3, "ABCDEF"},
        {lmHex, 0x12345678, 4, false, true, 2, "12345678"},
        {lmBinary, 0x05, 1, false, false, 3, "     101"},
        {lmBinary, 0x05, 1, true, false, 3, "00000101"},
        {lmBinary, 0x00, 1, false, false, 3, "       0"},
        {lmBinary, 0x05, 1, false, true, 4, " 101"},
        {lmBinary, 0xA5, 1, false, true, 4, " 101"}, // blanks count from the first printed digit
        {lmBinary, 0xA5, 1, false, true, 7, " 100101"},
        {lmBinary, 0x0100, 2, false, true, 8, "       0"},
        {lmBinary, 0xA5, 1, true, true, 8, "10100101"},
        {lmBinary, 0xA5, 1, true, true, 20, "10100101"},
        {lmBinary, 0x0100, 2, false, true, 9, "100000000"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TOLCDText::FormatValue(row.Mode, row.Value, row.Bytes, row.Zeros, row.Fixed, row.Digits), row.Text)
            << int(row.Mode) << " " << row.Value << " fixed " << row.Fixed << " " << row.Digits;
}

TEST_F(LCDOutput, ScreenWritesOnlyFromAPositionOnTheDisplay)
{
    TLCDScreen screen;
    screen.WriteAt(129, 0, "X");
    screen.WriteAt(0, 4, "X");
    screen.WriteAt(-1, 0, "X");
    for (int y = 0; y < TLCDScreen::LineCount; ++y)
        EXPECT_EQ(screen.Line(y), std::string(255, ' '));
    screen.WriteAt(128, 3, std::string(200, 'A'));
    EXPECT_EQ(screen.Line(3), std::string(128, ' ') + std::string(127, 'A'));
    screen.WriteAt(2, 1, "ab");
    EXPECT_EQ(screen.Visible(1, 5), "  ab ");
    screen.Clear();
    EXPECT_EQ(screen.Visible(1, 5), "     ");
}

TEST_F(LCDOutput, SimulationPrintsOncePerRisingEdge)
{
    TOLCDText* text = NewOutput(lmText);
    text->Texts[0] = "A#66#C";
    text->X = 3;
    text->Y = 1;
    TLCDScreen screen;
    text->SimReset();
    text->Display = &screen;
    text->SimStep();
    EXPECT_EQ(screen.Visible(1, 8), "        ");
    text->Trigger->Value = 1;
    text->SimStep();
    EXPECT_EQ(screen.Visible(1, 8), "   ABC  ");
    screen.Clear();
    text->SimStep();
    EXPECT_EQ(screen.Visible(1, 8), "        ") << "held high: no second print";
    text->Trigger->Value = 0;
    text->SimStep();
    text->Trigger->Value = 1;
    text->SimStep();
    EXPECT_EQ(screen.Visible(1, 8), "   ABC  ");

    // The PIC's string ends at a code 0.
    text->Texts[0] = "A#0#BC";
    screen.Clear();
    // The trigger is dropped and raised again so the next SimStep is a fresh rising edge.
    text->Trigger->Value = 0;
    text->SimStep();
    text->Trigger->Value = 1;
    text->SimStep();
    EXPECT_EQ(screen.Visible(1, 8), "   A    ");

    text->Texts[0].clear();
    text->Trigger->Value = 0;
    text->SimStep();
    text->Trigger->Value = 1;
    text->SimStep();
    EXPECT_EQ(screen.Visible(1, 8), "        ") << "an empty text clears the display";
}

TEST_F(LCDOutput, ValueModesNeedTheirSignalInTheSimulation)
{
    TOLCDText* text = NewOutput(lmDecimal);
    text->Val->Name = "MISSING";
    // With Val naming MISSING in a value mode, SimReset shows message 18.
    text->SimReset();
    EXPECT_TRUE(Shown(18));
}

// The driver finds the half line of a one-line module: the block hands it
// the column whole.
TEST_F(LCDOutput, OneLineModuleGetsTheColumnWhole)
{
    TEmitterDevice device("PIC16F887", false);
    ASSERT_TRUE(device.Loaded());
    TOLCDText* text = NewOutput(lmText);
    text->Lines = 1;
    text->Characters = 16;
    text->X = 10;
    StartEmitterPass();
    text->GenMain();
    const std::vector<std::string> code = LCDCodeLines();
    const std::vector<std::string> position = {"MOVLW 10", "MOVWF SYS_TMP1", "MOVLW 0", "MOVWF SYS_TMP2",
                                               "CALL LCD_GOTOXY"};
    EXPECT_NE(std::search(code.begin(), code.end(), position.begin(), position.end()), code.end());
}

TEST_F(LCDOutput, RecordRoundTripClampsThePositionAndRefusesAnUnknownMode)
{
    TOLCDText* text = NewOutput(lmMultiText);
    text->Texts = {"one", "two", "three", "four"};
    text->X = 5;
    text->Y = 2;
    text->XVariable = "XV";
    text->ShowZeros = 1;
    text->Digits = 7;
    text->FixedLength = true;
    TPrjWriter out;
    text->Save(out);
    const std::vector<uint8_t> bytes = out.Bytes();
    TOLCDText copy(0, 0);
    TPrjReader in(bytes);
    copy.Load(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(copy.Mode, lmMultiText);
    EXPECT_EQ(copy.Texts, text->Texts);
    EXPECT_EQ(copy.X, 5);
    EXPECT_EQ(copy.Y, 2);
    EXPECT_EQ(copy.XVariable, "XV");
    EXPECT_EQ(copy.DisplayName, "LCD");
    EXPECT_EQ(copy.Digits, 7);
    EXPECT_TRUE(copy.FixedLength);
    // Multi-text is not a value mode, so the value input stays hidden.
    EXPECT_EQ(copy.ValShown, 0);

    // Mode, Y, X, show zeros, digits and the fixed-length flag come before the
    // strings "LCD", the four texts, "0" and "XV".
    const size_t strings = 4 + (4 + 4 + 6 + 5) + 2 + 3;
    // Six single-byte fields precede the strings, so the mode comes first, Y is at +1 and X at +2.
    // Load holds Y=200 to 3 and X=250 to 39.
    const size_t mode = bytes.size() - strings - 6;
    std::vector<uint8_t> changed = bytes;
    changed[mode + 1] = 200;
    changed[mode + 2] = 250;
    TOLCDText clamped(0, 0);
    TPrjReader again(changed);
    clamped.Load(again);
    EXPECT_EQ(clamped.Y, 3);
    EXPECT_EQ(clamped.X, 39);

    // A mode byte of 5 is not a known mode, so Load throws PrjIOError instead of keeping it.
    changed[mode] = 5;
    TOLCDText refused(0, 0);
    TPrjReader bad(changed);
    EXPECT_THROW(refused.Load(bad), PrjIOError);
}

TEST_F(LCDOutput, ValueInputShowsOnlyInTheValueModes)
{
    for (uint8_t mode : {lmText, lmDecimal, lmHex, lmBinary, lmMultiText}) {
        TOLCDText* text = NewOutput(mode);
        // Only lmDecimal through lmBinary show the value input, and the pin's Visible follows
        // ValShown.
        EXPECT_EQ(text->ValShown, mode >= lmDecimal && mode <= lmBinary ? 1 : 0) << int(mode);
        EXPECT_EQ(text->Val->Visible, text->ValShown);
    }
}

// Old records put the value and trigger pins first, then page, Y, X, show zeros, mode, display
// name, one text, fixed flag, digits, Y variable and a final empty string. Y=9 is held to 3, the
// inverted flag on the second pin becomes Trigger->Inverted, and hex mode makes ValShown 1.
TEST_F(LCDOutput, OldRecordReadsItsPinsAndFieldsInTheirOldOrder)
{
    TPrjWriter out;
    WriteOldBase(out, otLCDText, 110, "LT4");
    WriteOldPin(out, otInput, "COUNT", psLeft, false);
    WriteOldPin(out, otInput, "RB.1", psLeft, true);
    out.WriteByte(2);  // page
    out.WriteByte(9);  // Y, beyond the largest display
    out.WriteByte(12); // X
    out.WriteByte(1);  // show zeros
    out.WriteByte(lmHex);
    out.WriteShortString("LCD");
    out.WriteShortString("old text");
    out.WriteBool(true);
    out.WriteByte(4);
    out.WriteShortString("YV");
    out.WriteShortString("");
    WriteOldTail(out, 0, 251);
    TOLCDText text(0, 0);
    TPrjReader in(out.Bytes());
    text.LoadOld(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(text.Val->Name, "COUNT");
    EXPECT_EQ(text.Trigger->Name, "RB.1");
    EXPECT_EQ(text.Trigger->Inverted, 1);
    EXPECT_EQ(text.Page, 2);
    EXPECT_EQ(text.Y, 3);
    EXPECT_EQ(text.X, 12);
    EXPECT_EQ(text.Mode, lmHex);
    EXPECT_EQ(text.Texts[0], "old text");
    EXPECT_TRUE(text.FixedLength);
    EXPECT_EQ(text.Digits, 4);
    EXPECT_EQ(text.YVariable, "YV");
    EXPECT_EQ(text.ValShown, 1);
}
