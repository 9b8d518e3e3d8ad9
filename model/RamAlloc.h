#pragma once
// RAM allocation and the signal list.

#include <string>

struct TPortRegister {
    std::string Register; // "PORTB" for "RB" on devices without GPIO, "GPIO" for "GP"
    std::string Bit;      // empty when the name has no bit part
    std::string Operand;  // register, plus "," + bit when there was a separator
};

// Splits a signal name at its first "." (else its first ",") into register and bit.
TPortRegister PortRegisterName(const std::string& name);

// Declares a signal: the base element's variable declaration, used by output
// pins with their own name, width in bytes, inversion and type.
void DeclareSignal(const std::string& name, int width, bool inverted, int type);
