#pragma once
// Macro inputs of a chosen kind for plans built in tests.

#include <cstdint>

class TOAnschluss;

// A macro input in the entered macro at (x, y), given the kind as the pin
// dialog gives it: the element and its outer pin take the kind and the open
// name of that kind.
TOAnschluss* NewMacroInput(int x, int y, uint8_t kind);
