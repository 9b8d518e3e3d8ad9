#pragma once
// The ROM page an element's code part reached, kept from pass to pass: a
// part that ends on another page than in the previous pass needs another pass.

#include <cstdint>

class TOBauteil;

// Stores the page of the program counter in the part's field; marks another
// pass when the field held a different page.
void RecordCodePage(uint32_t& pageField);
// The same for an element's part; a macro only stores it.
void RecordElementPage(const TOBauteil& element, uint32_t& pageField);
