/*
 * Handles the UART data block's editor side: checks, project records, drawing, rename tracking,
 * requirement flags and a step simulation. Its main-loop code is generated from the same fields in
 * OUDataCode.cpp. Items keeps the variable names in frame order. Check, Layout and GenMain each
 * look up the UART block by InterfaceName anew.
 */
#include "blocks/periph/OUData.h"

#include "blocks/periph/OUart.h"
#include "model/DFehler.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Requirements.h"

namespace {

// Written into the base record's version byte. Load reads TextFlag only from version 1 on.
constexpr uint8_t RecordVersion = 1;
constexpr int NoInterfaceMessage = 64;
constexpr int NoDataMessage = 65;

} // namespace

TOUData::TOUData(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otUData;
    Prefix = "UD";
    Name = "UD";
    Width = 90;
    Height = 60;
    En = new TOAnschluss(this, 10, 50, pkBit, psLeft, otInput, "EN");
    Act = new TOAnschluss(this, Width - 10, 50, pkBit, psRight, otOutput, "ACT");
}

void TOUData::Check()
{
    // An empty name and a name that no UART block carries get different messages. An empty item
    // list is only a hint, and GenMain then emits no code.
    if (InterfaceName.empty())
        ShowError(NoInterfaceMessage, mkError, Name);
    else if (!FindUart(InterfaceName))
        ShowError(NoUartBlockMessage, mkError, Name, InterfaceName);
    if (Items.empty())
        ShowError(NoDataMessage, mkHint, Name);
    if (En->Name == ".")
        ShowError(18, mkError, Name, En->Description);
    if (Act->Name == ".")
        ShowError(17, mkError, Name, Act->Description);
}

void TOUData::Layout()
{
    // UartNumber counts from 0 while the drawing counts from 1, so UartNumber 0 is shown as
    // UART=1. When no UART matches, the previous text stays.
    if (const TOUart* uart = FindUart(InterfaceName))
        UartNumberText = std::to_string(uart->UartNumber + 1);
}

void TOUData::Save(TPrjWriter& out)
{
    Flag = RecordVersion;
    TOBauteil::Save(out);
    out.WriteByte(Function);
    out.WriteShortString(InterfaceName);
    // The count goes before the names so that ReadItems knows how many short strings follow.
    out.WriteWord(ItemCount());
    for (const std::string& item : Items)
        out.WriteShortString(item);
    out.WriteByte(TextFlag);
}

void TOUData::ReadItems(TPrjReader& in)
{
    Function = in.ReadByte();
    if (Function > udReceive)
        throw PrjIOError("Corrupt UART data record: unknown function");
    InterfaceName = CutName(in.ReadShortString());
    // The list is cleared before reading, so a count of 0 leaves it empty instead of keeping
    // earlier names.
    ClearItems();
    for (uint16_t count = in.ReadWord(); count > 0; --count)
        AddItem(in.ReadShortString());
}

void TOUData::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    ReadItems(in);
    TextFlag = 0;
    if (Flag >= 1)
        TextFlag = in.ReadByte();
    // Newer records append bytes after TextFlag; a version-3 record has 2 of them. These are
    // skipped so the next record is read from its own start.
    if (Flag >= 2)
        in.SkipBytes(Flag - 1);
}

void TOUData::LoadOld(TPrjReader& in)
{
    // The old layout puts Page and the items before the pins and ends with 256 skipped bytes.
    TOBauteil::LoadOld(in);
    Page = in.ReadByte();
    ReadItems(in);
    En->LoadOld(in);
    Act->LoadOld(in);
    in.SkipBytes(256);
}

void TOUData::Edit() { EditInDialog(); }

void TOUData::Draw(TCanvas& canvas, int x, int y)
{
    TOBauteil::Draw(canvas, x, y);
    DrawName(canvas);
    TextOutText(canvas, 15, 3, "UART=" + UartNumberText);
    TextOutText(canvas, 15, 20, Function == udTransmit ? "Func=TxD" : "Func=RxD");
}

bool TOUData::FollowedNames(std::vector<std::string>& names) const
{
    names = Items;
    return true;
}

void TOUData::NameChanged(const std::string& oldName, const std::string& newName)
{
    // A rename to an automatically generated signal name leaves the items as they were.
    if (IsAutoSignalName(newName))
        return;
    for (std::string& item : Items)
        if (item == oldName)
            item = CutName(newName);
}

void TOUData::CollectRequirements(uint16_t&)
{
    EdgeFlag = AllocateFlagBit();
    // Every UART data block asks for the interrupt routine, the timer interrupt and FSR saving,
    // whatever its function.
    NeedFsrSave = true;
    NeedInterrupt = true;
    NeedTimerInt = true;
}

void TOUData::AllocateVars() { Act->AllocateVars(); }

// ACT is a one-step pulse per rising edge of EN: no bytes are simulated.
void TOUData::SimStep()
{
    const bool enabled = En->GetValue() != 0;
    // With EN over steps 0,1,1,0, ACT is 0,1,0,0. A new pulse needs EN to return to 0 first.
    if (!SimEdge && enabled) {
        SimEdge = 1;
        Act->SetValue(1);
    } else {
        Act->SetValue(0);
    }
    if (!enabled)
        SimEdge = 0;
}

void TOUData::SimReset() { SimEdge = 0; }
