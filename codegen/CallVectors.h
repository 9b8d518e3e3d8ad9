#pragma once
// Calls on the 12-bit core into the second half of a page. A CALL there
// holds 8 address bits and clears bit 8, so it reaches only the first 256
// words of a page. A routine whose entry lies further on is called through
// a vector at the start of page 0: the CALL lands on the vector, whose
// GOTO (9 address bits, with the page bits it sets) reaches the routine;
// the routine's return goes straight back to the caller.

#include <cstdint>
#include <string>

// The vector's label when calls of label go through one, else empty. A
// routine recorded in the second half of its page gets a vector, written
// from the next pass on and kept for the whole build.
std::string CallVectorFor(const std::string& label, int32_t target);

// The vectors, right after the jump at the start of the program.
void WriteCallVectors();

// Each pass starts with no calls seen.
void StartCallVectorPass();

// At a pass's end: the routines the vectors added in this pass push out of
// a CALL's reach get theirs at once.
void SettleCallVectors();

// Every build starts without vectors.
void ClearCallVectors();
