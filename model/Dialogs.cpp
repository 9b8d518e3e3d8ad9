/*
 * Holds the installed opener in one pointer; each TDialogOutcome installs itself over it and
 * restores the previous one when destroyed, so outcomes nest like a stack.
 */
#include "model/Dialogs.h"

namespace {
TDialogOpener* currentOpener = nullptr;
}

void SetDialogOpener(TDialogOpener* opener) { currentOpener = opener; }

TDialogOpener* DialogOpener() { return currentOpener; }

TDialogOutcome::TDialogOutcome() : inner_(currentOpener) { currentOpener = this; }

TDialogOutcome::~TDialogOutcome() { currentOpener = inner_; }

bool TDialogOutcome::EditElement(TOBauteil& element)
{
    const bool accepted = inner_ && inner_->EditElement(element);
    // Sticky: one accepted edit keeps Accepted true for the outcome's lifetime.
    accepted_ = accepted_ || accepted;
    return accepted;
}

bool TDialogOutcome::AskPassword(std::string& entry) { return inner_ && inner_->AskPassword(entry); }
