#pragma once
// The generated text of LCD tests as plain instruction lines: comments,
// indentation and bank selections dropped, blanks between fields folded.

#include <string>
#include <vector>

std::vector<std::string> LCDCodeLines();
// The lines from the first that starts with `from` up to (not including) the
// first later one that starts with `to`.
std::vector<std::string> LCDCodeSection(const std::string& from, const std::string& to);
