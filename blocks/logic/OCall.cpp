/*
 * Implements the table-call block, which reads an entry of the table whose name the block carries.
 * FindTable searches the element list by name. Layout then sizes IN at 8 or 16 bits from the
 * table's length, and OUT from the table's entry width. Code generation builds the entry's program
 * address in the SYS_TMP registers and calls SYSTABJMP, with one routine for mid-range cores and
 * one for PIC18 cores. Simulation resolves both signals and the table in SimReset, reads through
 * them in SimStep, and ClearValue drops them again.
 */
#include "blocks/logic/OCall.h"

#include "blocks/logic/OTabelle.h"
#include "codegen/GEN.h"
#include "model/Canvas.h"
#include "model/DFehler.h"
#include "model/DeviceConfig.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Settings.h"

#include <algorithm>

namespace {

// Destination argument for the generated instructions: ToW leaves the result in W, ToF writes it
// back to the register.
constexpr uint8_t ToW = 0;
constexpr uint8_t ToF = 1;
constexpr int MinWidth = 90;
// An 8-bit index reaches entries 0..255.
constexpr uint32_t ByteIndexLimit = 256;
// Bytes skipped at the end of an old-format record, after its fixed fields.
constexpr int OldReservedBytes = 254;

} // namespace

TOCall::TOCall(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otCall;
    Prefix = "???";
    Name = "???";
    Width = MinWidth;
    Height = 60;
    In = new TOAnschluss(this, 10, 30, pk8, psLeft, otInput, "IN");
    // OUT is placed from the starting width; Draw moves it later as the width follows the name.
    Out = new TOAnschluss(this, Width - 10, 30, pk8, psRight, otOutput, "OUT");
}

TOTabelle* TOCall::FindTable() const
{
    // The first match wins, so when two tables share a name, the one earlier in the list is used.
    for (const auto& element : ObjList)
        if (element->Typ == otTabelle && element->Name == Name)
            return static_cast<TOTabelle*>(element.get());
    return nullptr;
}

void TOCall::Check()
{
    // Layout runs first so that In->Kind reflects the table before the operand is checked at that
    // width.
    Layout();
    CheckOperand(Name, In->Name, In->Kind == pk16 ? 1 : 0, false);
}

void TOCall::Layout()
{
    const TOTabelle* table = FindTable();
    if (!table) {
        ShowError(63, mkError, Name);
        // Without a matching table, the pin widths and Is16Bit keep their previous values.
        return;
    }
    // A table of up to 256 entries takes an 8-bit index; a table of 257 or more needs a 16-bit IN.
    In->Kind = table->Length <= ByteIndexLimit ? pk8 : pk16;
    Is16Bit = table->Is16Bit;
    Out->Kind = Is16Bit ? pk16 : pk8;
}

void TOCall::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    out.WriteByte(Is16Bit);
}

void TOCall::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    const uint8_t is16Bit = in.ReadByte();
    if (is16Bit > 1)
        throw PrjIOError("Corrupt table call record");
    Is16Bit = is16Bit;
    // OUT's width follows the stored flag right away; IN keeps its width until Layout finds the
    // table.
    Out->Kind = Is16Bit ? pk16 : pk8;
}

void TOCall::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    In->LoadOld(in);
    Out->LoadOld(in);
    Page = in.ReadByte();
    const uint8_t is16Bit = in.ReadByte();
    if (is16Bit > 1)
        throw PrjIOError("Corrupt table call record");
    in.SkipBytes(OldReservedBytes);
    Is16Bit = is16Bit;
    Out->Kind = Is16Bit ? pk16 : pk8;
}

void TOCall::Edit() { EditInDialog(); }

void TOCall::Draw(TCanvas& canvas, int x, int y)
{
    // The width follows the name text and is at least 90; a name 100 units wide gives 130, which
    // moves OUT to 110.
    Width = std::max(MinWidth, canvas.TextWidth(Name) + 30);
    Out->X = Width - 20;
    TOBauteil::Draw(canvas, x, y);
    if (EnvSettings.ShowNames)
        TextOutText(canvas, 10, -canvas.TextHeight(Name) - 2, "CALL " + Name);
    TextOut3D(canvas, 15, 2, Name);
    if (Is16Bit)
        TextOutPin(canvas, Width - 30, Height - 15, "16");
    else
        TextOutPin(canvas, Width - 22, Height - 15, "8");
}

bool TOCall::FollowedNames(std::vector<std::string>& names) const
{
    // Following its own name is what lets NameChanged keep the block tied to a table that is
    // renamed.
    names = {Name};
    return true;
}

void TOCall::NameChanged(const std::string& oldName, const std::string& newName)
{
    if (Name != oldName)
        return;
    Name = CutName(newName);
    // After a rename, the table is looked up again under the new name so the pin widths match it.
    Layout();
}

// Only OUT gets storage; IN reads a signal that belongs to another element.
void TOCall::AllocateVars() { Out->AllocateVars(); }

void TOCall::GenMain()
{
    TOBauteil::GenMain();
    const std::string in = In->GetOperand();
    const std::string out = Out->GetOperand();
    if (Core16Bit)
        GenAddressPic18(in, out);
    else
        GenAddressMidRange(in, out);
}

// SYS_TMP2:SYS_TMP1 := table address + index (twice the index in a 16-bit
// table); the high byte of an entry is the next word.
void TOCall::GenAddressMidRange(const std::string& in, const std::string& out)
{
    // With a 16-bit IN, the index's high byte is also added to the high address byte.
    const bool wideIndex = In->Kind == pk16;
    GenComment("set table start address");
    GenEmptyLine();
    if (!Is16Bit) {
        GenMovlwText("LOW " + Name);
        GenMovwf("SYS_TMP1", 0);
        GenMovlwText("HIGH " + Name);
        GenMovwf("SYS_TMP2", 0);
        GenEmptyLine();
        GenComment("add index to table start address");
        GenEmptyLine();
        if (wideIndex) {
            GenMovfW(in, 1);
            GenAddwf("SYS_TMP2", 0, ToF);
        }
        GenMovfW(in, 0);
        GenAddwf("SYS_TMP1", 0, ToF);
    } else {
        // For 16-bit entries the index is doubled by a rotate with carry cleared first, and an
        // 8-bit index's carry-out becomes bit 0 of SYS_TMP2; index 200 gives 400, with TMP1 144
        // and TMP2 1.
        GenBcf("STATUS,CARRY");
        GenRlf(in, 0, ToW);
        GenMovwf("SYS_TMP1", 0);
        if (wideIndex) {
            GenRlf(in, 1, ToW);
            GenMovwf("SYS_TMP2", 0);
        } else {
            GenClrf("SYS_TMP2", 0);
            GenRlf("SYS_TMP2", 0, ToF);
        }
        GenMovlwText("HIGH " + Name);
        GenAddwf("SYS_TMP2", 0, ToF);
        GenMovlwText("LOW " + Name);
        GenAddwf("SYS_TMP1", 0, ToF);
    }
    // The carry from the low-byte addition raises the high byte.
    GenBtfsc("STATUS,CARRY");
    GenIncf("SYS_TMP2", 0, ToF);
    GenEmptyLine();
    GenComment("get value from table");
    GenCall("SYSTABJMP");
    GenEmptyLine();
    GenMovwf(out, 0);
    GenEmptyLine();
    if (Is16Bit) {
        // The next entry's address is one higher, and the ZERO test carries a wrap into the high
        // byte; TMP1 255 becomes 0 and TMP2 goes up by 1.
        GenIncf("SYS_TMP1", 0, ToF);
        GenBtfsc("STATUS,ZERO");
        GenIncf("SYS_TMP2", 0, ToF);
        GenCall("SYSTABJMP");
        GenMovwf(out, 1);
    }
}

// Program addresses count bytes: each RETLW takes two.
void TOCall::GenAddressPic18(const std::string& in, const std::string& out)
{
    if (!Is16Bit)
        GenEmptyLine();
    GenComment("copy index");
    GenMovff(in + ",SYS_TMP1");
    if (In->Kind == pk16)
        GenMovff(in + "_1,SYS_TMP2");
    else
        GenClrf("SYS_TMP2", 0);
    // SYS_TMP3 is the third address byte, which the UPPER part of the table address is added into
    // below.
    GenClrf("SYS_TMP3", 0);
    GenEmptyLine();
    GenComment(Is16Bit ? "multiplicate with 4" : "multiplicate with 2");
    // Shifts left once for 8-bit entries and twice for 16-bit ones; index 3 becomes a byte offset
    // of 6 or 12.
    for (int k = 0; k < (Is16Bit ? 2 : 1); ++k) {
        GenBcf("STATUS,CARRY");
        GenRlcf("SYS_TMP1", 0, ToF);
        GenRlcf("SYS_TMP2", 0, ToF);
    }
    GenEmptyLine();
    GenComment("add table address to index");
    GenMovlwText("LOW " + Name);
    GenAddwf("SYS_TMP1", 0, ToF);
    GenMovlwText("HIGH " + Name);
    // ADDWFC carries the low-byte sum into the high byte, and the high-byte sum into the upper
    // byte.
    GenAddwfc("SYS_TMP2", 0, ToF);
    GenMovlwText("UPPER " + Name);
    GenAddwfc("SYS_TMP3", 0, ToF);
    GenEmptyLine();
    GenEmptyLine();
    GenComment("get value from table");
    GenCall("SYSTABJMP");
    GenEmptyLine();
    GenMovwf(out, 0);
    GenEmptyLine();
    if (Is16Bit) {
        // The high half sits in the next RETLW, two bytes on, so 2 is added with carry through all
        // three bytes.
        GenMovlw(2, 0);
        GenAddwf("SYS_TMP1", 0, ToF);
        GenMovlw(0, 0);
        GenAddwfc("SYS_TMP2", 0, ToF);
        GenMovlw(0, 0);
        GenAddwfc("SYS_TMP3", 0, ToF);
        GenEmptyLine();
        GenForgetPage();
        GenComment("get high value from table");
        GenCall("SYSTABJMP");
        GenMovwf(out, 1);
        GenEmptyLine();
    }
}

void TOCall::SimReset()
{
    // Each missing part shows its own message; SimStep does nothing until all three have been
    // found.
    simIn_ = FindSignal(In->Name);
    if (!simIn_)
        ShowError(18, mkError, In->Name, "!");
    simOut_ = FindSignal(Out->Name);
    if (!simOut_)
        ShowError(17, mkError, Out->Name, "!");
    simTable_ = FindTable();
    if (!simTable_)
        ShowError(46, mkError, Name);
}

// The index and the entry are cut to the widths the generated code reads
// and writes.
void TOCall::SimStep()
{
    if (!simIn_ || !simOut_ || !simTable_)
        return;
    // For example, an 8-bit IN holding 0x1234 reads index 0x34.
    const uint32_t index = *simIn_ & (In->Kind == pk16 ? 0xFFFFu : 0xFFu);
    // An index past the table's end shows a message and leaves OUT unchanged for this step.
    if (index >= simTable_->Length) {
        ShowError(45, mkError, Name);
        return;
    }
    *simOut_ = simTable_->EntryValue(index) & (Out->Kind == pk16 ? 0xFFFFu : 0xFFu);
    // The label sits to the right of the body, at the height of the pins.
    DrawInfoLabel(X + Width, Y + 35, *simOut_);
}

// The signal list may be rebuilt before the next run.
void TOCall::ClearValue()
{
    TOBauteil::ClearValue();
    simTable_ = nullptr;
    simIn_ = nullptr;
    simOut_ = nullptr;
}
