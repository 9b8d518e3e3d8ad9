#pragma once
// Element names in the generated source: a block's name is the stem of its
// labels and variables, so it must be one the assembler can read.

#include <cstdint>
#include <string>
#include <vector>

class TOBauteil;

// "Invalid name!", shown with the element's name in front.
constexpr int InvalidNameMessage = 14;
// The same, saying which character names refuse; shown with the element's
// name and the quoted character in front.
constexpr int RefusedNameCharacterMessage = 542;

// Whether the element's name reaches the generated source. Pins, nodes and
// labels carry signal names, comments and macros none that is written.
bool NameGoesIntoSource(const TOBauteil& element);

// Letters, digits and "_", not beginning with a digit, and in any case no
// register or bit symbol of the current device, no label of the source
// writer and no word of the assembler on the device's core.
bool IsSourceName(const std::string& name);

// The first character of name that no name may hold there (a letter beyond
// A-Z, a sign, a space, or a digit in front), whole as UTF-8; empty when
// every character may stand where it stands.
std::string RefusedNameCharacter(const std::string& name);

// A block's code derives labels from its name (name + "_" + a suffix such
// as 1 or END): the first symbol of the device's header, label of the source
// writer or word of the assembler that such a label could equal; empty when
// there is none.
std::string DerivedLabelClash(const std::string& stem);

// Whether name may become element's name; the empty name is allowed, as it
// stands for the next automatic name.
bool AcceptableElementName(const TOBauteil& element, const std::string& name);

// Whether a signal name of a pin can stand in the source: a port bit, a
// number, or a variable (or register) whose name, and the names of its
// further bytes, are no symbol of the device's header other than a register
// and no label of the source writer. bytes: the pin's width.
bool IsNetName(const std::string& name, int bytes);

// Reports with message 14 an element whose name the source cannot carry, and
// with message 14, the element and the net, each pin whose net name it
// cannot carry, so the build names them before the assembler trips over a
// duplicated label. Result: the names are fine.
bool CheckSourceName(const TOBauteil& element);

// Reports with message 14, as CheckSourceName does, every element of the
// plan whose name (or a label derived from it) or whose pins' net is one of
// symbols (upper case), the names a fixed part of the source declares, such
// as the boot loader's. Result: none is.
bool CheckNamesAgainst(const std::vector<std::string>& symbols);

// How many names CheckSourceName refused so far: a build whose checks
// refused one writes no source, even while errors go to the message window.
uint32_t SourceNamesRefused();
