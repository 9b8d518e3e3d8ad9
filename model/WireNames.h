#pragma once

#include <cstdint>
#include <string>

// The names the tidy step gives connections: "S" + digits for a byte
// connection, "S" + digits + "." + one digit for a bit connection. A user's
// name such as "S1_SPEED" is not one of them.
bool IsAutoWireName(const std::string& name);

// Hint for a name a user gives a connection in that shape: the next tidy-up
// would clear or renumber it.
constexpr int AutomaticShapeMessage = 597;

// A bit connection's name holds "."; any other is a byte connection.
inline bool IsBitName(const std::string& name) { return name.find('.') != std::string::npos; }

// The next automatic name of a byte connection: "S" + byteNumber; the number
// goes on. A number whose name the device's header has ("S1" on the
// 18F46J50) is passed over, as the source declares the name.
std::string NextByteWireName(uint16_t& byteNumber);
// The next automatic name of a bit connection: "S" + byteNumber + "." +
// bitNumber, eight bits to a byte, passing over the same numbers; both
// numbers go on.
std::string NextBitWireName(uint16_t& byteNumber, uint8_t& bitNumber);
// Each list starts its bit connections on a fresh byte.
void StartBitsOnFreshByte(uint16_t& byteNumber, uint8_t& bitNumber);
