#pragma once
// The compile driver: turns the plan in memory into the generated source
// named by AsmFileName, pass after pass until no label or code page moves.

// Writes the source; failures are reported through ShowError.
void CreateSource();
