#include "model/Dialogs.h"

namespace {
TDialogOpener* currentOpener = nullptr;
}

void SetDialogOpener(TDialogOpener* opener) { currentOpener = opener; }

TDialogOpener* DialogOpener() { return currentOpener; }
