#pragma once
// Small shapes that several logic blocks share: byte operands that may be
// constants, in generated code and in the simulation.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

// The device's set-up under a tag ("CCP1", "TX1"): "register,value,comment"
// as MOVLW value, MOVWF register after the comment (e.g. routing a unit to
// its pin). Nothing when the device has none; other texts are not set-ups.
void GenDeviceSetup(const std::string& tag);

// A byte-pin signal name that is a number, with its value as 32 bits (a
// negative number in two's complement).
std::optional<uint32_t> ConstantOperand(const std::string& name);

// The lowest 8, 16, 24 or 32 bits of value (width code 0..3).
uint32_t MaskToWidth(uint32_t value, int width);

// W := byte k of an operand: MOVLW of that byte of a constant, else
// MOVF operand_k,W.
void GenLoadOperandByte(const std::string& operand, uint8_t k);

// A byte input of a block's simulation: the simulated variable of its signal
// name, or a value of its own when the name is a number.
class TSimOperand {
public:
    // False when the name is neither a declared signal nor a number.
    bool Bind(const std::string& name);
    void Release();
    bool Bound() const { return signal_ || constant_; }
    uint32_t Value() const { return signal_ ? *signal_ : constant_.value_or(0); }

private:
    const uint32_t* signal_ = nullptr;
    std::optional<uint32_t> constant_;
};

// ---- Timer-0 tick counters and pin sets ----

class TOAnschluss;

// Around code that reads a multi-byte value the interrupt routine may write:
// it must not change between the bytes. Nothing on devices without interrupts.
void GenInterruptsOff();
void GenInterruptsOn();

// The first `used` pins are shown; the others are hidden and lose their wires.
void ShowUsedPins(std::span<TOAnschluss* const> pins, int used);

// ---- A RAM variable given out bit by bit (counters, shift register) ----

class TOBauteil;

// The bit outputs at the block's right edge, 20 apart from top down, named
// "Q<firstNumber>", "Q<firstNumber + 1>"...
void MakeOutputRow(TOBauteil& block, std::span<TOAnschluss*> outputs, int top, int firstNumber);
// Each of the first `used` outputs that is wired gets its bit of variable.
void GenCopyBitsToOutputs(const std::string& variable, std::span<TOAnschluss* const> outputs, int used);

// The pins of an older block record, in the record's order: the inputs, then
// every output of a row, used or not.
class TPrjReader;
void LoadOldPins(TPrjReader& in, std::initializer_list<TOAnschluss*> inputs, std::span<TOAnschluss* const> outputs);

// Two-input blocks of the older, 40 high layout keep their pins where they
// were on the sheet: the body grows to 60 and moves up by 10, A and B move
// to the ends and the output stays in the middle.
void WidenOldTwoInputLayout(TOBauteil& block, TOAnschluss& a, TOAnschluss& b, TOAnschluss& out);

// A pin whose signal name follows from its block's fields: it takes the name
// and so does its whole net, even where the pin already had it; the pin is
// then locked against the pin dialog.
void RenameLockedPinNet(TOAnschluss& pin, const std::string& name);
