#pragma once
// The time of one main-loop pass for the blocks that time in ticks: the
// timer tick counts the ticks, and the first such block of a pass takes
// them, so every block of the pass sees the same tick count however long
// the pass is. Clock generators keep their phase, as every counter gets
// every tick.

#include <string>

// Inside the timer tick: one more tick for the next pass to take.
void WritePassTickCount();
// At the start of the main loop: the pass's time is not taken yet.
void ForgetPassTime();
// First in a block's main code: the first block of a pass takes the ticks
// counted since the previous pass (with interrupts off, so none is lost),
// then the block adds them to its counter of bytes bytes.
void GenAddPassTime(const std::string& counter, int bytes);
