#pragma once

#include <string>

// The names the tidy step gives connections: "S" + digits for a byte
// connection, "S" + digits + "." + one digit for a bit connection. A user's
// name such as "S1_SPEED" is not one of them.
bool IsAutoWireName(const std::string& name);

// A bit connection's name holds "."; any other is a byte connection.
inline bool IsBitName(const std::string& name) { return name.find('.') != std::string::npos; }
