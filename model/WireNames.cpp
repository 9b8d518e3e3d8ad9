/*
 * Recognizes and hands out the automatic connection names. Byte and bit names share one byteNumber
 * that the caller keeps between calls. Bit names fill bits 0 to 7 of a byte before it advances,
 * and StartBitsOnFreshByte closes a half-used byte. Numbers that the device header declares are
 * passed over, but only when a new byte begins.
 */
#include "model/WireNames.h"

#include "model/DeviceSymbols.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

bool IsAutoWireName(const std::string& name)
{
    if (name.size() < 2 || name[0] != 'S')
        return false;
    size_t i = 1;
    while (i < name.size() && IsDigit(name[i]))
        ++i;
    if (i == 1)
        return false;
    if (i == name.size())
        return true;
    // Only one digit may follow the dot: "S12.3" passes, while "S12.10" and "S12." do not.
    return name[i] == '.' && i + 2 == name.size() && IsDigit(name[i + 1]);
}

namespace {

void PassOverDeviceSymbols(uint16_t& byteNumber)
{
    while (IsDeviceHeaderSymbol("S" + std::to_string(byteNumber)))
        ++byteNumber;
}

} // namespace

std::string NextByteWireName(uint16_t& byteNumber)
{
    PassOverDeviceSymbols(byteNumber);
    return "S" + std::to_string(byteNumber++);
}

std::string NextBitWireName(uint16_t& byteNumber, uint8_t& bitNumber)
{
    if (bitNumber == 0)
        PassOverDeviceSymbols(byteNumber);
    std::string name = "S" + std::to_string(byteNumber) + "." + std::to_string(bitNumber);
    if (++bitNumber == 8) {
        bitNumber = 0;
        ++byteNumber;
    }
    return name;
}

void StartBitsOnFreshByte(uint16_t& byteNumber, uint8_t& bitNumber)
{
    if (bitNumber != 0) {
        bitNumber = 0;
        ++byteNumber;
    }
}
