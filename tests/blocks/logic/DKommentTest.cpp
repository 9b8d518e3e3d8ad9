/*
 * Tests the comment dialog on a new comment with the language set to 2. It covers the live length
 * counter, the shortcuts OK applies to the entered text, and how the chosen font becomes the
 * default for later comments. It also checks that Cancel leaves both the comment and the settings
 * alone.
 */
#include "blocks/logic/DKomment.h"

#include "model/ObjList.h"
#include "model/Settings.h"
#include "support/PlanFixture.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>

namespace {

class CommentDialog : public TPlanTest {
protected:
    void SetUp() override
    {
        TPlanTest::SetUp();
        // The expected captions are the English ones. TearDown sets the language back to 0.
        Language = 2;
        comment = static_cast<TOText*>(CreateObjectByType(otText, 0, 0));
    }
    void TearDown() override
    {
        Language = 0;
        TPlanTest::TearDown();
    }

    TOText* comment = nullptr;
};

TEST_F(CommentDialog, LengthShowsAfterEachChange)
{
    comment->Text = "Pump";
    TDlgKommentar dialog(*comment);
    EXPECT_EQ(dialog.windowTitle(), "Comment");
    EXPECT_EQ(dialog.Label1->text(), "Comment");
    EXPECT_EQ(dialog.Edit1->text(), "Pump");
    dialog.Edit1->setText("Pumps");
    // After an edit, the label changes from its caption to "length/255".
    EXPECT_EQ(dialog.Label1->text(), "5/255");
    dialog.Edit1->setText(QString(300, 'x'));
    // The field's limit cuts 300 characters down to 255.
    EXPECT_EQ(dialog.Edit1->text().size(), 255);
    EXPECT_EQ(dialog.Label1->text(), "255/255");
}

TEST_F(CommentDialog, OkStoresTheTextWithItsShortcuts)
{
    struct Row {
        const char* Entered;
        std::string Want;
    } rows[] = {{"", "Comment"}, {"-", std::string(255, '-')}, {"_", std::string(255, '_')},
                {"--", "--"}, {"Tank \xc3\xbc" "ber", "Tank \xc3\xbc" "ber"}};
    for (const Row& row : rows) {
        TDlgKommentar dialog(*comment);
        dialog.Edit1->setText(QString::fromUtf8(row.Entered));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(comment->Text, row.Want) << row.Entered;
    }
}

TEST_F(CommentDialog, ChosenFontBecomesTheDefaultForNewComments)
{
    TDlgKommentar dialog(*comment);
    // WorkingFont is the font held by the dialog. OK copies it to the comment and to the settings.
    dialog.WorkingFont = {"Serif", -20, 0x0080FF, fsItalic};
    dialog.accept();
    EXPECT_EQ(comment->Font.Name, "Serif");
    EXPECT_EQ(comment->Font.Height, -20);
    EXPECT_EQ(comment->Font.Color, 0x0080FFu);
    EXPECT_EQ(EnvSettings.CommentFont, "Serif");
    // A font height of -20 is saved in the settings as size 15.
    EXPECT_EQ(EnvSettings.CommentSize, 15);
    EXPECT_EQ(EnvSettings.CommentStyles, fsItalic);
    // A comment created after OK takes its font from the saved settings.
    auto* next = static_cast<TOText*>(CreateObjectByType(otText, 0, 0));
    EXPECT_EQ(next->Font.Name, "Serif");
    EXPECT_EQ(next->Font.Height, -20);
    EXPECT_EQ(next->Font.Color, 0x0080FFu);
    EXPECT_EQ(next->Font.Style, fsItalic);
}

TEST_F(CommentDialog, CancelChangesNothing)
{
    const TCommentFont before = comment->Font;
    TDlgKommentar dialog(*comment);
    dialog.Edit1->setText("Changed");
    dialog.WorkingFont.Name = "Other";
    dialog.reject();
    // "Comment" is the text of a freshly created comment, so Cancel left the text as it was.
    EXPECT_EQ(comment->Text, "Comment");
    EXPECT_EQ(comment->Font.Name, before.Name);
    EXPECT_EQ(EnvSettings.CommentFont, before.Name);
}

} // namespace
