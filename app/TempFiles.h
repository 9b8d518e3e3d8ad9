#pragma once
// The scratch files of this running program: undo snapshots and the
// clipboard. They live in a folder of their own below the temporary folder,
// made fresh for each running program, so two instances never share a file
// and a stale file of an earlier run can never be taken for a snapshot.

#include <string>

// The folder, with a trailing "/"; made on first use, removed at program end.
std::string TempInstanceFolder();
// A file in that folder.
std::string TempInstanceFile(const std::string& name);
