/*
 * Holds a lookup table's entries, stores them in both project record layouts, and after the main
 * code emits them as a RETLW run through GenRomTable. Entries are kept as 16-bit words throughout;
 * an 8-bit table masks them only when emitted, through EntryValue. A completed edit re-lays out
 * the table-call blocks that share the table's name. CollectRequirements asks for table-jump
 * support and 2 or 3 temporary bytes.
 */
#include "blocks/logic/OTabelle.h"

#include "codegen/GEN.h"
#include "model/Canvas.h"
#include "model/DFehler.h"
#include "model/ObjList.h"
#include "model/Dialogs.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"
#include "model/Settings.h"

#include <string>

namespace {

// Older project files keep 256 entries of one byte, then a page byte and the type.
constexpr uint32_t OldEntryCount = 256;
constexpr int OldReservedBytes = 254;

} // namespace

TOTabelle::TOTabelle(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otTabelle;
    Prefix = "TAB";
    Name = "TAB";
    Width = 100;
    Height = 40;
    // Default entries count up 0..255 and repeat every 256.
    for (uint32_t i = 0; i < MaxLength; ++i)
        Entries[i] = static_cast<uint16_t>(i % 256);
}

uint16_t TOTabelle::EntryValue(uint32_t index) const
{
    // at() throws for an index of 2048 or more. An entry 0x1234 in an 8-bit table comes out as
    // 0x34.
    const uint16_t value = Entries.at(index);
    return Is16Bit ? value : static_cast<uint16_t>(value & 0xFF);
}

void TOTabelle::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    out.WriteByte(Is16Bit);
    out.WriteWord(static_cast<uint16_t>(Length));
    // Every entry is written as a full word even in an 8-bit table, so high bytes survive a change
    // of width.
    for (uint32_t i = 0; i < Length; ++i)
        out.WriteWord(Entries[i]);
}

void TOTabelle::ReadEntries(TPrjReader& in)
{
    const uint16_t length = in.ReadWord();
    if (length < 1 || length > MaxLength)
        throw PrjIOError("Corrupt table record: length out of range");
    // Read into a copy first, so a short record leaves the table as it was.
    std::array<uint16_t, MaxLength> entries = Entries;
    for (uint32_t i = 0; i < length; ++i)
        entries[i] = in.ReadWord();
    // Entries past the new length keep their earlier values.
    Entries = entries;
    Length = length;
}

void TOTabelle::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    const uint8_t is16Bit = in.ReadByte();
    if (is16Bit > 1)
        throw PrjIOError("Corrupt table record: type");
    ReadEntries(in);
    // The type is checked before the entries are read and applied after, so a failed read leaves
    // Is16Bit unchanged.
    Is16Bit = is16Bit;
}

void TOTabelle::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    Width = 100;
    const uint16_t length = in.ReadWord();
    if (length < 1 || length > MaxLength)
        throw PrjIOError("Corrupt table record: length out of range");
    std::array<uint16_t, MaxLength> entries = Entries;
    // Entries 256 and above are not in the old record and keep their current values.
    for (uint32_t i = 0; i < OldEntryCount; ++i)
        entries[i] = in.ReadByte();
    const uint8_t page = in.ReadByte();
    const uint8_t is16Bit = in.ReadByte();
    if (is16Bit > 1)
        throw PrjIOError("Corrupt table record: type");
    in.SkipBytes(OldReservedBytes);
    // A 16-bit old table stores its words after the reserved area, overwriting the bytes read
    // above.
    if (is16Bit == 1)
        for (uint32_t i = 0; i < OldEntryCount; ++i)
            entries[i] = in.ReadWord();
    Entries = entries;
    Length = length;
    Page = page;
    Is16Bit = is16Bit;
}

// The calls reading the table take its new widths at once, before the
// RAM of their outputs is allocated again.
void TOTabelle::Edit()
{
    TDialogOpener* opener = DialogOpener();
    if (!opener || !opener->EditElement(*this))
        return;
    for (const auto& element : ObjList)
        if (element->Typ == otCall && element->Name == Name)
            element->Layout();
}

void TOTabelle::Draw(TCanvas& canvas, int x, int y)
{
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    if (Is16Bit)
        TextOutPin(canvas, Width - 28, 3, "16");
    else
        TextOutPin(canvas, Width - 22, 3, "8");
    TextOut3D(canvas, 13, 3, "L=" + std::to_string(Length));
    const uint32_t color = ColorSettings.ObjectDesignColor;
    MoveTo(canvas, 13, 21);
    LineTo(canvas, Width - 13, 21, color);
    for (int gridX = 20; gridX <= 80; gridX += 10) {
        MoveTo(canvas, gridX, 18);
        LineTo(canvas, gridX, Height - 3, color);
    }
}

void TOTabelle::CollectRequirements(uint16_t& tempBytes)
{
    NeedTabJmp = true;
    // A 16-bit core asks for 3 temporaries, the others for 2; tempBytes is only ever raised.
    const uint16_t needed = Core16Bit ? 3 : 2;
    if (tempBytes < needed)
        tempBytes = needed;
}

void TOTabelle::GenAfterMain()
{
    TOBauteil::GenAfterMain();
    GenRomTables();
    GenEmptyLine();
}

void TOTabelle::GenRomTables()
{
    // A 16-bit table emits two RETLWs per entry, so Length 8 gives 16 words.
    const auto words = static_cast<int32_t>(Length * (Is16Bit ? 2 : 1));
    GenRomTable(Name, words, [this] {
        for (uint32_t i = 0; i < Length; ++i) {
            const uint16_t value = EntryValue(i);
            const auto index = static_cast<uint16_t>(i);
            // Byte 0 of the value comes first, then byte 1 for a 16-bit table.
            GenRetlw(value, 0, index);
            if (Is16Bit)
                GenRetlw(value, 1, index);
        }
    });
}
