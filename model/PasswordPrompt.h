#pragma once
// The prompt for the password of a protected project. The user interface
// shows it (TDialogOpener::AskPassword) with the texts given here.

#include <string>

struct TPasswordPromptTexts {
    std::string Caption;
    std::string FirstLabel;
    std::string SecondLabel;
};

// The prompt's texts in language 1 German, 2 English, 3 Italian; English for
// any other value.
TPasswordPromptTexts PasswordPromptTexts(int language);

// Asks the user for the password; false when cancelled or when no user
// interface is attached. The caller compares entry with the stored password.
bool AskProjectPassword(std::string& entry);
