#pragma once
// The compile driver: turns the plan in memory into the generated source
// named by AsmFileName, pass after pass until no label or code page moves.

#include <cstdint>

// More passes than this are reported; the pass after the limit is the last.
constexpr int32_t MaxQuietPasses = 10;

// Writes the source; failures are reported through ShowError.
void CreateSource();
