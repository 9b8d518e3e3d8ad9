#pragma once
// A plan whose call chain is one level too deep for the 12-bit core: a clock
// generator (so the main loop calls SYS_INTERRUPT) and an external object
// whose interrupt routine calls one subroutine of its own. Without that call
// the chain takes the two levels the core has.

#include <string>

// Adds both blocks to the current page; the object is named objectName.
void AddDeepInterruptPlan(const std::string& objectName, bool routineCalls = true);
