#pragma once
// The table of element types: what each type number makes, its name prefix,
// and the per-type counters of automatic names.

#include "model/OBauteil.h"

#include <memory>
#include <string>

// Constructs an element of type t (3..44) at (x, y); nil for a type that
// cannot be made here (unknown, not available in this build, or a macro pin
// outside macro editing).
std::unique_ptr<TOBauteil> ConstructElement(int t, int x, int y);

// Sets the per-type name counters to 0.
void ResetTypeCounters();
