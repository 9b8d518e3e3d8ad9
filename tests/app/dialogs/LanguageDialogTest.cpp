/*
 * Tests the language chooser. With no language chosen yet, it preselects English. Clicking an item
 * sets Language and recaptions the dialog at once, and only OK writes Lang to the settings file
 * and to EnvSettings. Each test points XDG_CONFIG_HOME at a fresh temporary folder and puts
 * Language back afterwards.
 */
#include "app/dialogs/LanguageDialog.h"

#include "model/InfFiles.h"
#include "model/Settings.h"
#include "model/SettingsFile.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QGroupBox>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

class LanguageDialogTest : public ::testing::Test {
protected:
    LanguageDialogTest() { env.Set("XDG_CONFIG_HOME", dir.Path().string()); }
    ~LanguageDialogTest() override { Language = saved_; }

    int StoredLanguage()
    {
        TInfFile ini;
        ini.IniLoad(GetProgramIniName());
        // Reads 0 when the key is absent, so an unwritten language shows as 0.
        return ini.IniReadInteger("Umgebung", "Lang", 0);
    }

    TTempDir dir;
    TScopedEnv env;

private:
    // Copied when the fixture is built, before a test changes Language.
    int saved_ = Language;
};

TEST_F(LanguageDialogTest, EnglishIsPreselectedWhileNoLanguageWasChosen)
{
    Language = 0;
    TDlgLang dialog;
    // Building the dialog alone turns Language 0 into 2.
    EXPECT_EQ(Language, 2);
    EXPECT_TRUE(dialog.Item(1)->isChecked());
    EXPECT_EQ(dialog.windowTitle(), "Choose language");
}

TEST_F(LanguageDialogTest, ChoosingAnItemRecaptionsAtOnceAndClosingStoresIt)
{
    Language = 0;
    TDlgLang dialog;
    dialog.Item(0)->click();
    EXPECT_EQ(Language, 1);
    EXPECT_EQ(dialog.windowTitle(), "Sprache auswählen");
    dialog.Item(2)->click();
    EXPECT_EQ(dialog.windowTitle(), "Scelta Lingua");
    EXPECT_EQ(dialog.findChild<QGroupBox*>()->title(), "Lingua");
    EXPECT_EQ(StoredLanguage(), 0);
    dialog.accept();
    EXPECT_EQ(StoredLanguage(), 3);
    EXPECT_EQ(EnvSettings.Lang, 3);
}

} // namespace
