#pragma once
// Messages for files that could not be read or saved, saying why.

#include "model/RecordStream.h"

#include <string>

// A text with a character the file cannot hold, named: nothing was saved.
constexpr int UnstorableTextMessage = 541;

// The message number for a failed save with this errno: disk full, no
// access, read-only file, missing folder, not a file, a text the file cannot
// hold, or a plain failure.
int SaveFailureMessage(int errorNumber);

// Reports a failed save of path. Every failed save is reported, however many
// came before (ShowActionError).
void ReportSaveFailure(const std::string& path, const PrjIOError& error);

// Reports a file that could not be read, with the file's name: too large,
// not a file, or else missing or unreadable (message otherwise).
void ReportReadFailure(const std::string& path, const PrjIOError& error, int otherwise = 7);
