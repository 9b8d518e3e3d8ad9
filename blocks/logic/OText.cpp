/*
 * A comment element: a line of text in its own font, taken from the environment settings when the
 * comment is created. The font keeps a negative pixel height, as the record stores it, and
 * converts it to points for the settings and the canvas. Load reads the fields in Save's order.
 * LoadOld reads an older layout with a 16-bit height, a page byte and a skipped tail. Width and
 * height are set only by drawing the text.
 */
#include "blocks/logic/OText.h"

#include "codegen/GEN.h"
#include "model/Cp1252.h"
#include "model/PlanGlobals.h"
#include "model/RecordStream.h"
#include "model/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int NewCommentSize = 10;
constexpr int OldRecordTail = 254;
// Heights beyond this are no font a sheet can show: a corrupt record.
constexpr int32_t MaxFontHeight = 1000;
constexpr uint8_t AllStyles = fsBold | fsItalic | fsUnderline | fsStrikeOut;
constexpr TColor PrintedColorMask = 0x3F3F3F; // darker for paper
constexpr double ScreenDpi = 96.0;
constexpr double PointsPerInch = 72.0;
const char* const EmptyCommentText = "Comment";

} // namespace

// ---- the font --------------------------------------------------------------

TCommentFont TCommentFont::FromSettings()
{
    TCommentFont font;
    font.Name = EnvSettings.CommentFont;
    font.Color = EnvSettings.CommentColor;
    font.Style = static_cast<uint8_t>(EnvSettings.CommentStyles & AllStyles);
    font.SetPointSize(EnvSettings.CommentSize);
    return font;
}

void TCommentFont::ToSettings() const
{
    EnvSettings.CommentFont = Name;
    EnvSettings.CommentSize = PointSize();
    EnvSettings.CommentColor = Color;
    EnvSettings.CommentStyles = Style;
}

int TCommentFont::PointSize() const
{
    // Pixels to points at 96 dpi, rounded: a height of -13 gives 13 * 72 / 96 = 9.75, so 10
    // points.
    return static_cast<int>(std::lround(std::abs(Height) * PointsPerInch / ScreenDpi));
}

void TCommentFont::SetPointSize(int points)
{
    // Points to a negative pixel height: 10 points give 10 * 96 / 72 = 13.3, stored as -13, which
    // PointSize turns back into 10.
    Height = -static_cast<int32_t>(std::lround(points * ScreenDpi / PointsPerInch));
}

TFont TCommentFont::CanvasFont() const
{
    TFont font;
    font.Name = Name;
    // A height of 0 rounds to 0 points, so the canvas gets at least 1.
    font.Size = std::max(1, PointSize());
    font.Style = Style;
    font.Color = Color;
    return font;
}

// ---- the comment -----------------------------------------------------------

TOText::TOText(int x, int y) : TOBauteil(nullptr, x, y), Font(TCommentFont::FromSettings())
{
    Typ = otText;
    Width = NewCommentSize;
    Height = NewCommentSize;
}

void TOText::SetText(const std::string& text)
{
    Text = text.empty() ? EmptyCommentText : Utf8Left(text, MaxCommentLength);
}

void TOText::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    out.WriteShortString(Text);
    out.WriteLongInt(Font.Color);
    // The height goes out as its 32-bit pattern, and Load casts it back to int32_t, so negative
    // heights survive.
    out.WriteLongInt(static_cast<uint32_t>(Font.Height));
    out.WriteShortString(Font.Name);
    out.WriteByte(Font.Style);
}

void TOText::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    const std::string text = in.ReadShortString();
    Font.Color = in.ReadLongInt();
    ReadFontTail(in, static_cast<int32_t>(in.ReadLongInt()));
    SetText(text);
}

void TOText::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    const std::string text = in.ReadShortString();
    Font.Color = in.ReadLongInt();
    // The old layout keeps the height in 16 bits; the int16_t cast sign-extends it, so 0xFFF3
    // reads as -13.
    ReadFontTail(in, static_cast<int16_t>(in.ReadWord()));
    SetText(text);
    Page = in.ReadByte();
    if (PasteMode)
        Page = CurrentPage;
    in.SkipBytes(OldRecordTail);
}

// The font's name and style follow its height in both record layouts.
void TOText::ReadFontTail(TPrjReader& in, int32_t height)
{
    // Heights outside -1000..1000 stop the load before the height, name or style change.
    if (height < -MaxFontHeight || height > MaxFontHeight)
        throw PrjIOError("Corrupt comment record: font height");
    Font.Height = height;
    Font.Name = in.ReadShortString();
    Font.Style = in.ReadByte();
    if (Font.Style & ~AllStyles)
        throw PrjIOError("Corrupt comment record: font style");
}

void TOText::Edit() { EditInDialog(); }

void TOText::Draw(TCanvas& c, int x, int y)
{
    DrawX = x;
    DrawY = y;
    AbsolutePos(DrawX, DrawY);
    const TFont sheetFont = c.Font();
    TFont font = Font.CanvasFont();
    // A non-zero Value draws the text in the selection border color. When printing, each of the
    // three color bytes keeps only its low six bits, so white 0xFFFFFF prints as 0x3F3F3F.
    if (Value)
        font.Color = ColorSettings.ObjectSelectedBorderColor;
    else if (Printing)
        font.Color &= PrintedColorMask;
    c.SetClearBrush();
    c.SetFont(font);
    c.TextOut(DrawX, DrawY, Text);
    Width = c.TextWidth(Text);
    Height = c.TextHeight(Text);
    // The sheet's font is put back so later drawing on the canvas does not use the comment's font.
    c.SetFont(sheetFont);
}

void TOText::SetName(const std::string&) {}

void TOText::GenMain() { PageMain = static_cast<uint32_t>(CurPage); }
