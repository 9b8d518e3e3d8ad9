#pragma once
// The core's way to open a modal dialog. The UI registers an opener that maps
// an element type to its property dialog; headless runs have none.

#include <string>

class TOBauteil;

class TDialogOpener {
public:
    virtual ~TDialogOpener() = default;
    // Shows the element's property dialog modally; true when closed with OK.
    virtual bool EditElement(TOBauteil& element) = 0;
    // Asks for the project password; false when cancelled.
    virtual bool AskPassword(std::string& entry) = 0;
};

void SetDialogOpener(TDialogOpener* opener);
TDialogOpener* DialogOpener(); // nil when no user interface is attached
