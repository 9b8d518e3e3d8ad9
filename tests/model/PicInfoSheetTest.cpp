// The "PIC-Info" data sheet read back from the canvas it paints on.

#include "model/PicInfoSheet.h"

#include "model/PicDevice.h"
#include "support/PicDatFile.h"
#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Runs DrawPicInfo on a recording canvas at the given top offset and returns just the strings of
// its text draw operations, in paint order.
std::vector<std::string> PaintedLines(int top = 0)
{
    TRecordingCanvas canvas;
    DrawPicInfo(canvas, top);
    std::vector<std::string> lines;
    for (const TDrawOp& op : canvas.OfKind("text"))
        lines.push_back(op.Text);
    return lines;
}

} // namespace

// Returns the lines strictly between the first occurrence of first and the next occurrence of end
// after it. With no first the result is empty, and with no end it runs to the last line. Tests
// pass "" as end so that a section stops at the next blank line.
std::vector<std::string> Between(const std::vector<std::string>& lines, const std::string& first, const std::string& end)
{
    auto from = std::find(lines.begin(), lines.end(), first);
    if (from == lines.end())
        return {};
    auto to = std::find(from + 1, lines.end(), end);
    return {from + 1, to};
}

TEST(PicInfoSheet, The16F887SheetListsSizesFreeRamAndTheRegistersOfEachBank)
{
    TScopedPicDat picDat(GeneratedPicDatPath(), "PIC16F887");
    LoadProjectDevice();
    const std::vector<std::string> lines = PaintedLines();
    // The first eleven lines are the header block, closed by an empty line.
    const std::vector<std::string> head(lines.begin(), lines.begin() + 11);
    EXPECT_EQ(head, (std::vector<std::string>{"PIC16F887", "RAM: 368 Bytes", "ROM: 8192 Words", "RAM-BANKS: 4",
                                              "ROM-BANKS: 4", "EEPROM-Internal: 256 Bytes", "A/D-Channels: 14",
                                              "A/D-Res: 10 Bit", "Comparator(s): 2", "UART: 1", ""}));
    // The section label carries a trailing space and must be matched exactly.
    EXPECT_EQ(Between(lines, "Free-RAM ", ""),
              (std::vector<std::string>{"$020...$07F", "$0A0...$0EF", "$110...$16F", "$190...$1EF"}));
    const std::vector<std::string> bank0 = Between(lines, "BANK0 Register Files", "");
    // Bank 0 holds 32 register lines, $000 through $01F.
    ASSERT_EQ(bank0.size(), 32u);
    EXPECT_EQ(bank0.front(), "$000 : INDF");
    EXPECT_EQ(bank0[3], "$003 : STATUS");
    EXPECT_EQ(bank0.back(), "$01F : ADCON0");
    EXPECT_EQ(Between(lines, "BANK1 Register Files", "").front(), "$081 : OPTION_REG");
    EXPECT_EQ(Between(lines, "BANK2 Register Files", "").back(), "$10F : EEADRH");
    EXPECT_EQ(Between(lines, "BANK3 Register Files", "").back(), "$18D : EECON2");
}

// The title in large bold black, the rest in blue; scrolling moves every line up.
TEST(PicInfoSheet, LinesFollowOneAnotherFromTheScrolledTop)
{
    TScopedPicDat picDat(GeneratedPicDatPath(), "PIC16F887");
    LoadProjectDevice();
    TRecordingCanvas canvas;
    // DrawPicInfo returns the painted height; with top -48 the title starts at -48, and top plus
    // height must reach past the last line.
    const int height = DrawPicInfo(canvas, -48);
    const std::vector<TDrawOp> texts = canvas.OfKind("text");
    ASSERT_GT(texts.size(), 90u);
    EXPECT_EQ(texts[0].Y1, -48);
    EXPECT_EQ(texts[0].FontSize, 20);
    EXPECT_EQ(texts[0].FontColor, clBlack);
    EXPECT_EQ(texts[1].FontColor, clBlue);
    // Every line is painted strictly below the one before it.
    for (size_t i = 1; i < texts.size(); ++i)
        EXPECT_GT(texts[i].Y1, texts[i - 1].Y1);
    EXPECT_GT(-48 + height, texts.back().Y1);
}

TEST(PicInfoSheet, OtherCoresShowTheirUnitsAndOneRegisterList)
{
    {
        TScopedPicDat picDat(GeneratedPicDatPath(), "PIC18F4520");
        LoadProjectDevice();
        const std::vector<std::string> lines = PaintedLines();
        // This device shows ROM in bytes and a single register list without a bank number.
        EXPECT_EQ(lines[2], "ROM: 32768 Bytes");
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Register Files"), 1);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "BANK0 Register Files"), 0);
        const std::vector<std::string> registers = Between(lines, "Register Files", "");
        EXPECT_NE(std::find(registers.begin(), registers.end(), "$FD8 : STATUS"), registers.end());
    }
    {
        TScopedPicDat picDat(GeneratedPicDatPath(), "PIC12F509");
        LoadProjectDevice();
        const std::vector<std::string> lines = PaintedLines();
        // With no A/D channels the A/D-Res line is left out, so the comparator line moves up to
        // index 7.
        EXPECT_EQ(lines[6], "A/D-Channels: 0");
        EXPECT_EQ(lines[7], "Comparator(s): 0") << "no resolution without A/D channels";
        // This device lists a BANK1 section but no BANK2.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "BANK1 Register Files"), 1);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "BANK2 Register Files"), 0);
    }
}
