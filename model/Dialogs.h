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

// For its lifetime stands between the elements and the installed opener and
// notes whether a property dialog was closed with OK: only then did an
// element's Edit change the plan.
class TDialogOutcome : public TDialogOpener {
public:
    TDialogOutcome();
    ~TDialogOutcome() override;
    TDialogOutcome(const TDialogOutcome&) = delete;
    TDialogOutcome& operator=(const TDialogOutcome&) = delete;

    bool EditElement(TOBauteil& element) override;
    bool AskPassword(std::string& entry) override;

    bool Accepted() const { return accepted_; }

private:
    TDialogOpener* inner_;
    bool accepted_ = false;
};
