#include "blocks/logic/BlockCode.h"

#include "codegen/GEN.h"
#include "model/RamAlloc.h"
#include "model/Utils.h"

std::optional<uint32_t> ConstantOperand(const std::string& name)
{
    int64_t value = 0;
    if (!IsNumber(name, value))
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

uint32_t MaskToWidth(uint32_t value, int width)
{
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
    Release();
    signal_ = FindSignal(name);
    if (!signal_)
        constant_ = ConstantOperand(name);
    return Bound();
}

void TSimOperand::Release()
{
    signal_ = nullptr;
    constant_.reset();
}
