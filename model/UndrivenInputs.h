#pragma once
// An input on a wire that no output drives (two inputs joined, or a wire
// end left open) gets an automatic wire name from the tidy step, but no
// variable is made for a name no output declares. Such an input is not
// connected, and the build says so before any source is written.

#include <cstdint>

// Reports with message 18, naming the block and the input with the wire's
// name, every input pin of the current list on an automatically named wire
// that no output (or macro input) of the list drives. Result: none is.
bool CheckInputsDriven();

// How many such inputs were reported so far: a build whose checks found one
// writes no source.
uint32_t UndrivenInputsReported();
