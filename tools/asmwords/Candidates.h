#pragma once
// The words worth asking gpasm about: every identifier its program file
// holds, and every tail of one (the linker shares "else" with "#else"), in
// upper case.

#include <string>
#include <vector>

std::vector<std::string> CandidateWords(const std::string& gpasmPath);
