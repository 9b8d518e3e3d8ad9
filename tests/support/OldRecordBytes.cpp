/*
 * Writes predecessor-format element records through a TPrjWriter in a fixed field order:
 * WriteOldPin writes the base part and then pin fields, and WriteOldTail ends a record.
 */
#include "support/OldRecordBytes.h"

void WriteOldBase(TPrjWriter& out, uint8_t type, uint16_t width, const std::string& name)
{
    out.WriteByte(type);
    out.WriteWord(30);
    out.WriteWord(40);
    // The width is written as its low byte and then its high byte.
    out.WriteByte(static_cast<uint8_t>(width & 0xFF));
    out.WriteByte(static_cast<uint8_t>(width >> 8));
    out.WriteWord(60);
    out.WriteWord(7);
    out.WriteShortString(name);
}

void WriteOldPin(TPrjWriter& out, uint8_t type, const std::string& name, uint8_t side, bool inverted)
{
    WriteOldBase(out, type, 0, name);
    out.WriteByte(side);
    out.WriteBool(inverted);
}

void WriteOldTail(TPrjWriter& out, uint8_t page, int reserveBytes)
{
    out.WriteByte(page);
    // The reserve bytes are filled with 0x55, not zero; a count of zero or less writes none.
    for (int i = 0; i < reserveBytes; ++i)
        out.WriteByte(0x55);
}
