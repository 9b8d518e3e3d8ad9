/*
 * Paints the loaded device's summary onto a canvas from PicDevice and RamMap: the name, the sizes,
 * runs of RAM-range bytes and the special-function registers. TSheetWriter places each line below
 * the previous one and tracks the height, which DrawPicInfo returns so the caller knows how far
 * the sheet reaches.
 */
#include "model/PicInfoSheet.h"

#include "model/Canvas.h"
#include "model/PicDevice.h"
#include "model/Utils.h"

#include <string>

namespace {

constexpr int leftMargin = 8;
constexpr int bankSize = 128;

class TSheetWriter {
public:
    TSheetWriter(TCanvas& canvas, int top) : canvas_(canvas), y_(top), top_(top) {}

    void Line(const std::string& text)
    {
        canvas_.TextOut(leftMargin, y_, text);
        // Empty lines are measured as " ", so a blank line still moves down by one text height.
        y_ += canvas_.TextHeight(text.empty() ? " " : text);
    }
    int Height() const { return y_ - top_; }

private:
    TCanvas& canvas_;
    int y_;
    int top_;
};

std::string Address(size_t address) { return "$" + HexText(static_cast<unsigned>(address), 3); }

void WriteSizes(TSheetWriter& sheet)
{
    const TPicDevice& d = PicDevice;
    sheet.Line("RAM: " + std::to_string(d.RamSize) + " Bytes");
    sheet.Line("ROM: " + std::to_string(d.ProgramSize) + (d.CoreFamily == cfPic18 ? " Bytes" : " Words"));
    sheet.Line("RAM-BANKS: " + std::to_string(d.RamBanks));
    sheet.Line("ROM-BANKS: " + std::to_string(d.RomPages));
    sheet.Line("EEPROM-Internal: " + std::to_string(d.EepromSize) + " Bytes");
    sheet.Line("A/D-Channels: " + std::to_string(d.AdcChannels));
    if (d.AdcChannels > 0)
        sheet.Line("A/D-Res: " + std::to_string(d.AdcResolution) + " Bit");
    sheet.Line("Comparator(s): " + std::to_string(d.Comparators));
    sheet.Line("UART: " + std::to_string(d.UartCount));
}

void WriteFreeRam(TSheetWriter& sheet)
{
    sheet.Line("");
    sheet.Line("Free-RAM ");
    size_t first = 0;
    bool inRun = false;
    // The loop runs to RamMapSize inclusive, so a run reaching the last byte is still written. A
    // byte counts when Range is above 0, so user-range and W-save bytes split runs: range 32..127
    // with user RAM 64..79 prints 32..63 and 80..127.
    for (size_t a = 0; a <= RamMapSize; ++a) {
        const bool free = a < RamMapSize && RamMap[a].Range > 0;
        if (free && !inRun)
            first = a;
        else if (!free && inRun)
            sheet.Line(Address(first) + "...$" + HexText(static_cast<unsigned>(a - 1), 3));
        inRun = free;
    }
}

void WriteRegisters(TSheetWriter& sheet, const std::string& heading, size_t from, size_t to)
{
    sheet.Line("");
    sheet.Line(heading);
    // The bound to is exclusive, and only entries marked Special 1 are listed.
    for (size_t a = from; a < to && a < RamMapSize; ++a)
        if (RamMap[a].Special == 1)
            sheet.Line(Address(a) + " : " + RamMap[a].Names);
}

} // namespace

int DrawPicInfo(TCanvas& canvas, int top)
{
    canvas.SetClearBrush();
    // The device name is drawn in the large bold font; everything after it uses the smaller
    // monospaced one.
    canvas.SetFont({"Arial", 20, fsBold, clBlack});
    TSheetWriter sheet(canvas, top);
    sheet.Line(PicDevice.Name);
    canvas.SetFont({"DejaVu Sans Mono", 10, 0, clBlue});
    WriteSizes(sheet);
    WriteFreeRam(sheet);
    // Baseline and mid-range devices show 128-byte banks: bank 0 always, and a further bank only
    // when RamBanks exceeds its number, so RamBanks 2 shows BANK0 and BANK1. Other cores list the
    // whole map under one heading.
    if (PicDevice.CoreFamily == cfBaseline || PicDevice.CoreFamily == cfMidRange) {
        const char* headings[] = {"BANK0 Register Files", "BANK1 Register Files", "BANK2 Register Files",
                                  "BANK3 Register Files"};
        for (size_t bank = 0; bank < 4; ++bank)
            if (bank == 0 || PicDevice.RamBanks > bank)
                WriteRegisters(sheet, headings[bank], bank * bankSize, (bank + 1) * bankSize);
    } else {
        WriteRegisters(sheet, "Register Files", 0, RamMapSize);
    }
    return sheet.Height();
}
