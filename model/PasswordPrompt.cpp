/*
 * Supplies the password prompt's texts for a language number, and asks the attached dialog opener
 * for the user's entry.
 */
#include "model/PasswordPrompt.h"

#include "model/Dialogs.h"

TPasswordPromptTexts PasswordPromptTexts(int language)
{
    switch (language) {
    case 1:
        return {"Passwort ?", "Diese Datei ist Passwort geschützt.", "Bitte geben Sie das Passwort ein !"};
    case 3:
        return {"Password?", "Questi dati sono protetti : password?", "Inserisci password!"};
    default:
        return {"Password ?", "This file is password protected", "Enter the password !"};
    }
}

bool AskProjectPassword(std::string& entry)
{
    // Clearing first means that, with no opener attached, entry holds nothing from an earlier
    // call.
    entry.clear();
    TDialogOpener* opener = DialogOpener();
    return opener && opener->AskPassword(entry);
}
