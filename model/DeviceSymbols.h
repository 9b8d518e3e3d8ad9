#pragma once
// The symbols the generated source meets besides its own variables: every
// name the device's gputils header defines (registers, bits, configuration
// names) and the labels the source writer itself writes. A block named like
// one of them would make the assembler fail on a duplicated label.

#include <string>

// Whether name, in any case (the assembler ignores case), is a symbol of
// the current device's header. False for every name when the header is
// not found beside the assembler or in gputils' usual folders.
bool IsDeviceHeaderSymbol(const std::string& name);

// A symbol of the current device's header that begins with prefix (upper
// case), the first in order; empty when there is none.
std::string DeviceHeaderSymbolBeginning(const std::string& prefix);

// Whether name, in any case, is a label of the source writer or begins
// like a family of them ("SYS_...", "START_PAGE_...").
bool IsSourceWriterLabel(const std::string& name);

// A label of the source writer, or the start of a family of them, that may
// begin with prefix (upper case); empty when there is none.
std::string SourceWriterLabelBeginning(const std::string& prefix);
