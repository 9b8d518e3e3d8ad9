#pragma once
// The lines of the used-variables view: one per allocated RAM byte.

#include <string>
#include <vector>

// "$<address>:" (at least 3 hex digits), the bank column of the device's
// core family, a blank and the byte's names; special-function registers,
// free bytes and bytes outside the user's RAM ranges are left out.
std::vector<std::string> UsedVariableLines();
