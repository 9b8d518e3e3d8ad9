#pragma once
// The core's dialogs in the user interface: an element's property dialog by
// its type, and the project password prompt.

#include "model/Dialogs.h"

class QWidget;

class TQtDialogOpener : public TDialogOpener {
public:
    // The dialogs belong to owner (the main window). Registers itself.
    explicit TQtDialogOpener(QWidget* owner);
    ~TQtDialogOpener() override;

    // False for a type without a dialog.
    bool EditElement(TOBauteil& element) override;
    bool AskPassword(std::string& entry) override;

private:
    QWidget* owner_;
};
