#pragma once
// The words gpasm takes as its own on each core: mnemonics, pseudo-
// instructions, directives and operators. A variable or label named like
// one makes the assembler fail at a generated line. The lists are asked of
// the gputils the program is built with (tools/asmwords).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t CoreFamilyCount = 4;

// Upper case, sorted, by TCoreFamily.
extern const std::vector<std::string_view> GpasmWords[CoreFamilyCount];

// Whether name, in any case, is one of gpasm's words on the current
// device's core.
bool IsAssemblerWord(const std::string& name);

// A word of gpasm on the current core that begins with prefix (upper case),
// the first in order; empty when there is none.
std::string AssemblerWordBeginning(const std::string& prefix);
