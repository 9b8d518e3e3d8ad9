#include "blocks/logic/OLegacy.h"

#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/RecordStream.h"

TOLegacyObject::TOLegacyObject(int x, int y) : TOBauteil(nullptr, x, y) { Typ = otLegacyObject; }

void TOLegacyObject::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    for (int i = 0; i < 3; ++i)
        in.ReadShortString();
    in.ReadByte();
}

TOLegacyBlock::TOLegacyBlock(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otLegacyBlock;
    new TOAnschluss(this, 10, 10, pkBit, psLeft, otInput, "");
    new TOAnschluss(this, 10, 20, pk16, psLeft, otInput, "");
    new TOAnschluss(this, 10, 30, pk16, psLeft, otInput, "");
    new TOAnschluss(this, Width - 10, 10, pk16, psRight, otOutput, "");
}

void TOLegacyBlock::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    in.ReadShortString();
    in.ReadByte();
}

bool DeleteLegacyObjects()
{
    bool deleted = false;
    for (size_t i = 0; i < ObjList.size();) {
        TOBauteil* element = ObjList.at(i);
        if (element->Typ == otLegacyObject || element->Typ == otLegacyBlock) {
            DeleteObject(element);
            deleted = true;
        } else {
            ++i;
        }
    }
    return deleted;
}
