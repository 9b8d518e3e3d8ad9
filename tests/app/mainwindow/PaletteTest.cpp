/*
 * Checks the component palette: which insert type a component yields on a given page, and how the
 * TPalette widget's buttons set the global InsertType. It also checks how those buttons switch on
 * and off while a macro is edited, and how tab and hint texts follow the global Language.
 * PaletteInsertType is tested as a pure function over a table of type, page and expected result,
 * where 0 means nothing may be inserted. The fixture saves CurrentPage and clears InsertType
 * around each test, since the palette reads and writes both globals.
 */
#include "app/mainwindow/Palette.h"

#include "model/OBauteil.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"

#include <QToolButton>

#include <gtest/gtest.h>

namespace {

struct TInsertCase {
    int Type;
    int Page;
    int Expected;
};

TEST(PaletteInsertType, MacrosOnlyOutsideAndMacroPinsOnlyInsideTheMacroSheet)
{
    // On MacroPage, otMacro gives 0; on other pages, the macro pins give 0. Gates pass on either.
    const TInsertCase cases[] = {
        {otGatter, 0, otGatter},
        {otGatter, MacroPage, otGatter},
        {otMacro, 3, otMacro},
        {otMacro, MacroPage, 0},
        {otMacroEingang, 3, 0},
        {otMacroEingang, MacroPage, otMacroEingang},
        {otMacroAusgang, 0, 0},
        {otMacroAusgang, MacroPage, otMacroAusgang},
    };
    for (const TInsertCase& c : cases)
        EXPECT_EQ(PaletteInsertType(c.Type, c.Page), c.Expected) << "type " << c.Type << " page " << c.Page;
}

class PaletteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved so the page a test sets does not leak into later tests.
        savedPage_ = CurrentPage;
        InsertType = 0;
    }
    void TearDown() override
    {
        CurrentPage = savedPage_;
        InsertType = 0;
    }

    TPalette palette;

private:
    int savedPage_ = -1;
};

TEST_F(PaletteTest, AButtonChoosesItsTypeForEveryFollowingClick)
{
    CurrentPage = 0;
    palette.ButtonForType(otGatter)->click();
    EXPECT_EQ(InsertType, otGatter);
    // Each click replaces the previous choice, so the timer button leaves otTimer.
    palette.ButtonForType(otTimer)->click();
    EXPECT_EQ(InsertType, otTimer);
}

TEST_F(PaletteTest, MacroInputChosenOnAnOrdinaryPageLeavesNoTypeChosen)
{
    CurrentPage = 3;
    InsertType = otGatter;
    // A page other than MacroPage rejects the macro input, and the earlier otGatter choice is
    // cleared to 0, not kept.
    palette.ButtonForType(otMacroEingang)->click();
    EXPECT_EQ(InsertType, 0);
}

TEST_F(PaletteTest, EditingAMacroSwapsTheLabelAndMacroButtonsForTheMacroPins)
{
    // Both directions are checked, so the buttons switch back when macro editing ends.
    for (bool inMacro : {true, false}) {
        palette.UpdateStates(inMacro);
        EXPECT_EQ(palette.ButtonForType(otSPL)->isEnabled(), !inMacro);
        EXPECT_EQ(palette.ButtonForType(otMacro)->isEnabled(), !inMacro);
        EXPECT_EQ(palette.ButtonForType(otMacroEingang)->isEnabled(), inMacro);
        EXPECT_EQ(palette.ButtonForType(otMacroAusgang)->isEnabled(), inMacro);
    }
}

TEST_F(PaletteTest, TabsAndHintsFollowTheLanguage)
{
    // Language is a global; it is restored so later tests keep their texts.
    const int saved = Language;
    Language = 1;
    palette.SetLanguage();
    EXPECT_EQ(palette.tabText(1), "Diverse");
    EXPECT_EQ(palette.ButtonForType(otRSFF)->toolTip(), "RS-Flip-Flop");
    Language = 2;
    palette.SetLanguage();
    EXPECT_EQ(palette.tabText(1), "Various");
    EXPECT_EQ(palette.tabText(2), "Enhanced");
    Language = saved;
}

} // namespace
