#include "blocks/logic/OGND.h"

#include "model/Canvas.h"
#include "model/RamAlloc.h"
#include "model/RecordStream.h"
#include "model/Settings.h"

namespace {

const std::string PowerByte = "PWR";

} // namespace

// No prefix: the type names the block, the numbering never does.
TOGND::TOGND(int x, int y) : TOBauteil(nullptr, x, y)
{
    Typ = otGND;
    Name = "GND";
    Output = new TOAnschluss(this, 10, 10, pkBit, psLeft, otOutput, "");
    Layout();
}

std::string TOGND::SignalName() const { return PowerByte + (IsVcc() ? ".1" : ".0"); }

void TOGND::Check() { Layout(); }

void TOGND::Layout()
{
    if (IsVcc()) {
        Width = 30;
        Height = 20;
        Name = "VCC";
        Output->Description = "+";
        Output->X = Output->Flag == psRight ? Width - 20 : 0;
    } else {
        Width = 20;
        Height = 30;
        Name = "GND";
        Output->Description.clear();
        Output->X = 0;
    }
    Output->SetSignalName(SignalName());
}

// The tidy step hands the constant to a net that was wired or renamed since.
void TOGND::RefreshDerivedName()
{
    Output->Name = SignalName();
    Output->NoteNameChange();
    if (Output->Connected)
        Output->Connected->SetSignalName(Output->Name);
}

void TOGND::Save(TPrjWriter& out)
{
    TOBauteil::Save(out);
    out.WriteByte(Type);
}

void TOGND::ReadType(TPrjReader& in)
{
    Type = in.ReadByte();
    if (Type > ptVcc)
        throw PrjIOError("Corrupt GND/VCC record");
}

void TOGND::Load(TPrjReader& in)
{
    TOBauteil::Load(in);
    ReadType(in);
    Layout();
}

void TOGND::LoadOld(TPrjReader& in)
{
    TOBauteil::LoadOld(in);
    ReadType(in);
    Output->LoadOld(in);
    ReadOldRecordTail(in);
    Layout();
}

void TOGND::Edit() { EditInDialog(); }

void TOGND::Draw(TCanvas& canvas, int x, int y)
{
    DrawX = x;
    DrawY = y;
    AbsolutePos(DrawX, DrawY);
    const TColor color = Value ? ColorSettings.ObjectSelectedBorderColor : ColorSettings.ObjectBorderColor;
    if (IsVcc()) {
        // The ring at the free end of the pin.
        const int centre = Output->Flag == psRight ? 5 : 25;
        canvas.SetPen(color);
        canvas.SetClearBrush();
        canvas.Ellipse(DrawX + centre - 4, DrawY + 6, DrawX + centre + 4, DrawY + 14);
    } else {
        Line3D(canvas, 10, 16, color, 21, 10);
        Line3D(canvas, 0, 21, color, 21, 20);
        Line3D(canvas, 4, 25, color, 25, 16);
        Line3D(canvas, 8, 29, color, 29, 12);
    }
    Output->Draw(canvas, x, y);
}

// A constant takes no code; the compile driver records the page reached.
void TOGND::GenMain() {}

void TOGND::CollectRequirements(uint16_t&) { AllocateVariable(PowerByte, 1); }

// Declared as an inverted output, VCC's bit gets the initial value 1.
void TOGND::AllocateVars()
{
    Output->Inverted = IsVcc() ? 1 : 0;
    Output->AllocateVars();
    Output->Inverted = 0;
}

void TOGND::SimStep() { Output->SetValue(IsVcc() ? 1 : 0); }

void TOGND::SimReset() { SimStep(); }
