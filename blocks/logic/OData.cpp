/*
 * Implements the data block: a named variable of 8, 16, 24 or 32 bits, or of a user-given byte
 * length, published through one output pin that carries the block's name. SetDataType keeps the
 * type, the byte length and the pin width in step. Save writes the length as four extra bytes that
 * the base record's Reserved field announces, and Load reads them back. Renames carry the pin, its
 * net and the references to further bytes along. RAM is reserved unless the name is a number, and
 * simulation starts from InitialValue and keeps the last value after a run.
 */
#include "blocks/logic/OData.h"

#include "model/Canvas.h"
#include "model/DFehler.h"
#include "model/Dialogs.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Utils.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// The length bytes follow the fixed fields; the base record's extra word
// says how many there are.
constexpr uint32_t LengthFieldBytes = 4;

} // namespace

TOData::TOData(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otData;
    Prefix = "DATA";
    Name = "DATA";
    Width = 70;
    Height = 40;
    Output = new TOAnschluss(this, Width - 10, Height / 2, pk8, psRight, otOutput, "");
    // The pin can't be renamed on its own; it always takes the block's name.
    Output->Changeable = 0;
    Output->Name = Name;
}

void TOData::SetDataType(uint8_t type, uint32_t byteLength)
{
    DataType = type;
    // Fixed types derive their length from the type, so type 0 is 1 byte and type 3 is 4; only
    // dtUser takes the length it is given.
    ByteLength = type == dtUser ? byteLength : type + 1u;
    Output->Kind = static_cast<uint8_t>(type + 1);
}

void TOData::Save(TPrjWriter& out)
{
    // Set before the base record is saved, so that record announces the four length bytes written
    // last.
    Reserved = LengthFieldBytes;
    TOBauteil::Save(out);
    out.WriteByte(DataType);
    out.WriteLongInt(InitialValue);
    out.WriteLongInt(ByteLength);
}

void TOData::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    DataType = in.ReadByte();
    if (DataType > dtUser)
        throw PrjIOError("Corrupt data block record: unknown type");
    InitialValue = in.ReadLongInt();
    // A record with no extra bytes comes from a fixed type, so its length is the type's length.
    if (Reserved == 0) {
        ByteLength = DataType + 1u;
        return;
    }
    std::array<uint8_t, LengthFieldBytes> length{};
    // At most four bytes are read and any further announced bytes are skipped; fewer leave the
    // high bytes at 0, so the bytes 0x10 and 0x02 give 528.
    const uint32_t stored = std::min(Reserved, LengthFieldBytes);
    in.ReadBuffer(length.data(), stored);
    in.SkipBytes(static_cast<long>(Reserved - stored));
    ByteLength = length[0] | length[1] << 8 | length[2] << 16 | static_cast<uint32_t>(length[3]) << 24;
    // Both 0 and anything above MaxByteLength are rejected.
    if (ByteLength < 1 || ByteLength > MaxByteLength)
        throw PrjIOError("Corrupt data block record: length out of range");
}

void TOData::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    const uint8_t type = in.ReadByte();
    if (type > dt32)
        throw PrjIOError("Corrupt data block record: unknown type");
    Output->LoadOld(in);
    InitialValue = in.ReadWord();
    Page = in.ReadByte();
    // Old records know only the fixed types, so the length is derived from the type; 253 reserved
    // bytes follow.
    SetDataType(type, 0);
    in.SkipBytes(253);
}

void TOData::Edit()
{
    if (TDialogOpener* opener = DialogOpener())
        opener->EditElement(*this);
}

void TOData::Renumber(uint32_t& counter)
{
    TOBauteil::Renumber(counter);
    // Renumbering can change the block's name, so the pin and its net are brought in line with it.
    RefreshDerivedName();
}

void TOData::RefreshDerivedName()
{
    Output->Name = Name;
    Output->NoteNameChange();
    // The connected net takes the new name too, so other pins on it follow.
    if (Output->Connected)
        Output->Connected->SetSignalName(Name);
}

// A throw-away name first, so the walk over the net runs even where the pin
// already carries the new name.
void TOData::RenameNet()
{
    // The pin is unlocked only for the renaming and locked again afterwards.
    Output->Changeable = 1;
    Output->SetSignalName("D9876543221");
    Output->SetSignalName(Name);
    Output->Changeable = 0;
}

void TOData::Draw(TCanvas& canvas, int x, int y)
{
    const std::string title = "Q=" + Name;
    const int textWidth = canvas.TextWidth(title);
    // The width grows in steps of ten once the title no longer fits with 25 units to spare; title
    // text 80 wide gives (135)/10*10 = 130.
    if (textWidth + 25 > Width)
        SetWidth((textWidth + 55) / 10 * 10);
    TOBauteil::Draw(canvas, x, y);
    TextOut3D(canvas, 15, 5, title);
    static const char* const widths[] = {"8", "16", "24", "32"};
    // User-type blocks show their byte count; the others show the bit width picked by DataType.
    const std::string size = DataType == dtUser ? std::to_string(ByteLength) + " Bytes" : widths[DataType];
    TextOut3D(canvas, 15, Height - canvas.TextHeight(size) - 3, size);
}

// References to the further bytes (name_1, ...) follow a rename of the block.
bool TOData::FollowedNames(std::vector<std::string>& names) const
{
    names = {Name};
    return true;
}

void TOData::NameChanged(const std::string& oldName, const std::string& newName)
{
    // This acts only when the block itself has just taken a new name and holds at least two bytes;
    // with length 3 it renames old_1 and old_2.
    if (newName != Name || oldName == newName || ByteLength < 2)
        return;
    for (uint32_t i = 1; i < ByteLength; ++i) {
        const std::string suffix = "_" + std::to_string(i);
        BroadcastNameChanged(oldName + suffix, newName + suffix);
    }
}

void TOData::GenMain() {}

bool TOData::PinNameIsNumber() const
{
    int64_t value = 0;
    return IsNumber(Output->Name, value);
}

void TOData::CollectRequirements(uint16_t& tempBytes)
{
    // A name starting with "ADC" raises the temporary byte need to at least 2.
    if (Name.starts_with("ADC"))
        tempBytes = std::max<uint16_t>(tempBytes, 2);
    if (IsRegisterName(Name))
        ShowError(69, mkHint, Name);
    // A number as the pin name stands for a fixed address, so no RAM is reserved.
    if (PinNameIsNumber())
        return;
    // The hint does not stop the allocation; the variable is still requested.
    if (LargestFreeRamBlock() < static_cast<int>(ByteLength))
        ShowError(22, mkHint, Name);
    AllocateVariable(Name, static_cast<int>(ByteLength));
}

void TOData::AllocateVars()
{
    if (PinNameIsNumber())
        return;
    // User data is declared as a block of ByteLength bytes; fixed types are declared through the
    // pin at its width.
    if (DataType == dtUser)
        DeclareSignal(Name, static_cast<int>(ByteLength), false, 0);
    else
        Output->AllocateVars();
}

void TOData::SimReset()
{
    // User-type blocks are not simulated: variable_ stays null, so nothing is set or drawn.
    variable_ = DataType == dtUser ? nullptr : FindSignal(Name);
    if (variable_)
        *variable_ = InitialValue;
}

void TOData::SimStep()
{
    if (variable_)
        DrawInfoLabel(X + Width, Y + 25, *variable_);
}

// The last simulated value becomes the start value; the signal list may be
// rebuilt before the next run, so the pointer is dropped.
void TOData::ClearValue()
{
    TOBauteil::ClearValue();
    if (variable_)
        InitialValue = *variable_;
    variable_ = nullptr;
}
