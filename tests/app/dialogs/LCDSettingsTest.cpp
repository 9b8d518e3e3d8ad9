// The colour and simulation settings dialogs opened from the main window's
// actions: the refresh time and character spacing limits, the presets, and
// the keys OK writes to the settings file at once.

#include "MainFormFixture.h"

#include "app/dialogs/ColorShape.h"
#include "app/dialogs/DFarben.h"
#include "app/dialogs/DFarbens.h"
#include "model/InfFiles.h"
#include "model/Settings.h"
#include "model/SettingsFile.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Fixture over the main window: dialogs are opened through its actions, and their results are read
// from the globals and from the program's settings file.
class SimulationSettings : public TMainFormTest {
protected:
    // Opens the dialog through its action, lets fill change it, confirms.
    bool Confirm(const std::function<void(TDlgSimFarbenEinstellen&)>& fill)
    {
        // WithDialog runs the trigger and hands the opened widget to the second lambda; the tests
        // require its result to be true.
        return WithDialog([this] { form->Action("AcSimulation")->trigger(); },
                          [&](QWidget* widget) {
                              auto* dialog = qobject_cast<TDlgSimFarbenEinstellen*>(widget);
                              // The ASSERT returns from this lambda only, so fill and accept are
                              // skipped when the action opened some other widget.
                              ASSERT_NE(dialog, nullptr);
                              fill(*dialog);
                              dialog->accept();
                          });
    }
    static int Stored(const char* section, const char* key)
    {
        TInfFile ini;
        ini.IniLoad(GetProgramIniName());
        // A missing key gives -12345, a value no row expects, so an unwritten key fails the check.
        return ini.IniReadInteger(section, key, -12345);
    }
};

} // namespace

TEST_F(SimulationSettings, RefreshTimeIsLimitedAndWrittenAtOnce)
{
    // Entries below 10 and text that is no number give 10, and entries above 65000 give 65000.
    // Values in range are kept, 65000 included.
    struct Row {
        const char* Entry;
        int Stored;
    } rows[] = {{"5", 10}, {"70000", 65000}, {"abc", 10}, {"250", 250}, {"65000", 65000}};
    for (const Row& row : rows) {
        ASSERT_TRUE(Confirm([&](TDlgSimFarbenEinstellen& d) { d.RateEdit->setText(row.Entry); }));
        EXPECT_EQ(EnvSettings.SimRate, row.Stored) << row.Entry;
        EXPECT_EQ(Stored("Umgebung", "SimRate"), row.Stored) << row.Entry;
    }
}

TEST_F(SimulationSettings, CharacterSpacingFallsBackAndIsNeverNegative)
{
    // Negative entries are raised to 0, and text that is no number gives 1 for X and 2 for Y.
    // Other values are kept.
    struct Row {
        const char* X;
        const char* Y;
        int WantX, WantY;
    } rows[] = {{"-3", "-1", 0, 0}, {"x", "y", 1, 2}, {"4", "5", 4, 5}};
    for (const Row& row : rows) {
        ASSERT_TRUE(Confirm([&](TDlgSimFarbenEinstellen& d) {
            d.XOffsetEdit->setText(row.X);
            d.YOffsetEdit->setText(row.Y);
        }));
        EXPECT_EQ(EnvSettings.LCDXOffset, row.WantX) << row.X;
        EXPECT_EQ(EnvSettings.LCDYOffset, row.WantY) << row.Y;
        EXPECT_EQ(Stored("Umgebung", "LCDXOffset"), row.WantX);
        EXPECT_EQ(Stored("Umgebung", "LCDYOffset"), row.WantY);
    }
}

TEST_F(SimulationSettings, DefaultButtonSetsTheDialogDefaultsAndCancelKeepsTheOldValues)
{
    // Custom values are stored first so the Default button below has something to change.
    ASSERT_TRUE(Confirm([](TDlgSimFarbenEinstellen& d) {
        d.HighShape->SetColor(0x112233);
        d.LCDBackShape->SetColor(0x445566);
        d.RateEdit->setText("500");
    }));
    EXPECT_EQ(ColorSettings.ColorHigh, 0x112233u);
    // Colours are written as integers in the "Colors" section.
    EXPECT_EQ(Stored("Colors", "LCDBackColor"), 0x445566);

    // The dialog is opened the same way but rejected after the rate is changed to 20.
    ASSERT_TRUE(WithDialog([this] { form->Action("AcSimulation")->trigger(); },
                           [](QWidget* widget) {
                               auto* dialog = qobject_cast<TDlgSimFarbenEinstellen*>(widget);
                               dialog->RateEdit->setText("20");
                               dialog->reject();
                           }));
    EXPECT_EQ(EnvSettings.SimRate, 500);

    // Default fills the dialog with its own defaults and OK stores them: these colours, "Courier
    // New" at height -12, and a rate of 10.
    ASSERT_TRUE(Confirm([](TDlgSimFarbenEinstellen& d) { d.DefaultButton->click(); }));
    EXPECT_EQ(ColorSettings.ColorHigh, 0x0000FFu);
    EXPECT_EQ(ColorSettings.ColorLow, 0xFF972Fu);
    EXPECT_EQ(ColorSettings.LCDBackColor, 0xFF0000u);
    EXPECT_EQ(ColorSettings.LCDTextColor, 0xFFFFFFu);
    EXPECT_EQ(EnvSettings.LCDFontName, "Courier New");
    EXPECT_EQ(EnvSettings.LCDFontHeight, -12);
    EXPECT_EQ(EnvSettings.SimRate, 10);
    EXPECT_EQ(Stored("Umgebung", "LCDFontHeight"), -12);
}

TEST_F(SimulationSettings, ColourPresetsSetAllSheetColoursAndTheLook)
{
    // Opens the colour dialog through AcColors, clicks the button that PresetButtons holds at the
    // preset's index, and confirms.
    auto confirmPreset = [this](int preset) {
        return WithDialog([this] { form->Action("AcColors")->trigger(); },
                          [preset](QWidget* widget) {
                              auto* dialog = qobject_cast<TDlgFarbenEinstellen*>(widget);
                              ASSERT_NE(dialog, nullptr);
                              dialog->PresetButtons[preset]->click();
                              dialog->accept();
                          });
    };
    // Black and white gives a white sheet, turns the 3D look off and stores bit lines as 0.
    ASSERT_TRUE(confirmPreset(TDlgFarbenEinstellen::psBlackWhite));
    EXPECT_EQ(ColorSettings.BackColor, 0xFFFFFFu);
    EXPECT_EQ(ColorSettings.ObjectAnschlussColor, 0x004EF0u);
    EXPECT_FALSE(EnvSettings.Style3D);
    EXPECT_EQ(Stored("Colors", "BackColor"), 0xFFFFFF);
    EXPECT_EQ(Stored("Colors", "LineBitColor"), 0);

    // Standard 3D switches the 3D look on and writes it as 1 under "3D" in "Umgebung".
    ASSERT_TRUE(confirmPreset(TDlgFarbenEinstellen::psStandard3D));
    EXPECT_EQ(ColorSettings.BackColor, 0x281000u);
    EXPECT_EQ(ColorSettings.LineByteColor, 0xFF8000u);
    EXPECT_TRUE(EnvSettings.Style3D);
    EXPECT_EQ(Stored("Umgebung", "3D"), 1);

    // Standard brings back the colours of a default-constructed TColorSettings, the 3D ones
    // included, and turns the 3D look off.
    ASSERT_TRUE(confirmPreset(TDlgFarbenEinstellen::psStandard));
    EXPECT_EQ(ColorSettings.BackColor, TColorSettings().BackColor);
    EXPECT_EQ(ColorSettings.ObjectBackColor3D, TColorSettings().ObjectBackColor3D);
    EXPECT_FALSE(EnvSettings.Style3D);
}
