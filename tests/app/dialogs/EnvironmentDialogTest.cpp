/*
 * Checks the environment dialog against the settings it edits. Each option box starts at its
 * default, OK stores the flipped value in memory and under its key in the "Umgebung" section, and
 * a fresh read of the file brings that value back. The language radio buttons recaption the open
 * dialog at once, but only OK changes Language and writes Lang. Captions are compared in all three
 * languages, and the chosen font is clamped and stored as a negative pixel height. The fixture
 * gives each test an empty settings folder and English, and restores the settings in memory
 * afterwards.
 */
#include "SettingsFolderFixture.h"

#include "app/dialogs/EnvironmentDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

class EnvironmentDialogTest : public TSettingsFolderTest {
protected:
    static std::string Stored(const std::string& key) { return TSettingsFolderTest::Stored("Umgebung", key); }
};

// One row per option box: the dialog's option, the key it is stored under, the member of
// TEnvironmentSettings it sets, and the value a default-constructed TEnvironmentSettings holds for
// it.
struct TOptionRow {
    TDlgDiverse::TOption Option;
    const char* Key;
    // A pointer to member, so the one loop below can read whichever bool field the row names
    // through .* .
    bool TEnvironmentSettings::*Field;
    bool Default;
};

// Each Default must equal the field's value in TEnvironmentSettings(), since every pass resets the
// settings and then expects the box to show Default.
const TOptionRow optionRows[] = {
    {TDlgDiverse::opSignale, "Signale", &TEnvironmentSettings::Signale, true},
    {TDlgDiverse::opReDirectErrors, "ReDirectErrors", &TEnvironmentSettings::ReDirectErrors, true},
    {TDlgDiverse::opAutoFenster, "AutoFenster", &TEnvironmentSettings::AutoFenster, true},
    {TDlgDiverse::opRechteMaus, "RechteMaus", &TEnvironmentSettings::RechteMaus, true},
    {TDlgDiverse::opVerbindungen, "Verbindungen", &TEnvironmentSettings::Verbindungen, false},
    {TDlgDiverse::opWithoutShift, "WithoutShift", &TEnvironmentSettings::WithoutShift, true},
    {TDlgDiverse::opSingleNumbering, "SingleNumbering", &TEnvironmentSettings::SingleNumbering, false},
    {TDlgDiverse::opUseMplab8, "UseMplab8", &TEnvironmentSettings::UseMplab8, true},
    {TDlgDiverse::opUseMplabX, "UseMplabX", &TEnvironmentSettings::UseMplabX, false},
};

TEST_F(EnvironmentDialogTest, EveryOptionShowsItsValueAndOkWritesItsKeyThatReadsBack)
{
    for (const TOptionRow& row : optionRows) {
        SCOPED_TRACE(row.Key);
        // Reset before each row so the box starts at its default and not at what the previous
        // row's OK stored.
        EnvSettings = TEnvironmentSettings();
        {
            // The dialog lives in its own block, so the checks after it see only what accept left
            // in memory and in the file.
            TDlgDiverse dialog;
            EXPECT_EQ(dialog.Option(row.Option)->isChecked(), row.Default);
            dialog.Option(row.Option)->setChecked(!row.Default);
            dialog.accept();
        }
        EXPECT_EQ(EnvSettings.*row.Field, !row.Default);
        // A default of true is flipped to false and so written as "0"; a default of false is
        // written as "1".
        EXPECT_EQ(Stored(row.Key), row.Default ? "0" : "1");
        EnvSettings = TEnvironmentSettings();
        // Memory was reset first, so a match here can only come from the file.
        ReadSettingsFile();
        EXPECT_EQ(EnvSettings.*row.Field, !row.Default) << "read back";
    }
    // The options the dialog has no box for are written along.
    EXPECT_EQ(Stored("Optimize"), "1");
    // "2" is English, set by the fixture and not changed by this test.
    EXPECT_EQ(Stored("Lang"), "2");
}

TEST_F(EnvironmentDialogTest, TheLanguageIsPreviewedAndOnlyOkTakesIt)
{
    {
        TDlgDiverse dialog;
        // LanguageItem counts from 0, so item n stands for Language n + 1: item 1 is English (2),
        // item 0 German (1), item 2 Italian (3).
        EXPECT_TRUE(dialog.LanguageItem(1)->isChecked());
        // Clicking German recaptions the open dialog before any OK.
        dialog.LanguageItem(0)->click();
        EXPECT_EQ(dialog.windowTitle(), "Umgebung");
        EXPECT_EQ(dialog.Option(TDlgDiverse::opRechteMaus)->text(), "Rechte-Maus-Taste zentriert");
        dialog.reject();
    }
    EXPECT_EQ(Language, 2) << "cancel keeps the language";
    // Cancel writes no Lang key at all.
    EXPECT_EQ(Stored("Lang"), "<missing>");

    TDlgDiverse dialog;
    dialog.LanguageItem(2)->click();
    EXPECT_EQ(dialog.windowTitle(), "Personalizza...");
    EXPECT_EQ(dialog.FontButton()->text(), "Font");
    dialog.accept();
    EXPECT_EQ(Language, 3);
    EXPECT_EQ(Stored("Lang"), "3");
}

TEST_F(EnvironmentDialogTest, CaptionsInEachLanguage)
{
    struct TRow {
        int Language;
        const char* Title;
        const char* Sheet;
        const char* Errors;
        const char* Mplab;
        const char* Hint;
    };
    const TRow rows[] = {
        {1, "Umgebung", "Funktionsplan", "Fehlermeldungen im Fenster", "Auch Projekte erstellen für Mplab Version",
            "z.B. TR1, TR2 ,TR3 usw."},
        {2, "Environment", "Sheet", "Error messages in a window", "Also create projects for Mplab version",
            "e.g. TR1, TR2 ,TR3 etc."},
        {3, "Personalizza...", "Funzione di Piano", "Messaggi di errore nella finestra",
            "Creare anche progetti per la versione Mplab", "per esempio TR1, TR2 ,TR3 etc."},
    };
    for (const TRow& row : rows) {
        // Language is set before the dialog is built, so construction picks the captions.
        Language = row.Language;
        TDlgDiverse dialog;
        EXPECT_EQ(dialog.windowTitle(), row.Title);
        EXPECT_EQ(dialog.Option(TDlgDiverse::opReDirectErrors)->text(), row.Errors);
        EXPECT_EQ(dialog.Option(TDlgDiverse::opSingleNumbering)->toolTip(), row.Hint);
        QStringList groups;
        // The sheet and Mplab captions are group box titles, so every group title is gathered, and
        // the list is printed on failure.
        for (const QGroupBox* group : dialog.findChildren<QGroupBox*>())
            groups << group->title();
        EXPECT_TRUE(groups.contains(row.Sheet)) << groups.join("|").toStdString();
        EXPECT_TRUE(groups.contains(row.Mplab)) << groups.join("|").toStdString();
    }
}

TEST_F(EnvironmentDialogTest, TheFontStaysWithinSixToTwentyPointsAndIsStoredAsPixelHeight)
{
    struct TRow {
        int Points;
        int Stored;
    };
    // Heights in pixels at 96 dpi, negative as the settings keep them.
    const TRow rows[] = {{4, -8}, {6, -8}, {9, -12}, {20, -27}, {36, -27}};
    // Points are clamped to 6..20, then converted at 96 / 72 pixels per point. So 4 becomes 6, and
    // 6 × 96 / 72 = 8. Likewise 9 gives 12, 20 gives 26.67 rounded to 27, and 36 is clamped to 20
    // and also gives 27.
    for (const TRow& row : rows) {
        TDlgDiverse dialog;
        QFont font("DejaVu Sans");
        font.setPointSize(row.Points);
        dialog.TakeFont(font);
        dialog.accept();
        EXPECT_EQ(EnvSettings.FontHeight, row.Stored) << row.Points;
        EXPECT_EQ(Stored("FontHeight"), std::to_string(row.Stored));
        EXPECT_EQ(Stored("Font"), "DejaVu Sans");
    }
    // Built after the last row stored -27; 27 × 72 / 96 = 20.25 comes back as 20 points.
    TDlgDiverse shown;
    EXPECT_EQ(shown.ChosenFont().pointSize(), 20) << "the stored height comes back as its size";
}

} // namespace
