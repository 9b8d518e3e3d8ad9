#pragma once
// Element names in the generated source: a block's name is the stem of its
// labels and variables, so it must be one the assembler can read.

#include <string>

class TOBauteil;

// "Invalid name!", shown with the element's name in front.
constexpr int InvalidNameMessage = 14;

// Whether the element's name reaches the generated source. Pins, nodes and
// labels carry signal names, comments and macros none that is written.
bool NameGoesIntoSource(const TOBauteil& element);

// Letters, digits and "_", not beginning with a digit, and in any case no
// register or bit symbol of the current device and no label of the source
// writer.
bool IsSourceName(const std::string& name);

// Whether name may become element's name; the empty name is allowed, as it
// stands for the next automatic name.
bool AcceptableElementName(const TOBauteil& element, const std::string& name);

// Reports with message 14 an element whose name the source cannot carry, so
// the build names it before the assembler trips over it. Result: the name is fine.
bool CheckSourceName(const TOBauteil& element);
