/*
 * These tests check that the password prompt texts depend on the language number and that
 * AskProjectPassword asks through the installed dialog opener.
 */
#include "model/PasswordPrompt.h"

#include "model/Dialogs.h"

#include <gtest/gtest.h>

namespace {

TEST(PasswordPrompt, TextsFollowTheLanguage)
{
    struct TCase {
        int Language;
        const char* Caption;
        const char* First;
        const char* Second;
    };
    // Language 0 lies outside 1 to 3 and is expected to give the English texts of language 2.
    const TCase cases[] = {
        {1, "Passwort ?", "Diese Datei ist Passwort geschützt.", "Bitte geben Sie das Passwort ein !"},
        {2, "Password ?", "This file is password protected", "Enter the password !"},
        {3, "Password?", "Questi dati sono protetti : password?", "Inserisci password!"},
        {0, "Password ?", "This file is password protected", "Enter the password !"},
    };
    for (const TCase& c : cases) {
        const TPasswordPromptTexts texts = PasswordPromptTexts(c.Language);
        EXPECT_EQ(texts.Caption, c.Caption) << c.Language;
        EXPECT_EQ(texts.FirstLabel, c.First) << c.Language;
        EXPECT_EQ(texts.SecondLabel, c.Second) << c.Language;
    }
}

class TAnsweringOpener : public TDialogOpener {
public:
    bool EditElement(TOBauteil&) override { return false; }
    bool AskPassword(std::string& entry) override
    {
        EXPECT_TRUE(entry.empty()) << "the prompt starts empty";
        entry = Answer;
        return Confirm;
    }
    std::string Answer;
    bool Confirm = true;
};

TEST(PasswordPrompt, AsksThroughTheUserInterface)
{
    TAnsweringOpener opener;
    opener.Answer = "secret";
    SetDialogOpener(&opener);
    // The non-empty entry checks that AskProjectPassword clears it before the opener sees it.
    std::string entry = "previous";
    EXPECT_TRUE(AskProjectPassword(entry));
    EXPECT_EQ(entry, "secret");
    opener.Confirm = false;
    EXPECT_FALSE(AskProjectPassword(entry));
    SetDialogOpener(nullptr);
    // With no opener installed, the ask fails instead of returning a password.
    EXPECT_FALSE(AskProjectPassword(entry)) << "no user interface, no password";
}

} // namespace
