#pragma once
// A property a fuzz target holds of every input: a broken one stops the run,
// and libFuzzer keeps the input.

#include <cstdlib>

inline void Check(bool condition)
{
    if (!condition)
        std::abort();
}
