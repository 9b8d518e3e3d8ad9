#pragma once
// Asks gpasm which of the candidate words it refuses where the generated
// source declares a name: as a variable ("NAME EQU 32", "MOVWF NAME") and
// as a label ("NAME" alone, "GOTO NAME").

#include <set>
#include <string>
#include <vector>

std::set<std::string> RefusedWords(const std::string& gpasm, const std::string& processor,
                                   const std::vector<std::string>& candidates, const std::string& folder);
