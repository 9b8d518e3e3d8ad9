#pragma once
// The ROM page an element's code part reached, kept from pass to pass: a
// part that ends on another page than in the previous pass needs another pass.

#include <cstdint>

class TOBauteil;

// Follows the program counter to its page; marks another pass when the
// element (not a macro) recorded a different page for this part before, then
// stores the page in the part's field.
void RecordElementPage(const TOBauteil& element, uint32_t& pageField);
