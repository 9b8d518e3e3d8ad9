#pragma once
// The RAM sections of a gputils linker script (*_g.lkr): general-purpose
// banks, shared (mirrored) banks and the PIC18 access RAM.

#include <cstdint>
#include <string>
#include <vector>

struct TLinkerBank {
    std::string Kind; // DATABANK, SHAREBANK, ACCESSBANK
    std::string Name;
    uint32_t First = 0, Last = 0;
    bool Protected = false;
};

// Conditional blocks (#IFDEF) are read with every condition false, which is
// the plain absolute-code, non-extended layout.
bool ReadLinkerScript(const std::string& path, std::vector<TLinkerBank>& banks);
