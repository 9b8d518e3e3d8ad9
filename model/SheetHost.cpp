/*
 * Keeps the one registered sheet host; it is null until SetSheetHost is called.
 */
#include "model/SheetHost.h"

namespace {
TSheetHost* currentHost = nullptr;
}

void SetSheetHost(TSheetHost* host) { currentHost = host; }

TSheetHost* SheetHost() { return currentHost; }
