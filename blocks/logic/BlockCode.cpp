/*
 * Helpers shared by the logic blocks. They read a signal name as a numeric constant and emit PIC
 * code that loads operand bytes, copies variable bits to outputs, brackets multi-byte reads by
 * switching interrupts off and on, and writes a device's set-up register. They also show or hide
 * pins, move the pins of older layouts and rename locked pin nets. TSimOperand ties a byte input
 * either to a signal's simulated value or to a constant of its own, and its Value gives 0 until
 * Bind succeeds.
 */
#include "blocks/logic/BlockCode.h"

#include "codegen/GEN.h"
#include "model/DeviceConfig.h"
#include "model/OAnschluss.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"
#include "model/Utils.h"

#include <algorithm>

std::optional<uint32_t> ConstantOperand(const std::string& name)
{
    int64_t value = 0;
    if (!IsNumber(name, value))
        return std::nullopt;
    // The conversion keeps the low 32 bits, so -1 becomes 0xFFFFFFFF and bits above 32 are
    // dropped.
    return static_cast<uint32_t>(value);
}

uint32_t MaskToWidth(uint32_t value, int width)
{
    // Width code w keeps 8*(w+1) bits: w=1 gives (1<<16)-1 = 0xFFFF. Code 3 returns the value
    // whole, because shifting 1u by 32 is undefined.
    return width >= 3 ? value : value & ((1u << (8 * (width + 1))) - 1);
}

void GenLoadOperandByte(const std::string& operand, uint8_t k)
{
    if (const std::optional<uint32_t> constant = ConstantOperand(operand))
        GenMovlw(*constant, k);
    else
        GenMovfW(operand, k);
}

bool TSimOperand::Bind(const std::string& name)
{
    // Clearing first means a failed Bind leaves the operand unbound, not holding an earlier signal
    // or constant.
    Release();
    signal_ = FindSignal(name);
    // A declared signal wins over reading the same name as a number; the constant is tried only
    // when no signal is found.
    if (!signal_)
        constant_ = ConstantOperand(name);
    return Bound();
}

void TSimOperand::Release()
{
    signal_ = nullptr;
    constant_.reset();
}

void GenInterruptsOff()
{
    if (PicDevice.HasInterrupts)
        GenBcf("INTCON,GIE");
}

void GenInterruptsOn()
{
    if (PicDevice.HasInterrupts)
        GenBsf("INTCON,GIE");
}

void ShowUsedPins(std::span<TOAnschluss* const> pins, int used)
{
    for (size_t k = 0; k < pins.size(); ++k) {
        // Example: with four pins and used 2, pins 0 and 1 are shown and pins 2 and 3 are hidden
        // and unlinked; used 0 hides them all.
        const bool shown = static_cast<int>(k) < used;
        pins[k]->Visible = shown ? 1 : 0;
        if (!shown)
            pins[k]->Unlink(nullptr);
    }
}

void MakeOutputRow(TOBauteil& block, std::span<TOAnschluss*> outputs, int top, int firstNumber)
{
    for (size_t k = 0; k < outputs.size(); ++k)
        outputs[k] = new TOAnschluss(&block, block.Width - 10, top + 20 * static_cast<int>(k), pkBit, psRight,
                                     otOutput, "Q" + std::to_string(firstNumber + static_cast<int>(k)));
}

void GenCopyBitsToOutputs(const std::string& variable, std::span<TOAnschluss* const> outputs, int used)
{
    // used indexes outputs directly, so it must not exceed outputs.size(); outputs named "." get
    // no code.
    for (int k = 0; k < used; ++k)
        if (outputs[k]->Name != ".")
            GenCopyBit(variable, static_cast<uint8_t>(k), outputs[k]->GetOperand(), outputs[k]->Inverted);
}

void LoadOldPins(TPrjReader& in, std::initializer_list<TOAnschluss*> inputs, std::span<TOAnschluss* const> outputs)
{
    for (TOAnschluss* pin : inputs)
        pin->LoadOld(in);
    for (TOAnschluss* pin : outputs)
        pin->LoadOld(in);
}

void WidenOldTwoInputLayout(TOBauteil& block, TOAnschluss& a, TOAnschluss& b, TOAnschluss& out)
{
    if (block.Height != 40)
        return;
    block.Height = 60;
    // The body moves up by 10 while each pin below moves down by 10, so the pins keep their sheet
    // positions; the clamp keeps Y from going below 0.
    block.Y = std::max(block.Y - 10, 0);
    if (a.Y == -5)
        a.Y = 5;
    if (b.Y == 35)
        b.Y = 45;
    if (out.Y == 15)
        out.Y = 25;
}

void RenameLockedPinNet(TOAnschluss& pin, const std::string& name)
{
    // The pin ends locked whatever its lock was before, and is unlocked only around the renames.
    pin.Changeable = 1;
    pin.SetSignalName(name);
    // The wired partner takes the pin's resulting name only when it differs, which carries the
    // name on into the net.
    if (pin.Connected && pin.Connected->Name != pin.Name)
        pin.Connected->SetSignalName(pin.Name);
    pin.Changeable = 0;
}

void GenDeviceSetup(const std::string& tag)
{
    const std::string text = FindTaggedText(tag);
    std::string fields[3];
    bool last = false;
    // For fields 0 and 1 last must be false and for field 2 it must be true, so a text with fewer
    // or more than three fields, or with an empty field, emits nothing.
    for (int i = 0; i < 3; ++i) {
        ExtractField(text, ',', i, fields[i], last);
        if (last != (i == 2) || fields[i].empty())
            return;
    }
    GenComment(fields[2]);
    GenMovlwText(fields[1]);
    GenMovwf(fields[0], 0);
}
