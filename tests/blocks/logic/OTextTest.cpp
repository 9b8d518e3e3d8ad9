/*
 * Checks the comment block TOText. A new block takes its font from the comment settings and shows
 * the text Comment. Its record keeps text and font and refuses bad font fields, and an older
 * record with a short height and a page still loads. Drawing uses the block's own font and colour
 * and then gives the canvas its font back. NewComment creates a block at 120, 80 through
 * CreateObjectByType, and Saved returns the bytes that any element's Save writes.
 */
#include "blocks/logic/OText.h"

#include "codegen/GEN.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RecordStream.h"
#include "model/Settings.h"
#include "support/PlanFixture.h"
#include "support/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Comment : public TPlanTest {
protected:
    TOText* NewComment()
    {
        return static_cast<TOText*>(CreateObjectByType(otText, 120, 80));
    }
};

std::vector<uint8_t> Saved(TOBauteil& element)
{
    TPrjWriter out;
    element.Save(out);
    return out.Bytes();
}

// Size 12 becomes the font height -16 and reads back as 12 points. A fresh block is 10 by 10, and
// it ignores SetName, keeping an empty name.
TEST_F(Comment, NewCommentTakesTheCommentFontSettings)
{
    EnvSettings.CommentFont = "Serif";
    EnvSettings.CommentSize = 12;
    EnvSettings.CommentColor = 0x123456;
    EnvSettings.CommentStyles = fsBold | fsUnderline;
    TOText* comment = NewComment();
    EXPECT_EQ(comment->Text, "Comment");
    EXPECT_EQ(comment->Font.Name, "Serif");
    EXPECT_EQ(comment->Font.Height, -16);
    EXPECT_EQ(comment->Font.PointSize(), 12);
    EXPECT_EQ(comment->Font.Color, 0x123456u);
    EXPECT_EQ(comment->Font.Style, fsBold | fsUnderline);
    EXPECT_EQ(comment->Width, 10);
    EXPECT_EQ(comment->Height, 10);
    comment->SetName("Other");
    EXPECT_EQ(comment->Name, "");
}

// SetText cuts 300 characters to 255. The text set next is 256 UTF-8 bytes but only 255
// characters. The record holds it as 255 bytes, one per character, behind a length byte of 255,
// and loading gives back the same UTF-8 text.
TEST_F(Comment, RecordRoundTripKeepsTextAndFont)
{
    TOText* comment = NewComment();
    comment->SetText(std::string(300, 'x'));
    EXPECT_EQ(comment->Text.size(), 255u);
    comment->Text = std::string(254, 'x') + "\xc3\xa4"; // 255 characters, the last one an umlaut
    comment->Font = {"Arial", -17, 0x00FF00, fsItalic | fsStrikeOut};
    const std::vector<uint8_t> bytes = Saved(*comment);
    // Base record, the text of 255 bytes, colour, height, name, style.
    const size_t tail = 1 + 255 + 4 + 4 + 1 + 5 + 1;
    ASSERT_GT(bytes.size(), tail);
    EXPECT_EQ(bytes[bytes.size() - tail], 255);
    // After the four-byte height come "Arial" with its length byte and then the style, so the
    // height's low byte lies 11 from the end; -17 is 0xFFFFFFEF.
    EXPECT_EQ(bytes[bytes.size() - 11], 0xEF); // -17, low byte first
    EXPECT_EQ(bytes.back(), fsItalic | fsStrikeOut);

    TOText copy(0, 0);
    TPrjReader in(bytes);
    copy.Load(in);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(copy.Text, comment->Text);
    EXPECT_EQ(copy.Font.Name, "Arial");
    EXPECT_EQ(copy.Font.Height, -17);
    EXPECT_EQ(copy.Font.Color, 0x00FF00u);
    EXPECT_EQ(copy.Font.Style, fsItalic | fsStrikeOut);
    // Saving the loaded copy again gives the same bytes.
    EXPECT_EQ(Saved(copy), bytes);
}

// A block whose text was cleared reloads with the text Comment.
TEST_F(Comment, EmptyStoredTextLoadsAsComment)
{
    TOText* comment = NewComment();
    comment->Text.clear();
    const std::vector<uint8_t> bytes = Saved(*comment);
    TOText copy(0, 0);
    TPrjReader in(bytes);
    copy.Load(in);
    EXPECT_EQ(copy.Text, "Comment");
}

// With the one-letter name, the record ends in the four height bytes, the name length, 'F' and the
// style, so the height's top byte lies 4 from the end. Style values 0x10 and 0xFF are refused, as
// are top height bytes of 0x7F and 0x80 and a record one byte short.
TEST_F(Comment, CorruptFontIsRefused)
{
    TOText* comment = NewComment();
    comment->Font.Name = "F";
    const std::vector<uint8_t> bytes = Saved(*comment);
    const size_t style = bytes.size() - 1;
    const size_t heightHigh = bytes.size() - 1 - 2 - 1; // before the name "F"
    struct Row {
        size_t Offset;
        uint8_t Value;
    } rows[] = {{style, 0x10}, {style, 0xFF}, {heightHigh, 0x7F}, {heightHigh, 0x80}};
    for (const Row& row : rows) {
        std::vector<uint8_t> bad = bytes;
        bad[row.Offset] = row.Value;
        TOText copy(0, 0);
        TPrjReader in(bad);
        EXPECT_THROW(copy.Load(in), PrjIOError) << row.Offset;
    }
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
    TOText copy(0, 0);
    TPrjReader in(cut);
    EXPECT_THROW(copy.Load(in), PrjIOError);
}

// The older record holds a two-byte height, here 0xFFF3, which reads as -13 and shows as 10
// points. A page byte and 254 bytes that loading skips follow it. An empty text again reads as
// Comment.
TEST_F(Comment, OlderRecordHasAShortHeightAndAPage)
{
    for (const char* text : {"", "Old note"}) {
        TPrjWriter out;
        out.WriteByte(otText);
        out.WriteWord(200);
        out.WriteWord(300);
        out.WriteByte(0);
        out.WriteByte(0);
        out.WriteWord(0);
        out.WriteWord(4);
        out.WriteShortString("");
        out.WriteShortString(text);
        out.WriteLongInt(0x0000FF);
        out.WriteWord(0xFFF3); // -13
        out.WriteShortString("Courier");
        out.WriteByte(fsBold);
        out.WriteByte(7); // page
        for (int i = 0; i < 254; ++i)
            out.WriteByte(0);
        TOText copy(0, 0);
        TPrjReader in(out.Bytes());
        copy.LoadOld(in);
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(copy.Text, *text ? text : "Comment");
        EXPECT_EQ(copy.Font.Height, -13);
        EXPECT_EQ(copy.Font.PointSize(), 10);
        EXPECT_EQ(copy.Font.Name, "Courier");
        EXPECT_EQ(copy.Page, 7);
        EXPECT_EQ(copy.X, 200);
    }
}

// The rows draw an unselected, a printed and a selected block. Printing masks the colour with
// 0x3F3F3F, so 0x5080C0 becomes 0x100000. A selected block draws its text in
// ObjectSelectedBorderColor. The text lands at the block's 120, 80 plus the offset 5, 7, and the
// 255-character text widens the block to 6 per character, 1530.
TEST_F(Comment, DrawsInItsFontAndTakesTheTextSize)
{
    TOText* comment = NewComment();
    comment->Text = std::string(255, '-');
    comment->Font = {"Serif", -16, 0x5080C0, fsBold};
    struct Row {
        uint8_t Selected;
        bool Printing;
        TColor Want;
    } rows[] = {{0, false, 0x5080C0}, {0, true, 0x5080C0 & 0x3F3F3F}, {1, false, ColorSettings.ObjectSelectedBorderColor}};
    for (const Row& row : rows) {
        comment->Value = row.Selected;
        Printing = row.Printing;
        TRecordingCanvas canvas;
        TFont sheet;
        sheet.Name = "Sheet";
        canvas.SetFont(sheet);
        comment->Draw(canvas, 5, 7);
        // Printing is reset before any assertion, so a failing row cannot leave it on for later
        // tests.
        Printing = false;
        const std::vector<TDrawOp> texts = canvas.OfKind("text");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].X1, 125);
        EXPECT_EQ(texts[0].Y1, 87);
        EXPECT_EQ(texts[0].FontColor, row.Want);
        EXPECT_EQ(texts[0].FontSize, 12);
        EXPECT_TRUE(texts[0].ClearBrush);
        EXPECT_EQ(comment->Width, 255 * 6);
        EXPECT_EQ(comment->Height, 10);
        EXPECT_EQ(canvas.Font().Name, "Sheet"); // the sheet's font is back
    }
}

// GenMain of a comment only stores the current page in PageMain; CurPage is set back afterwards
// for later tests.
TEST_F(Comment, MainCodeOnlyRecordsThePage)
{
    TOText* comment = NewComment();
    CurPage = 2;
    comment->GenMain();
    EXPECT_EQ(comment->PageMain, 2u);
    CurPage = 0;
}

} // namespace
