#pragma once
// The scratch files of this running program: undo snapshots and the
// clipboard. They live in a folder of their own below the temporary folder,
// made fresh for each running program and readable by its user only, so two
// instances never share a file and a stale file of an earlier run can never
// be taken for a snapshot.

#include <string>

// The folder, with a trailing "/"; made on first use, removed at program end.
// Empty when it cannot be made (message 236 once): there is no fallback.
std::string TempInstanceFolder();
// Makes a new folder "tovira-<pid>-<random>/" in base (ending in "/") that
// only this user can enter. Empty when none can be made.
std::string MakeInstanceFolder(const std::string& base);
// A file in that folder; empty when there is no folder.
std::string TempInstanceFile(const std::string& name);
// Removes the folders that programs of this user left behind when they
// ended without clearing up (a crash), once their process is gone.
void RemoveAbandonedTempFolders();
