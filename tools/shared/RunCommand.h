#pragma once
// Runs a shell command for the build-time tools and collects what it writes
// on its standard output.

#include <string>

std::string RunCommand(const std::string& command);
// The same; status gets the wait status of the command (-1 when it could not
// be started).
std::string RunCommand(const std::string& command, int& status);
