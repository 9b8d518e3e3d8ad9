/*
 * Keeps two retired element types loadable. Each one reads the base record and then skips its
 * retired fields. It writes placeholders in the same layout, so a file saved with one in it reads
 * back. The object carries three short strings and a byte, the block one string and a byte.
 * DeleteLegacyObjects then takes both types off the current list.
 */
#include "blocks/logic/OLegacy.h"

#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/RecordStream.h"

TOLegacyObject::TOLegacyObject(int x, int y) : TOBauteil(nullptr, x, y) { Typ = otLegacyObject; }

namespace {

constexpr int LegacyObjectTexts = 3;

// The retired fields carry nothing today: empty texts and a 0 byte.
void WriteRetiredFields(TPrjWriter& out, int texts)
{
    for (int i = 0; i < texts; ++i)
        out.WriteShortString("");
    out.WriteByte(0);
}

} // namespace

void TOLegacyObject::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    WriteRetiredFields(out, LegacyObjectTexts);
}

void TOLegacyObject::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    for (int i = 0; i < LegacyObjectTexts; ++i)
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

void TOLegacyBlock::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    WriteRetiredFields(out, 1);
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
    // i only moves past elements that are kept. The loop relies on DeleteObject taking the element
    // out of ObjList, so the next element slides into slot i.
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
