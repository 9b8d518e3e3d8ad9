#pragma once
// The user interface's own keys in the settings file (window layout, form
// positions, the language): one load, the reads and writes, one write-back.

#include "model/InfFiles.h"

#include <functional>

// Runs work on the loaded settings file and writes the file back when work
// wrote to it. A file that cannot be read or written is reported (message 7,
// hint) and stays as it was. Result: done without such a failure.
bool WithSettingsFile(const std::function<void(TInfFile&)>& work);
