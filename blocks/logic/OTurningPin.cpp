#include "blocks/logic/OTurningPin.h"

#include "model/RecordStream.h"

namespace {

uint8_t StoredPinType(uint8_t type)
{
    if (type != otInput && type != otOutput)
        throw PrjIOError("Corrupt pin record: type");
    return type;
}

} // namespace

void TOTurningPin::Load(TPrjReader& in)
{
    // Inversion, kind and the description (length byte first) come before the type byte.
    Typ = StoredPinType(in.PeekByte(3 + static_cast<size_t>(in.PeekByte(2))));
    TOAnschluss::Load(in);
}

void TOTurningPin::LoadOld(TPrjReader& in)
{
    Typ = StoredPinType(in.PeekByte(0));
    TOAnschluss::LoadOld(in);
}
